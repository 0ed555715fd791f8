// Page 3, "Select Components": one row per component with a check box and its size on the
// destination drive, the space the checked components need and the space the drive has, and
// Next only while they fit. The main program's row stays grayed: it is always installed.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

#include "product/WizardChoices.h"
#include "ui/CheckListBox.h"

class TMainDlgForm;

class TSelCompPage : public ui::TCheckListBoxOwner {
  public:
    explicit TSelCompPage(TMainDlgForm& form) : Form(form) {}
    TSelCompPage(const TSelCompPage&) = delete;
    TSelCompPage& operator=(const TSelCompPage&) = delete;

    // Creates the page's controls on its tab sheet.
    void Build(HWND sheet);
    // Construction: one row per component, checked as the saved choice says; row 1 selected,
    // row 0 grayed.
    void FillRows(const std::array<std::uint8_t, ComponentRowCount>& states);
    // Entering the page: every row's size on the drive of DestDir, then the space figures.
    void ComputeComponentSizes();
    // The two space labels, and Next enabled exactly when the checked components fit.
    void UpdateDiskSpace();
    // The application is activated or deactivated: space may have changed meanwhile.
    void WMActivateApp(WPARAM active);
    std::array<std::uint8_t, ComponentRowCount> CheckStates() const;

    void SelCompLstBxDrawItem(HDC dc, int row, const RECT& rect, HBRUSH brush);
    void SelCompLstBxClickCheck();

    std::unique_ptr<ui::TCheckListBox> SelCompLstBx;
    HWND SelCompLbl = nullptr;
    HWND SelCompDiskSpaceReqLbl2 = nullptr, SelCompDiskSpaceAvailLbl2 = nullptr;

  private:
    void DrawItem(HDC dc, int row, const RECT& rect, HBRUSH brush, UINT state) override;
    void ClickCheck() override;

    TMainDlgForm& Form;
    // The destination drive's cluster size, from the last entry into the page.
    std::int32_t ClusterSize = 4096;
};
