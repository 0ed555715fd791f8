// The components page's rows as they are drawn: each row rendered by the list into a bitmap
// and compared with the name and the size the sample product gives, in the colours a row
// must have (the main program gray in both columns, also when selected).
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/AttachFiles.h"
#include "tests/support/SampleProduct.h"
#include "ui/CheckListBox.h"
#include "ui/Dpi.h"
#include "ui/FormHelpers.h"
#include "util/InstUtils.h"
#include "wizard/MainDlg.h"
#include "wizard/ResConst.h"

namespace {

// A 32-bit bitmap to draw into, and its pixels.
class TCanvas {
  public:
    TCanvas(int w, int h) : W(w), H(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        Dc = CreateCompatibleDC(nullptr);
        Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &Bits, nullptr, 0);
        Old = SelectObject(Dc, Bitmap);
    }
    ~TCanvas() {
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
    }
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    std::uint32_t Pixel(int x, int y) const {
        GdiFlush();
        return static_cast<const std::uint32_t*>(Bits)[y * W + x] & 0xFFFFFF;
    }
    int W, H;
    HDC Dc;

  private:
    HBITMAP Bitmap;
    HGDIOBJ Old;
    void* Bits = nullptr;
};

std::uint32_t AsPixel(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class ComponentRows : public testing::Test {
  protected:
    void SetUp() override {
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
        Form = std::make_unique<TMainDlgForm>(Files);
        Form->BuildPage(2); // built when first needed; the test types into it at once
        SetWindowTextA(Form->DestDirPage.DestDirEdt, "F:\\sarvello-rows\\Sarvello");
        Form->GoToPage(2, 3);
    }
    void TearDown() override {
        Form.reset();
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install");
    }

    // The row drawn by the list itself into a bitmap of the row's size.
    void DrawRow(TCanvas& canvas, int row, bool selected) const {
        HWND list = Form->SelCompPage.SelCompLstBx->Handle();
        SelectObject(canvas.Dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
        item.itemID = static_cast<UINT>(row);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = selected ? ODS_SELECTED : 0;
        item.hwndItem = list;
        item.hDC = canvas.Dc;
        item.rcItem = {0, 0, canvas.W, canvas.H};
        ASSERT_TRUE(ui::ReflectDrawItem(reinterpret_cast<LPARAM>(&item)));
    }

    // What the row must look like right of the check column: the name 2 pixels in, the size 2
    // pixels from the right edge (at 96 dpi), both centred vertically, in one colour on the row's
    // colour.
    void DrawExpected(TCanvas& canvas, int left, const std::string& name, const std::string& size,
                      COLORREF text, int background) const {
        HWND list = Form->SelCompPage.SelCompLstBx->Handle();
        SelectObject(canvas.Dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
        RECT r{left, 0, canvas.W, canvas.H};
        FillRect(canvas.Dc, &r, GetSysColorBrush(background));
        SetBkMode(canvas.Dc, TRANSPARENT);
        SetTextColor(canvas.Dc, text);
        SIZE n{}, s{};
        GetTextExtentPoint32A(canvas.Dc, name.c_str(), static_cast<int>(name.size()), &n);
        GetTextExtentPoint32A(canvas.Dc, size.c_str(), static_cast<int>(size.size()), &s);
        TextOutA(canvas.Dc, left + ui::Scale(2), (canvas.H - n.cy) / 2, name.c_str(),
                 static_cast<int>(name.size()));
        TextOutA(canvas.Dc, canvas.W - s.cx - ui::Scale(2), (canvas.H - s.cy) / 2, size.c_str(),
                 static_cast<int>(size.size()));
    }

    TAttachedFiles Files; // the sample payload, from this test's own resource
    std::unique_ptr<TMainDlgForm> Form;
};

struct TRowCase {
    int Row;
    bool Selected;
    int Text, Background; // system colours
};

TEST_F(ComponentRows, EachRowShowsItsNameAndSizeInTheRowsColours) {
    const auto expected =
        testsupport::SampleComponentSizes(SARVELLO_TEST_MANIFEST, testsupport::DriveClusterSize('F'));
    ASSERT_EQ(303, expected.FileCount);
    const auto& list = *Form->SelCompPage.SelCompLstBx;
    EXPECT_EQ(1, list.Selected());
    EXPECT_EQ(ui::CheckGrayed, list.State(0));

    const TRowCase cases[] = {
        {0, false, COLOR_GRAYTEXT, COLOR_WINDOW},    // the main program: gray
        {0, true, COLOR_GRAYTEXT, COLOR_HIGHLIGHT},  // gray also when selected
        {1, true, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
        {3, false, COLOR_WINDOWTEXT, COLOR_WINDOW},
        {5, false, COLOR_WINDOWTEXT, COLOR_WINDOW},
    };
    RECT rowRect{};
    SendMessageA(list.Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rowRect));
    const int w = rowRect.right - rowRect.left, h = rowRect.bottom - rowRect.top;
    const int left = list.CheckColumnWidth();
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.Row) + (c.Selected ? " selected" : ""));
        TCanvas drawn(w, h), wanted(w, h);
        DrawRow(drawn, c.Row, c.Selected);
        DrawExpected(wanted, left, ResConst::ComponentNames[static_cast<std::size_t>(c.Row)],
                     SizeText(expected.Component[static_cast<std::size_t>(c.Row)]),
                     GetSysColor(c.Text), c.Background);
        int differing = 0, textPixels = 0;
        for (int y = 0; y < h; ++y)
            for (int x = left; x < w; ++x) {
                differing += drawn.Pixel(x, y) != wanted.Pixel(x, y);
                textPixels += wanted.Pixel(x, y) == AsPixel(GetSysColor(c.Text));
            }
        EXPECT_EQ(0, differing);
        EXPECT_GT(textPixels, 50) << "the expected row has text at all";
    }
}

// What a screen reader learns of the rows: their names and their check states, and the row's
// default action flips it as the user's click would.
TEST_F(ComponentRows, ScreenReadersReadEachRowsNameAndCheckState) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    auto& list = *Form->SelCompPage.SelCompLstBx;
    list.SetState(3, ui::CheckUnchecked);
    Form->SelCompPage.UpdateDiskSpace();
    {
        IAccessible* acc = nullptr;
        ASSERT_EQ(S_OK, AccessibleObjectFromWindow(list.Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                                   IID_IAccessible, reinterpret_cast<void**>(&acc)));
        LONG children = 0;
        EXPECT_EQ(S_OK, acc->get_accChildCount(&children));
        EXPECT_EQ(6, children);
        const LONG expectedChecks[] = {STATE_SYSTEM_MIXED, STATE_SYSTEM_CHECKED,
                                       STATE_SYSTEM_CHECKED, 0, STATE_SYSTEM_CHECKED,
                                       STATE_SYSTEM_CHECKED};
        for (LONG row = 0; row < 6; ++row) {
            VARIANT child;
            VariantInit(&child);
            child.vt = VT_I4;
            child.lVal = row + 1;
            BSTR name = nullptr;
            ASSERT_EQ(S_OK, acc->get_accName(child, &name));
            char text[64] = {};
            WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text, nullptr, nullptr);
            SysFreeString(name);
            EXPECT_STREQ(ResConst::ComponentNames[static_cast<std::size_t>(row)], text);
            VARIANT state;
            VariantInit(&state);
            ASSERT_EQ(S_OK, acc->get_accState(child, &state));
            EXPECT_EQ(expectedChecks[row], state.lVal & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED))
                << text;
        }
        VARIANT row3;
        VariantInit(&row3);
        row3.vt = VT_I4;
        row3.lVal = 4;
        const std::string before = ui::GetText(Form->SelCompPage.SelCompDiskSpaceReqLbl2);
        EXPECT_EQ(S_OK, acc->accDoDefaultAction(row3));
        for (MSG msg; PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageA(&msg);
        EXPECT_EQ(ui::CheckChecked, list.State(3));
        EXPECT_NE(before, ui::GetText(Form->SelCompPage.SelCompDiskSpaceReqLbl2))
            << "the page heard of the flip";
        acc->Release();
    }
    CoUninitialize();
}

} // namespace
