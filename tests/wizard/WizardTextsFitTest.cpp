// Every text of the wizard fits its control, in the fonts the test prefix has and at the display
// scale the test runs at (./dev test runs it at 96 and at 144 dots per inch), also once the form
// has moved to a monitor of another scale: measured in this process, since a font cannot be
// asked about from another one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/AttachFiles.h"
#include "tests/support/WizardLayoutTable.h"
#include "ui/Dpi.h"
#include "ui/FormHelpers.h"
#include "wizard/MainDlg.h"

namespace {

BOOL CALLBACK AddChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, AddChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string ClassOf(HWND wnd) {
    char name[32] = {};
    GetClassNameA(wnd, name, sizeof name);
    return name;
}

// The rectangle the text needs in the control's font, wrapped at the control's width as a
// static control wraps it (a single-line label measured on one line).
RECT TextExtent(HWND control, int width, bool wrap, bool prefix) {
    const std::string text = ui::GetText(control);
    HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, width, 0};
    DrawTextA(dc, text.c_str(), -1, &r,
              DT_CALCRECT | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : DT_SINGLELINE) |
                  (prefix ? 0 : DT_NOPREFIX));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return r;
}

// Every label and check box of the form shows its whole text; answers how many were checked.
int ExpectEveryTextFits(HWND form) {
    int checked = 0;
    for (HWND control : Descendants(form)) {
        const std::string cls = ClassOf(control);
        const LONG style = GetWindowLongA(control, GWL_STYLE);
        const bool label = lstrcmpiA(cls.c_str(), "Static") == 0 &&
                           (style & SS_TYPEMASK) <= SS_RIGHT; // text, not a picture or a line
        const bool checkBox =
            lstrcmpiA(cls.c_str(), "Button") == 0 && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
        if ((!label && !checkBox) || ui::GetText(control).empty()) continue;
        SCOPED_TRACE(ui::GetText(control));
        ++checked;
        RECT client{}, inParent{}, parentClient{};
        GetClientRect(control, &client);
        GetWindowRect(control, &inParent);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&inParent), 2);
        GetClientRect(GetParent(control), &parentClient);
        // Its parent shows all of it.
        EXPECT_LE(inParent.right, parentClient.right);
        EXPECT_LE(inParent.bottom, parentClient.bottom);
        const bool prefix = !(style & SS_NOPREFIX);
        if (checkBox) {
            const int box = GetSystemMetrics(SM_CXMENUCHECK) + 4;
            const RECT need = TextExtent(control, 0, false, true);
            EXPECT_LE(need.right + box, client.right);
            EXPECT_LE(need.bottom, client.bottom);
            continue;
        }
        const RECT need = TextExtent(control, client.right, true, prefix);
        EXPECT_LE(need.right, client.right);
        EXPECT_LE(need.bottom, client.bottom);
    }
    return checked;
}

// Texts that change as pages are entered: the destination page, the components page's
// figures, the installing page's component name at its longest.
void ShowLongestTexts(TMainDlgForm& form) {
    form.GoToPage(2, 3);
    SetWindowTextA(form.Controls.InstallingLbl2, "English spellchecker");
    ui::SizeToText(form.Controls.InstallingLbl2);
}

TEST(WizardTexts, EveryLabelAndCheckBoxShowsItsWholeText) {
    ASSERT_EQ(testsupport::ExpectedDpi(), ui::LayoutDpi()) << "the display is not at the run's scale";
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
    TAttachedFiles files; // the sample payload, from this test's own resource
    auto form = std::make_unique<TMainDlgForm>(files);
    // Every page, as the wizard builds them while it waits for input.
    while (form->BuildNextPage()) {
    }
    ShowLongestTexts(*form);
    EXPECT_GT(ExpectEveryTextFits(form->Handle()), 20) << "the labels of every page were found";
    form.reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
}

// A window's client area as the window paints it (its background, then what it paints itself),
// without its children, in a bitmap of the display's format.
class TPaintedClient {
  public:
    explicit TPaintedClient(HWND wnd) {
        RECT r{};
        GetClientRect(wnd, &r);
        const HDC screen = GetDC(nullptr);
        Dc = CreateCompatibleDC(screen);
        Bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
        ReleaseDC(nullptr, screen);
        Old = SelectObject(Dc, Bitmap);
        SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Dc), 0);
        SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Dc), PRF_CLIENT);
    }
    ~TPaintedClient() {
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
    }
    TPaintedClient(const TPaintedClient&) = delete;
    TPaintedClient& operator=(const TPaintedClient&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(Dc, x, y); }

  private:
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
};

// The frame's pictures and etched lines, which have no windows of their own, are painted where
// the layout puts them at the form's scale: the title band paints its picture, the form the
// picture column and the two lines; each picture pixel for pixel, each line etched (shadow
// first, highlight last) with the form's face beside it.
TEST(WizardFrame, PaintsItsPicturesAndLinesWhereTheLayoutPutsThem) {
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
    TAttachedFiles files;
    auto form = std::make_unique<TMainDlgForm>(files);
    const int dpi = ui::LayoutDpi();
    auto scaled = [&](int length) { return MulDiv(length, dpi, 96); };
    const TPaintedClient formPainted(form->Handle()), bandPainted(form->Controls.TopPanel);
    RECT band{};
    GetWindowRect(form->Controls.TopPanel, &band);
    MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&band), 2);
    ASSERT_EQ(0, band.left); // the band's coordinates are the form's
    ASSERT_EQ(0, band.top);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (const auto& item : testsupport::layout::Painted) {
        SCOPED_TRACE(std::string(item.Name) + " at " + std::to_string(dpi) + " dpi");
        const int x0 = scaled(item.X), y0 = scaled(item.Y);
        const int x1 = scaled(item.X + item.W), y1 = scaled(item.Y + item.H);
        const bool inBand = item.Y + item.H <= 46;
        const TPaintedClient& painted = inBand ? bandPainted : formPainted;
        if (item.Picture) {
            const auto& picture = inBand ? form->Controls.LogoSmall : form->Controls.Logo;
            BITMAP info{};
            ASSERT_TRUE(picture && GetObjectA(picture.get(), sizeof info, &info));
            ASSERT_EQ(x1 - x0, info.bmWidth);
            ASSERT_EQ(y1 - y0, info.bmHeight);
            const HDC source = CreateCompatibleDC(nullptr);
            const HGDIOBJ old = SelectObject(source, picture.get());
            int differ = 0;
            for (int y = 0; y < info.bmHeight; ++y)
                for (int x = 0; x < info.bmWidth; ++x)
                    differ += GetPixel(source, x, y) != painted.At(x0 + x, y0 + y);
            SelectObject(source, old);
            DeleteDC(source);
            EXPECT_EQ(0, differ) << "pixels other than the picture's";
            continue;
        }
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        if (item.W < item.H) { // upright: across it at half its height
            const int y = (y0 + y1) / 2;
            EXPECT_EQ(shadow, painted.At(x0, y));
            EXPECT_EQ(highlight, painted.At(x1 - 1, y));
            EXPECT_EQ(face, painted.At(x1, y));
        } else {
            const int x = (x0 + x1) / 2;
            EXPECT_EQ(face, painted.At(x, y0 - 1));
            EXPECT_EQ(shadow, painted.At(x, y0));
            EXPECT_EQ(highlight, painted.At(x, y1 - 1));
            EXPECT_EQ(face, painted.At(x, y1));
        }
    }
    form.reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
}

// What a form's owner-drawn lists and pictures measure at its scale.
struct TScaledParts {
    LRESULT CompRow, FolderRow, DriveRow, DriveField;
    LONG LogoWidth, LogoSmallWidth;
    bool operator==(const TScaledParts&) const = default;
};

LONG PictureWidth(const win::UniqueGdiObject& picture) {
    BITMAP info{};
    if (!picture || !GetObjectA(picture.get(), sizeof info, &info)) return 0;
    return info.bmWidth;
}

TScaledParts PartsOf(TMainDlgForm& form) {
    const auto& dest = form.DestDirPage;
    return {SendMessageA(form.SelCompPage.SelCompLstBx->Handle(), LB_GETITEMHEIGHT, 0, 0),
            SendMessageA(dest.DestDirLstBx->ListWnd(), LB_GETITEMHEIGHT, 0, 0),
            SendMessageA(dest.DestDirCmbBx->ComboWnd(), CB_GETITEMHEIGHT, 0, 0),
            SendMessageA(dest.DestDirCmbBx->ComboWnd(), CB_GETITEMHEIGHT, WPARAM(-1), 0),
            PictureWidth(form.Controls.Logo),
            PictureWidth(form.Controls.LogoSmall)};
}

// The system tells the form it now shows on a monitor of another scale, suggesting a window
// with the client area of the layout at that scale.
void MoveToMonitorAt(HWND form, int dpi) {
    RECT suggested{0, 0, MulDiv(FormClientWidth, dpi, 96), MulDiv(FormClientHeight, dpi, 96)};
    AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongA(form, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(form, GWL_EXSTYLE)));
    RECT now{};
    GetWindowRect(form, &now);
    OffsetRect(&suggested, now.left - suggested.left, now.top - suggested.top);
    SendMessageA(form, ui::DpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Moved to a monitor of another scale (from 96 to 144 dots per inch, or back where the test runs
// at 144), the form lays itself out as if built there: every control where the layout puts it
// at the new scale, every text whole, rows and pictures as a form built there has them; the
// pages it had not built yet come at the new scale too. Moved back, it is as it was.
TEST(WizardDpiChange, TheFormIsLaidOutAgainAtTheNewScale) {
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
    const int first = ui::LayoutDpi(), second = first == 144 ? 96 : 144;
    struct TRestoreDpi {
        int Dpi;
        ~TRestoreDpi() { ui::SetLayoutDpi(Dpi); }
    } restore{first};
    TAttachedFiles files;
    auto form = std::make_unique<TMainDlgForm>(files);
    for (std::size_t page = 0; page <= 5; ++page) // the rest after the move
        form->BuildPage(page);

    MoveToMonitorAt(form->Handle(), second);
    while (form->BuildNextPage()) {
    }
    ShowLongestTexts(*form);
    {
        SCOPED_TRACE("moved");
        testsupport::ExpectWizardLayout(form->Handle(), second);
        EXPECT_GT(ExpectEveryTextFits(form->Handle()), 20);
    }
    const TScaledParts moved = PartsOf(*form);
    {
        // A form built at the new scale for comparison.
        auto built = std::make_unique<TMainDlgForm>(files);
        while (built->BuildNextPage()) {
        }
        EXPECT_TRUE(moved == PartsOf(*built))
            << "rows " << moved.CompRow << " " << moved.FolderRow << " " << moved.DriveRow << " "
            << moved.DriveField << ", pictures " << moved.LogoWidth << " " << moved.LogoSmallWidth
            << " against rows " << PartsOf(*built).CompRow << " " << PartsOf(*built).FolderRow
            << " " << PartsOf(*built).DriveRow << " " << PartsOf(*built).DriveField << ", pictures "
            << PartsOf(*built).LogoWidth << " " << PartsOf(*built).LogoSmallWidth;
    }

    MoveToMonitorAt(form->Handle(), first);
    {
        SCOPED_TRACE("moved back");
        testsupport::ExpectWizardLayout(form->Handle(), first);
        EXPECT_GT(ExpectEveryTextFits(form->Handle()), 20);
    }
    form.reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
}

} // namespace
