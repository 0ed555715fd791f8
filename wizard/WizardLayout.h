// The wizard window's controls: the frame (title band, picture column, button row), the eight
// tab sheets and the controls of the pages without work of their own, placed in pixels at 96
// dots per inch. The destination and components pages build their own. The frame comes first;
// each page's controls can be built later, when the page is first needed.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "util/ScopedWin.h"

struct TTabSheet {
    HWND Wnd = nullptr;
    std::uint8_t Tag = 0;
};

struct TWizardControls {
    HWND TopPanel = nullptr, TopLbl = nullptr;
    HWND BackBtn = nullptr, NextBtn = nullptr, CancelBtn = nullptr;
    // PgCtrl's tab sheets in their order: welcome, licence, destination, components, ready,
    // installing, associations, finish.
    std::array<TTabSheet, 8> PgCtrl{};
    HWND WelcomeLbl = nullptr;
    HWND LicenseMemo = nullptr, LicenseChkBx = nullptr;
    HWND InstallToAllChkBx = nullptr;
    HWND InstallingLbl2 = nullptr, InstallingProgressBar = nullptr;
    std::array<HWND, 4> AssocChkBx{};
    HWND FinishLbl = nullptr, FinishChkBx = nullptr;

    // Logo: the picture column, painted by the form; LogoSmall: the title band's picture,
    // painted by the band. Both at the display's scale.
    win::UniqueGdiObject TopFont, InstallingFont, Logo, LogoSmall;
};

inline constexpr int FormClientWidth = 492;
inline constexpr int FormClientHeight = 351;

// Creates the frame: the title band (which paints its picture), the buttons, and the pictures
// for PaintWizardFrame, with room for the sheets between them.
void BuildWizardFrame(HWND form, TWizardControls& c);
// What the form paints itself: the picture column and the etched lines beside it and above the
// buttons. From the form's WM_PAINT (and WM_PRINTCLIENT), into its client area.
void PaintWizardFrame(HDC dc, const TWizardControls& c);
// Creates one page's sheet, hidden and empty, in its place in the tab order; nothing when it
// exists already.
void BuildWizardSheet(HWND form, TWizardControls& c, std::size_t page);
// Creates the controls of one page on its sheet: pages 0, 1 and 4 to 7 (the destination and
// components pages are built by their own classes). Once per page, after its sheet.
void BuildWizardPage(TWizardControls& c, std::size_t page);
// Lays the form out again at the layout's dots per inch, once that has changed: every control
// built so far to its place, fonts, pictures and the sizes that follow the texts.
void RelayoutWizard(HWND form, TWizardControls& c, HFONT formerDefaultFont);
