#include "wizard/WizardLayout.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "ui/Dpi.h"
#include "ui/FormHelpers.h"
#include "wizard/ControlIds.h"
#include "wizard/WizardTexts.h"

namespace {

namespace Id = WizardIds;
namespace T = WizardTexts;
using ui::CreateControl;

constexpr DWORD Label = WS_VISIBLE | SS_LEFT;
constexpr DWORD CheckBox = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr int CheckBoxHeight = 17;

// The page control shows no tabs; its sheets fill it inside its 4-pixel frame.
constexpr int PgCtrlLeft = 120, PgCtrlTop = 41, PgCtrlWidth = 375, PgCtrlHeight = 268;
constexpr int SheetInset = 4;

HWND NaturalLabel(HWND parent, const char* text, int x, int y, int id, HFONT font = nullptr) {
    HWND l = CreateControl(parent, "STATIC", text, Label, x, y, 10, 10, id, 0, font);
    ui::SizeToText(l);
    return l;
}

// A check box at least as wide as its caption needs in the font at hand, within the sheet.
void FitCheckBox(HWND box) {
    if (!box) return;
    const RECT layout = ui::LayoutRect(box);
    ui::SizeToText(box);
    RECT textSize{}, sheetRect{};
    GetWindowRect(box, &textSize);
    GetClientRect(GetParent(box), &sheetRect);
    const int boxAndGap = GetSystemMetrics(SM_CXMENUCHECK) + 8;
    const int width = std::min<int>(std::max<int>(ui::Scale(layout.right - layout.left),
                                                  textSize.right - textSize.left + boxAndGap),
                                    sheetRect.right - ui::Scale(layout.left + 4));
    SetWindowPos(box, nullptr, 0, 0, width, ui::Scale(CheckBoxHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND FittedCheckBox(HWND sheet, const char* text, int x, int y, int w, int id) {
    HWND box = CreateControl(sheet, "BUTTON", text, CheckBox, x, y, w, CheckBoxHeight, id);
    FitCheckBox(box);
    return box;
}

HWND WrappedLabel(HWND parent, const char* text, int x, int y, int w, int h, int id) {
    return CreateControl(parent, "STATIC", ui::WithLineBreaks(text), Label, x, y, w, h, id);
}

// The picture at the display's scale: w × h of the 96-dpi layout.
HBITMAP LoadBitmapResource(const char* name, int w, int h) {
    win::UniqueGdiObject original(
        LoadImageA(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    ui::ScaleBitmap(original, ui::Scale(w), ui::Scale(h));
    return static_cast<HBITMAP>(original.release());
}

// What the frame paints without windows of their own, at 96 dots per inch: the picture in the
// title band (in the band's own coordinates), the picture column and the two etched lines,
// two pixels wide; the picture column's line stops at the line above the buttons.
constexpr int LogoSmallX = 440, LogoSmallY = 6, LogoSmallSize = 34;
constexpr RECT LogoPlace{1, 46, 1 + 120, 46 + 260};
constexpr RECT EtchedLines[] = {{121, 46, 121 + 2, 306}, {1, 306, 1 + 491, 306 + 2}};

RECT Scaled(const RECT& r) {
    return RECT{ui::Scale(r.left), ui::Scale(r.top), ui::Scale(r.right), ui::Scale(r.bottom)};
}

// The two pictures at the display's scale; the title band paints its one from then on.
// Inlined into its two callers: a copy of its own took the setup's unwind tables over a page,
// and the setup without its payload over 300 KB.
[[gnu::always_inline]] inline void LoadFramePictures(TWizardControls& c) {
    win::UniqueGdiObject small(LoadBitmapResource("LOGOSMALL", LogoSmallSize, LogoSmallSize));
    win::UniqueGdiObject logo(LoadBitmapResource("LOGO", LogoPlace.right - LogoPlace.left,
                                                 LogoPlace.bottom - LogoPlace.top));
    // The band lets go of the former picture before it is deleted.
    ui::SetPanelPicture(c.TopPanel, static_cast<HBITMAP>(small.get()), LogoSmallX, LogoSmallY);
    c.LogoSmall = std::move(small);
    c.Logo = std::move(logo);
}

HFONT MakeTopFont() {
    return CreateFontW(-ui::Scale(15), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Arial");
}

HFONT MakeInstallingFont() {
    return CreateFontW(-ui::Scale(11), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

// The component's name follows "Installing" with a gap, also where the font runs wider than
// the one the positions were drawn for.
void PlaceComponentName(HWND sheet, HWND name) {
    RECT installingRect{};
    GetWindowRect(GetDlgItem(sheet, Id::InstallingLbl), &installingRect);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&installingRect), 2);
    const RECT layout = ui::LayoutRect(name);
    const int componentX =
        std::max<int>(ui::Scale(layout.left), installingRect.right + ui::Scale(4));
    SetWindowPos(name, nullptr, componentX, ui::Scale(layout.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BuildFrame(HWND form, TWizardControls& c) {
    // The title band: white, painted by itself.
    c.TopPanel = ui::CreatePanel(form, 0, 0, FormClientWidth, 46, Id::TopPanel, RGB(255, 255, 255),
                                 EDGE_ETCHED);
    c.TopFont.reset(MakeTopFont());
    c.TopLbl =
        NaturalLabel(c.TopPanel, "", 20, 14, Id::TopLbl, static_cast<HFONT>(c.TopFont.get()));
    // The pictures and the etched lines only paint: windows of their own would each cost the
    // window server round trips and a paint of their own before the wizard shows.
    LoadFramePictures(c);

    constexpr int ButtonTop = 307 + 12;
    c.BackBtn = CreateControl(form, "BUTTON", T::BackCaption, WS_TABSTOP | BS_PUSHBUTTON, 210,
                              ButtonTop, 85, 22, Id::BackBtn);
    c.NextBtn =
        CreateControl(form, "BUTTON", T::NextCaption, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                      295, ButtonTop, 85, 22, Id::NextBtn);
    c.CancelBtn =
        CreateControl(form, "BUTTON", T::CancelCaption, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                      392, ButtonTop, 85, 22, Id::CancelBtn);
}

} // namespace

void BuildWizardFrame(HWND form, TWizardControls& c) {
    BuildFrame(form, c);
}

void PaintWizardFrame(HDC dc, const TWizardControls& c) {
    ui::DrawBitmap(dc, static_cast<HBITMAP>(c.Logo.get()), ui::Scale(LogoPlace.left),
                   ui::Scale(LogoPlace.top));
    for (const RECT& line : EtchedLines) {
        RECT r = Scaled(line);
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
    }
}

void BuildWizardSheet(HWND form, TWizardControls& c, std::size_t page) {
    if (c.PgCtrl[page].Wnd) return;
    // Hidden until the page is entered. A window is a round trip to the window server and more,
    // so no sheet is made before its page is built.
    const HWND sheet = ui::CreatePanel(
        form, PgCtrlLeft + SheetInset, PgCtrlTop + SheetInset, PgCtrlWidth - 2 * SheetInset,
        PgCtrlHeight - 2 * SheetInset, Id::FirstPage + static_cast<int>(page), CLR_INVALID, 0,
        false);
    // Tab runs from the page to the buttons: the sheets sit where the frame left room for
    // them, after the title band.
    SetWindowPos(sheet, GetDlgItem(form, Id::TopPanel), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    c.PgCtrl[page].Wnd = sheet;
}

void BuildWizardPage(TWizardControls& c, std::size_t page) {
    HWND p = c.PgCtrl[page].Wnd;
    switch (page) {
    case 0:
        c.WelcomeLbl = WrappedLabel(p, T::Welcome, 12, 27, 349, 115, Id::WelcomeLbl);
        break;
    case 1:
        NaturalLabel(p, T::LicenseIntro, 12, 7, Id::LicenseLbl);
        c.LicenseMemo = CreateControl(p, "EDIT", "",
                                      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                                          ES_READONLY | ES_AUTOVSCROLL,
                                      12, 25, 345, 207, Id::LicenseMemo, WS_EX_CLIENTEDGE);
        c.LicenseChkBx = FittedCheckBox(p, T::LicenseAccept, 12, 237, 282, Id::LicenseChkBx);
        SendMessageW(c.LicenseChkBx, BM_SETCHECK, BST_CHECKED, 0);
        break;
    case 4:
        WrappedLabel(p, T::Ready, 11, 7, 345, 58, Id::StartLbl);
        c.InstallToAllChkBx =
            FittedCheckBox(p, T::InstallToAll, 11, 209, 220, Id::InstallToAllChkBx);
        break;
    case 5: {
        NaturalLabel(p, T::Installing, 11, 170, Id::InstallingLbl);
        c.InstallingFont.reset(MakeInstallingFont());
        c.InstallingLbl2 = NaturalLabel(p, "", 58, 170, Id::InstallingLbl2,
                                        static_cast<HFONT>(c.InstallingFont.get()));
        PlaceComponentName(p, c.InstallingLbl2);
        NaturalLabel(p, T::PleaseWait, 290, 170, Id::InstallingWaitLbl);
        c.InstallingProgressBar = CreateControl(p, PROGRESS_CLASSA, "", WS_VISIBLE, 11, 190, 345,
                                                16, Id::InstallingProgressBar);
        break;
    }
    case 6: {
        WrappedLabel(p, T::AssocIntro, 11, 7, 320, 32, Id::AssocLbl);
        constexpr int assocWidths[4] = {110, 169, 173, 180};
        for (int i = 0; i < 4; ++i)
            c.AssocChkBx[static_cast<std::size_t>(i)] = FittedCheckBox(
                p, T::AssocBoxes[i], 40, 76 + 27 * i, assocWidths[i], Id::AssocChkBx1 + i);
        break;
    }
    case 7:
        c.FinishLbl = WrappedLabel(p, T::Finish, 11, 7, 345, 150, Id::FinishLbl);
        c.FinishChkBx = FittedCheckBox(p, T::Launch, 40, 190, 180, Id::FinishChkBx);
        break;
    default: // pages 2 and 3 are built by their own page classes
        break;
    }
}

void RelayoutWizard(HWND form, TWizardControls& c, HFONT formerDefaultFont) {
    // The form's own fonts first, so that their labels measure themselves in the new ones; the
    // former ones go once no label uses them.
    win::UniqueGdiObject formerTop(MakeTopFont()), formerInstalling;
    std::swap(formerTop, c.TopFont);
    SendMessageW(c.TopLbl, WM_SETFONT, reinterpret_cast<WPARAM>(c.TopFont.get()), TRUE);
    if (c.InstallingLbl2) {
        formerInstalling.reset(MakeInstallingFont());
        std::swap(formerInstalling, c.InstallingFont);
        SendMessageW(c.InstallingLbl2, WM_SETFONT, reinterpret_cast<WPARAM>(c.InstallingFont.get()),
                     TRUE);
    }
    ui::RelayoutChildren(form, formerDefaultFont);
    LoadFramePictures(c);
    InvalidateRect(form, nullptr, TRUE);
    for (HWND box : {c.LicenseChkBx, c.InstallToAllChkBx, c.AssocChkBx[0], c.AssocChkBx[1],
                     c.AssocChkBx[2], c.AssocChkBx[3], c.FinishChkBx})
        FitCheckBox(box);
    if (c.InstallingLbl2) PlaceComponentName(c.PgCtrl[5].Wnd, c.InstallingLbl2);
}
