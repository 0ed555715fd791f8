// Where the wizard's layout puts each control, and the check that the form's controls lie
// there at a scale: shared by the robot, which looks at the setup's window from outside, and
// the tests that build the form in their own process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wizard/ControlIds.h"

namespace testsupport {
namespace layout {

namespace Id = WizardIds;

// Where each control sits, in the form's client coordinates at 96 dots per inch. Tab sheets
// lie 4 pixels inside the page control (120, 41), so a page's control at (x, y) sits at
// (124 + x, 45 + y).
enum TFit {
    Exact,        // position and size
    Position,     // a label of natural size: its size follows its text
    Width,        // position and width; the height is the control's own (an edit, a combo box)
    AtLeastWidth, // a check box widened to fit its caption where the font runs wider
    AtLeastLeft,  // the installing page's component name: after "Installing" with a gap
};

struct TPlace {
    int Id;
    int X, Y, W, H;
    TFit Fit;
};

constexpr int SheetX = 124, SheetY = 45;

// What the frame paints without windows of its own, in the form's client coordinates at 96 dots
// per inch: the picture in the title band (which paints it), the picture column, and two etched
// lines of two pixels. The picture column's line ends at the line above the buttons, where the
// button row would cover the rest of it.
struct TPainted {
    const char* Name;
    int X, Y, W, H;
    bool Picture; // else an etched line
};
const TPainted Painted[] = {
    {"the title band's picture", 440, 6, 34, 34, true},
    {"the picture column", 1, 46, 120, 260, true},
    {"the picture column's line", 121, 46, 2, 260, false},
    {"the line above the buttons", 1, 306, 491, 2, false},
};

const TPlace Layout[] = {
    // The frame.
    {Id::TopPanel, 0, 0, 492, 46, Exact},
    {Id::TopLbl, 20, 14, 0, 0, Position},
    {Id::BackBtn, 210, 319, 85, 22, Exact},
    {Id::NextBtn, 295, 319, 85, 22, Exact},
    {Id::CancelBtn, 392, 319, 85, 22, Exact},
    {Id::FirstPage, SheetX, SheetY, 367, 260, Exact},
    {Id::FirstPage + 7, SheetX, SheetY, 367, 260, Exact},
    // Welcome and licence.
    {Id::WelcomeLbl, SheetX + 12, SheetY + 27, 349, 115, Exact},
    {Id::LicenseLbl, SheetX + 12, SheetY + 7, 0, 0, Position},
    {Id::LicenseMemo, SheetX + 12, SheetY + 25, 345, 207, Exact},
    {Id::LicenseChkBx, SheetX + 12, SheetY + 237, 282, 0, AtLeastWidth},
    // Destination.
    {Id::DestDirLbl, SheetX + 11, SheetY + 7, 0, 0, Position},
    {Id::DestDirEdt, SheetX + 11, SheetY + 26, 345, 0, Width},
    {Id::DestDirLstBx, SheetX + 11, SheetY + 48, 345, 174, Exact},
    {Id::DestDirCmbBx, SheetX + 11, SheetY + 225, 345, 0, Width},
    // Components, and the panel's labels 11 + 8 and 200 + 8 into the sheet.
    {Id::SelCompLbl, SheetX + 11, SheetY + 7, 345, 30, Exact},
    {Id::SelCompLstBx, SheetX + 11, SheetY + 43, 345, 148, Exact},
    {Id::SelCompPanel, SheetX + 11, SheetY + 200, 345, 49, Exact},
    {Id::SelCompDiskSpaceReqLbl, SheetX + 19, SheetY + 208, 0, 0, Position},
    {Id::SelCompDiskSpaceReqLbl2, SheetX + 196, SheetY + 208, 150, 13, Exact},
    {Id::SelCompDiskSpaceAvailLbl, SheetX + 19, SheetY + 225, 0, 0, Position},
    {Id::SelCompDiskSpaceAvailLbl2, SheetX + 196, SheetY + 225, 150, 13, Exact},
    // Ready, installing, associations, finish.
    {Id::StartLbl, SheetX + 11, SheetY + 7, 345, 58, Exact},
    {Id::InstallToAllChkBx, SheetX + 11, SheetY + 209, 220, 0, AtLeastWidth},
    {Id::InstallingLbl, SheetX + 11, SheetY + 170, 0, 0, Position},
    {Id::InstallingLbl2, SheetX + 58, SheetY + 170, 0, 0, AtLeastLeft},
    {Id::InstallingWaitLbl, SheetX + 290, SheetY + 170, 0, 0, Position},
    {Id::InstallingProgressBar, SheetX + 11, SheetY + 190, 345, 16, Exact},
    {Id::AssocLbl, SheetX + 11, SheetY + 7, 320, 32, Exact},
    {Id::AssocChkBx1, SheetX + 40, SheetY + 76, 110, 0, AtLeastWidth},
    {Id::AssocChkBx1 + 1, SheetX + 40, SheetY + 103, 169, 0, AtLeastWidth},
    {Id::AssocChkBx1 + 2, SheetX + 40, SheetY + 130, 173, 0, AtLeastWidth},
    {Id::AssocChkBx1 + 3, SheetX + 40, SheetY + 157, 180, 0, AtLeastWidth},
    {Id::FinishLbl, SheetX + 11, SheetY + 7, 345, 150, Exact},
    {Id::FinishChkBx, SheetX + 40, SheetY + 190, 180, 0, AtLeastWidth},
};

struct TFindId {
    int Id;
    HWND Found;
};

inline BOOL CALLBACK FindIdProc(HWND wnd, LPARAM lp) {
    auto* f = reinterpret_cast<TFindId*>(lp);
    if (GetDlgCtrlID(wnd) != f->Id) return TRUE;
    f->Found = wnd;
    return FALSE;
}

// The first window with that id inside parent, depth first: an outer control before the
// standard control it holds.
inline HWND FindById(HWND parent, int id) {
    TFindId f{id, nullptr};
    EnumChildWindows(parent, FindIdProc, reinterpret_cast<LPARAM>(&f));
    return f.Found;
}

} // namespace layout

// The display scale this run must have: what tests/support/at-dpi.sh set, else the prefix's 96.
// A run that finds another scale would only repeat, or miss, the checks of that scale.
inline int ExpectedDpi() {
    char text[16] = {};
    const DWORD length = GetEnvironmentVariableA("SARVELLO_TEST_DPI", text, sizeof text);
    return length > 0 && length < sizeof text ? std::atoi(text) : 96;
}

// Every control of the form where the layout puts it at dpi dots per inch: exactly at 96, else
// within the pixel that rounding at each level of parents may cost.
inline void ExpectWizardLayout(HWND form, int dpi) {
    using namespace layout;
    const int slack = dpi == 96 ? 0 : 1;
    auto scaled = [&](int length) { return MulDiv(length, dpi, 96); };
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_NEAR(scaled(492), client.right, slack);
    EXPECT_NEAR(scaled(351), client.bottom, slack);
    for (const auto& place : Layout) {
        const HWND control = FindById(form, place.Id);
        ASSERT_TRUE(control) << "no control " << place.Id;
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
        const int w = r.right - r.left, h = r.bottom - r.top;
        SCOPED_TRACE("control " + std::to_string(place.Id) + " at " + std::to_string(dpi) + " dpi");
        if (place.Fit == AtLeastLeft) {
            EXPECT_GE(r.left, scaled(place.X) - slack);
        } else {
            EXPECT_NEAR(scaled(place.X), r.left, slack);
        }
        EXPECT_NEAR(scaled(place.Y), r.top, slack);
        switch (place.Fit) {
        case Exact:
            EXPECT_NEAR(scaled(place.W), w, slack);
            EXPECT_NEAR(scaled(place.H), h, slack);
            break;
        case Width:
            EXPECT_NEAR(scaled(place.W), w, slack);
            break;
        case AtLeastWidth:
            EXPECT_GE(w, scaled(place.W) - slack);
            break;
        case Position:
        case AtLeastLeft:
            break;
        }
    }
    // Every sheet lies where the first does.
    for (int page = 1; page < 7; ++page) {
        RECT first{}, sheet{};
        GetWindowRect(FindById(form, Id::FirstPage), &first);
        GetWindowRect(FindById(form, Id::FirstPage + page), &sheet);
        EXPECT_TRUE(EqualRect(&first, &sheet)) << page;
    }
}

} // namespace testsupport
