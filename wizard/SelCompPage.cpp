/*
 * Runs the component-selection page: a check list with one row per component, and a panel showing
 * the space the checked rows need and the space the destination drive has. FillRows fills the list
 * and Form.RowComponents in one pass, so a row's index maps to its component number; CheckStates
 * maps the rows back into an array indexed by component. ComputeComponentSizes stores each row's
 * byte size as that row's data and reads the drive's cluster size. The draw callback shows those
 * sizes, and UpdateDiskSpace sums them. The list's owner callbacks DrawItem and ClickCheck forward
 * to the page's handlers.
 */
#include "wizard/SelCompPage.h"

#include "engine/AttachFiles.h"
#include "ui/Dpi.h"
#include "ui/FormHelpers.h"
#include "util/InstUtils.h"
#include "util/WideText.h"
#include "wizard/ControlIds.h"
#include "wizard/MainDlg.h"
#include "wizard/ResConst.h"
#include "wizard/WizardTexts.h"

namespace {

namespace Id = WizardIds;
namespace T = WizardTexts;

HWND NaturalLabel(HWND parent, const char* text, int x, int y, int id) {
    HWND label = ui::CreateControl(parent, "STATIC", text, WS_VISIBLE | SS_LEFT, x, y, 10, 10, id);
    ui::SizeToText(label);
    return label;
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

} // namespace

void TSelCompPage::Build(HWND sheet) {
    SelCompLbl = ui::CreateControl(sheet, "STATIC", ui::WithLineBreaks(T::SelCompIntro),
                                   WS_VISIBLE | SS_LEFT, 11, 7, 345, 30, Id::SelCompLbl);
    SelCompLstBx =
        std::make_unique<ui::TCheckListBox>(sheet, 11, 43, 345, 148, Id::SelCompLstBx, *this);
    HWND space =
        ui::CreatePanel(sheet, 11, 200, 345, 49, Id::SelCompPanel, CLR_INVALID, EDGE_ETCHED);
    NaturalLabel(space, T::RequiredSpace, 8, 8, Id::SelCompDiskSpaceReqLbl);
    SelCompDiskSpaceReqLbl2 = ui::CreateControl(space, "STATIC", "", WS_VISIBLE | SS_RIGHT, 185, 8,
                                                150, 13, Id::SelCompDiskSpaceReqLbl2);
    NaturalLabel(space, T::AvailableSpace, 8, 25, Id::SelCompDiskSpaceAvailLbl);
    SelCompDiskSpaceAvailLbl2 = ui::CreateControl(space, "STATIC", "", WS_VISIBLE | SS_RIGHT, 185,
                                                  25, 150, 13, Id::SelCompDiskSpaceAvailLbl2);
}

void TSelCompPage::FillRows(const std::array<std::uint8_t, ComponentRowCount>& states) {
    auto& rows = Form.RowComponents;
    rows.clear();
    for (std::uint8_t i = 0; i < ResConst::ComponentCount; ++i) {
        const int row = SelCompLstBx->AddRow(ResConst::ComponentNames[i]);
        rows.push_back(i);
        // Any saved state other than Unchecked becomes Checked, so a row can only start checked or
        // unchecked here.
        SelCompLstBx->SetState(row, states[i] == Unchecked ? Unchecked : Checked);
    }
    SelCompLstBx->Select(1);
    // The main program is always installed.
    SelCompLstBx->SetState(0, Grayed);
}

// The result is indexed by component, not by row. Components without a row stay zero, and
// component numbers past the array are skipped.
std::array<std::uint8_t, ComponentRowCount> TSelCompPage::CheckStates() const {
    std::array<std::uint8_t, ComponentRowCount> states{};
    for (std::size_t row = 0; row < Form.RowComponents.size(); ++row) {
        const std::uint8_t component = Form.RowComponents[row];
        if (component < states.size())
            states[component] = SelCompLstBx->State(static_cast<int>(row));
    }
    return states;
}

void TSelCompPage::ComputeComponentSizes() {
    // Asked of the drive once per entry, not on every paint of every row.
    ClusterSize = GetClusterSize(Form.Choices.DestDir);
    for (std::size_t row = 0; row < Form.RowComponents.size(); ++row)
        SelCompLstBx->SetData(static_cast<int>(row),
                              Form.Files.ComponentSize(
                                  ResConst::ComponentPatterns[Form.RowComponents[row]],
                                  Form.Choices.DestDir));
    UpdateDiskSpace();
}

void TSelCompPage::UpdateDiskSpace() {
    std::array<std::int32_t, ComponentRowCount> sizes{};
    std::array<std::uint8_t, ComponentRowCount> states{};
    // Sizes and states are gathered by row and capped at ComponentRowCount rows.
    for (int row = 0; row < SelCompLstBx->RowCount() && row < ComponentRowCount; ++row) {
        sizes[static_cast<std::size_t>(row)] = SelCompLstBx->Data(row);
        states[static_cast<std::size_t>(row)] = SelCompLstBx->State(row);
    }
    const std::int32_t requiredBytes = RequiredSpace(sizes, states);
    ui::PutText(SelCompDiskSpaceReqLbl2, SizeText(requiredBytes));

    std::int64_t available = 0;
    if (AvailableDiskSpace(Form.Choices.DestDir, available)) {
        ui::PutText(SelCompDiskSpaceAvailLbl2, SizeText(available));
        // The 32-bit requirement is compared with the 64-bit free space, so large drives do not
        // overflow the test.
        EnableWindow(Form.Controls.NextBtn, available >= requiredBytes);
    } else {
        // Nothing tells whether it fits; copying will say so file by file and offer Retry.
        ui::PutText(SelCompDiskSpaceAvailLbl2, T::UnknownSpace);
        EnableWindow(Form.Controls.NextBtn, TRUE);
    }
}

void TSelCompPage::WMActivateApp(WPARAM active) {
    // The low byte of wParam is nonzero on activation. The figures are refreshed only then, and
    // only while the page with tag 3 is showing.
    if ((active & 0xFF) != 0 && Form.ActivePageTag() == 3) UpdateDiskSpace();
}

void TSelCompPage::SelCompLstBxDrawItem(HDC dc, int row, const RECT& rect, HBRUSH brush) {
    // The background is filled before the range check, so a row outside RowComponents is still
    // cleared.
    FillRect(dc, &rect, brush);
    if (row < 0 || static_cast<std::size_t>(row) >= Form.RowComponents.size()) return;
    // The main program's row is drawn in gray text to match its grayed box.
    if (Form.RowComponents[static_cast<std::size_t>(row)] == 0)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const int height = rect.bottom - rect.top;
    const std::wstring name =
        Widen(ResConst::ComponentNames[Form.RowComponents[static_cast<std::size_t>(row)]]);
    const SIZE nameSize = TextSize(dc, name);
    // Centred vertically: with a row 20 pixels high and text 13 pixels high, the text starts at
    // top + 3 (integer division).
    TextOutW(dc, rect.left + ui::Scale(2), rect.top + (height - nameSize.cy) / 2, name.c_str(),
             static_cast<int>(name.size()));
    const std::wstring size =
        Widen(SizeText(RoundUpToCluster(SelCompLstBx->Data(row), ClusterSize)));
    const SIZE sizeSize = TextSize(dc, size);
    // Right-aligned, with a 2-pixel margin scaled to the display.
    TextOutW(dc, rect.right - sizeSize.cx - ui::Scale(2), rect.top + (height - sizeSize.cy) / 2,
             size.c_str(), static_cast<int>(size.size()));
}

void TSelCompPage::SelCompLstBxClickCheck() {
    // A click that ungrayed the main program's row is undone, and the space figures are left
    // unchanged.
    if (!Form.RowComponents.empty() && Form.RowComponents[0] == 0 &&
        SelCompLstBx->State(0) != Grayed) {
        // The main program's row cannot be changed; its share of the space stays as it was.
        SelCompLstBx->SetState(0, Grayed);
        return;
    }
    UpdateDiskSpace();
}

// The item state is ignored; the row's check state comes from the list itself.
void TSelCompPage::DrawItem(HDC dc, int row, const RECT& rect, HBRUSH brush, UINT) {
    SelCompLstBxDrawItem(dc, row, rect, brush);
}

void TSelCompPage::ClickCheck() {
    SelCompLstBxClickCheck();
}
