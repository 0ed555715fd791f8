/*
 * Turns a plain LISTBOX window into a list with a check box column at each row's left. The window
 * finds its object through a window property, and SubclassProc sends every message to
 * HandleMessage. HandleMessage draws rows when the parent reflects WM_DRAWITEM, flips a row on a
 * click in the check column or on Space, answers state queries and WM_GETOBJECT, and unhooks
 * itself on WM_NCDESTROY. Check states live in the States vector, kept in step with the rows by
 * AddRow, while row text and data stay in the list box.
 */
#include "ui/CheckListBox.h"

#include <algorithm>

#include "ui/CheckListAccessible.h"
#include "ui/Dpi.h"
#include "ui/FormHelpers.h"
#include "util/SystemLibrary.h"
#include "util/WideText.h"

namespace ui {

namespace {

// The property ties the window to its object. The constructor sets it, and whichever comes first
// of the destructor and WM_NCDESTROY removes it.
constexpr const wchar_t* SelfProperty = L"SarvelloCheckListBox";

// The check box's side, and the gap around it in its column.
int CheckSize() {
    // Example: at 144 dpi, Scale(13) = MulDiv(13, 144, 96) = 19.5, which rounds to 20 pixels.
    return Scale(13);
}
int CheckGap() {
    return Scale(2);
}

// Visual styles are looked up at run time: the theme library is missing on Windows 2000, and
// where it exists, the check boxes follow the user's theme.
using HTheme = HANDLE;
using OpenThemeDataProc = HTheme(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataProc = HRESULT(WINAPI*)(HTheme);
using DrawThemeBackgroundProc = HRESULT(WINAPI*)(HTheme, HDC, int, int, const RECT*, const RECT*);
using IsAppThemedProc = BOOL(WINAPI*)();

struct TThemeApi {
    OpenThemeDataProc Open = nullptr;
    CloseThemeDataProc Close = nullptr;
    DrawThemeBackgroundProc Draw = nullptr;
    IsAppThemedProc IsAppThemed = nullptr;
    // IsAppThemed is asked at each draw, so a classic-style session falls back to
    // DrawFrameControl.
    bool Usable() const { return Open && Close && Draw && IsAppThemed && IsAppThemed(); }
};

const TThemeApi& ThemeApi() {
    static const TThemeApi api = [] {
        TThemeApi a;
        const HMODULE theme = LoadSystemLibrary("uxtheme.dll");
        a.Open = LookUpProc<OpenThemeDataProc>(theme, "OpenThemeData");
        a.Close = LookUpProc<CloseThemeDataProc>(theme, "CloseThemeData");
        a.Draw = LookUpProc<DrawThemeBackgroundProc>(theme, "DrawThemeBackground");
        a.IsAppThemed = LookUpProc<IsAppThemedProc>(theme, "IsAppThemed");
        return a;
    }();
    return api;
}

// Part and states of the theme's "BUTTON" class.
constexpr int ThemeCheckBoxPart = 3;
int ThemeCheckState(std::uint8_t state, bool enabled) {
    // Example: a grayed, disabled box gives 9 + 3 = 12. Any state other than checked or grayed
    // uses base 1.
    const int base = state == CheckChecked ? 5 : state == CheckGrayed ? 9 : 1;
    return base + (enabled ? 0 : 3);
}

} // namespace

bool ReflectDrawItem(LPARAM drawItem) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(drawItem);
    // When the item or its control is null, nothing is reflected and the caller answers false.
    return item && item->hwndItem &&
           SendMessageW(item->hwndItem, ReflectedDrawItem, 0, drawItem) == TRUE;
}

TCheckListBox::TCheckListBox(HWND parent, int x, int y, int w, int h, int id,
                             TCheckListBoxOwner& owner)
    : Owner(owner) {
    // Fixed owner-drawn rows with strings let the list keep each row's text for its accessible
    // name while the rows themselves are drawn through the reflected WM_DRAWITEM.
    Wnd = CreateControl(parent, "LISTBOX", "",
                        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                            LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                        x, y, w, h, id, WS_EX_CLIENTEDGE);
    // If creation fails, Wnd stays null and the destructor does nothing.
    if (!Wnd) return;
    // The property is set before the subclass so that SubclassProc can already find the object on
    // the first message.
    SetPropW(Wnd, SelfProperty, this);
    BaseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    SetRowHeight();
}

void TCheckListBox::SetRowHeight() {
    // The row fits the font's characters and the check box, each with a little air.
    HDC dc = GetDC(Wnd);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Wnd, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(Wnd, dc);
    // Example at 96 dpi: a font 16 pixels high gives max(16 + 3, 13 + 3) = 19 pixels.
    const int height = std::max<int>(tm.tmHeight + Scale(3), CheckSize() + Scale(3));
    // In a fixed owner-drawn list, the height set for index 0 applies to every row.
    SendMessageW(Wnd, LB_SETITEMHEIGHT, 0, height);
}

TCheckListBox::~TCheckListBox() {
    // The window may outlive this object by a moment (its parent destroys it later).
    if (!Wnd) return;
    // Restoring the base procedure keeps later messages from reaching a deleted object.
    RemovePropW(Wnd, SelfProperty);
    SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BaseProc));
}

int TCheckListBox::AddRow(const std::string& text) {
    // The list keeps the row's text for screen readers; the owner draws it.
    const std::wstring wide = Widen(text);
    const int row = static_cast<int>(
        SendMessageW(Wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    // A negative result (LB_ERR or LB_ERRSPACE) adds no state; inserting at the returned index
    // keeps States parallel to the rows.
    if (row >= 0) States.insert(States.begin() + row, CheckUnchecked);
    return row;
}

int TCheckListBox::RowCount() const {
    return static_cast<int>(States.size());
}

std::uint8_t TCheckListBox::State(int row) const {
    // A row out of range reads as unchecked.
    return row >= 0 && row < RowCount() ? States[static_cast<std::size_t>(row)] : CheckUnchecked;
}

void TCheckListBox::SetState(int row, std::uint8_t state) {
    // If the state is unchanged, nothing is repainted.
    if (row < 0 || row >= RowCount() || States[static_cast<std::size_t>(row)] == state) return;
    States[static_cast<std::size_t>(row)] = state;
    RECT r{};
    if (SendMessageW(Wnd, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(Wnd, &r, FALSE);
}

std::int32_t TCheckListBox::Data(int row) const {
    // The data is the list box's item data, cut to 32 bits.
    return static_cast<std::int32_t>(SendMessageW(Wnd, LB_GETITEMDATA, row, 0));
}

void TCheckListBox::SetData(int row, std::int32_t value) {
    // Repaints the row so that the owner's DrawItem runs for it again.
    SendMessageW(Wnd, LB_SETITEMDATA, row, static_cast<LPARAM>(value));
    RECT r{};
    if (SendMessageW(Wnd, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(Wnd, &r, FALSE);
}

void TCheckListBox::Select(int row) {
    SendMessageW(Wnd, LB_SETCURSEL, row, 0);
}

int TCheckListBox::Selected() const {
    // LB_ERR (-1) when no row is selected.
    return static_cast<int>(SendMessageW(Wnd, LB_GETCURSEL, 0, 0));
}

int TCheckListBox::CheckColumnWidth() const {
    // Example at 96 dpi: 13 + 2 × 2 = 17 pixels.
    return CheckSize() + 2 * CheckGap();
}

int TCheckListBox::RowHeight() const {
    return static_cast<int>(SendMessageW(Wnd, LB_GETITEMHEIGHT, 0, 0));
}

void TCheckListBox::Flip(int row) {
    // A row of -1, as Selected gives when nothing is selected, does nothing and the owner is not
    // told.
    if (row < 0 || row >= RowCount()) return;
    // Grayed counts as ticked: a flip of it unticks, as a flip of a checked row does.
    SetState(row, State(row) == CheckUnchecked ? CheckChecked : CheckUnchecked);
    // The owner hears only after the state has changed, so State read inside ClickCheck already
    // shows the new value.
    Owner.ClickCheck();
}

void TCheckListBox::DrawCheck(HDC dc, const RECT& column, std::uint8_t state,
                              bool enabled) const {
    // Example: a 19-pixel row puts the 13-pixel box at top + (19 - 13) / 2 = top + 3, and 2 pixels
    // in from the column's left.
    RECT box{column.left + CheckGap(),
             column.top + (column.bottom - column.top - CheckSize()) / 2, 0, 0};
    box.right = box.left + CheckSize();
    box.bottom = box.top + CheckSize();
    const TThemeApi& theme = ThemeApi();
    if (theme.Usable()) {
        // The theme handle is opened and closed for each box drawn.
        if (HTheme data = theme.Open(Wnd, L"BUTTON")) {
            const HRESULT drawn = theme.Draw(data, dc, ThemeCheckBoxPart,
                                             ThemeCheckState(state, enabled), &box, nullptr);
            theme.Close(data);
            // If theme drawing fails, the classic frame control is drawn instead.
            if (SUCCEEDED(drawn)) return;
        }
    }
    UINT look = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (state == CheckChecked) look |= DFCS_CHECKED;
    // A grayed box shows its tick in gray on the button face: set, but not the user's to change.
    if (state == CheckGrayed) look = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
    if (!enabled) look |= DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, look);
}

void TCheckListBox::DrawRow(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    // An empty list sends itemID as (UINT)-1, which becomes a negative row here.
    const int row = static_cast<int>(item.itemID);
    const bool enabled = IsWindowEnabled(Wnd) != FALSE;
    RECT column = item.rcItem;
    column.right = column.left + CheckColumnWidth();
    // The check column always gets the window colour, so the selection colour covers only the rest
    // of the row.
    FillRect(dc, &column, GetSysColorBrush(COLOR_WINDOW));
    RECT rest = item.rcItem;
    rest.left = column.right;
    if (row < 0 || row >= RowCount()) {
        // An empty list still shows where the keyboard is.
        FillRect(dc, &rest, GetSysColorBrush(COLOR_WINDOW));
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rest);
        return;
    }
    DrawCheck(dc, column, State(row), enabled);

    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const HBRUSH brush = GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldText =
        SetTextColor(dc, GetSysColor(!enabled  ? COLOR_GRAYTEXT
                                     : selected ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_WINDOWTEXT));
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    // The owner must fill rest itself. The DC's mode, colour and brush are restored afterwards so
    // that later drawing in it is unaffected.
    Owner.DrawItem(dc, row, rest, brush, item.itemState);
    SelectObject(dc, oldBrush);
    SetTextColor(dc, oldText);
    SetBkMode(dc, oldMode);
    // No focus rectangle is drawn while the system hides keyboard cues.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawFocusRect(dc, &rest);
    }
}

LRESULT TCheckListBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case ReflectedDrawItem:
        DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        // TRUE tells ReflectDrawItem that the row was drawn.
        return TRUE;
    case LayoutDpiChanged:
        SetRowHeight();
        // The whole list is repainted because every row's height and box size changed.
        InvalidateRect(Wnd, nullptr, TRUE);
        return 0;
    case WM_GETOBJECT:
        // Only the client object is replaced; other ids, or a failure to build ours, go to the
        // base procedure.
        if (static_cast<LONG>(lp) == OBJID_CLIENT) {
            if (const LRESULT object = CheckListAccessibleObject(Wnd, wp)) return object;
        }
        break;
    case CheckListFlipRow:
        Flip(static_cast<int>(wp));
        return 0;
    case CheckListGetState:
        // Example: in a 3-row list, wParam 5 answers -1.
        return static_cast<int>(wp) < RowCount() ? State(static_cast<int>(wp)) : -1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The base procedure runs first, so the click selects and focuses the row as usual before
        // any flip.
        const LRESULT result = CallWindowProcW(BaseProc, Wnd, msg, wp, lp);
        // The cast to short keeps negative coordinates negative.
        const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
        const LRESULT hit = SendMessageW(Wnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
        // The high word says the point lies below the last row.
        if (HIWORD(hit) == 0 && x >= 0 && x < CheckColumnWidth()) Flip(LOWORD(hit));
        return result;
    }
    case WM_CHAR:
        // Space is swallowed after the flip, so the list box's own handling of the character never
        // sees it.
        if (wp == ' ') {
            Flip(Selected());
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemovePropW(Wnd, SelfProperty);
        // The procedure is unhooked before the base procedure handles the last message. Wnd is
        // cleared so the destructor later skips its cleanup, and locals carry the values for the
        // final call.
        SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BaseProc));
        {
            const WNDPROC base = BaseProc;
            const HWND wnd = Wnd;
            Wnd = nullptr;
            return CallWindowProcW(base, wnd, msg, wp, lp);
        }
    }
    return CallWindowProcW(BaseProc, Wnd, msg, wp, lp);
}

LRESULT CALLBACK TCheckListBox::SubclassProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<TCheckListBox*>(GetPropW(wnd, SelfProperty));
    // Messages that arrive after the property is gone go to DefWindowProc.
    if (!self) return DefWindowProcW(wnd, msg, wp, lp);
    return self->HandleMessage(msg, wp, lp);
}

} // namespace ui
