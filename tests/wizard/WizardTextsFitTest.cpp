// Every text of the wizard fits its control, in the fonts the test prefix has and at the display
// scale the test runs at (./dev test runs it at 96 and at 144 dots per inch): measured in this
// process, since a font cannot be asked about from another one.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/AttachFiles.h"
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

TEST(WizardTexts, EveryLabelAndCheckBoxShowsItsWholeText) {
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
    TAttachedFiles files; // the sample payload, from this test's own resource
    auto form = std::make_unique<TMainDlgForm>(files);
    // Every page, as the wizard builds them while it waits for input.
    while (form->BuildNextPage()) {
    }
    // Texts that change as pages are entered: the destination page, the components page's
    // figures, the installing page's component name at its longest.
    form->GoToPage(2, 3);
    SetWindowTextA(form->Controls.InstallingLbl2, "English spellchecker");
    ui::SizeToText(form->Controls.InstallingLbl2);

    int checked = 0;
    for (HWND control : Descendants(form->Handle())) {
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
    EXPECT_GT(checked, 20) << "the labels of every page were found";
    form.reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
}

} // namespace
