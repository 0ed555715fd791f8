/*
 * Gives the program's hand-built forms a shared font, a pixel layout and a panel window class.
 * Each control stores its 96-dpi place as two window properties; RelayoutChildren scales that
 * place again after the layout's dots per inch change, swaps in the new default font and refits
 * labels that SizeToText marked. Panels keep their colour, edge and picture in a TPanelLook that
 * the window owns, and they forward their children's notifications to the top-level window.
 */
#include "ui/FormHelpers.h"

#include "ui/CheckListBox.h"
#include "ui/Dpi.h"
#include "util/WideText.h"

#include <map>
#include <vector>

namespace ui {

std::string WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Only a CR not followed by LF gets one: "a\rb" becomes "a\r\nb", while "a\r\nb" and a CR
        // at the very end ("a\r" becomes "a\r\n") are handled without doubling.
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

HFONT DefaultFont() {
    // Made once per scale and kept for the program's life: every control of the form uses it,
    // and a window moved back to a monitor it has been on finds its font again.
    static std::map<int, HFONT> fonts;
    // The map lookup inserts a null entry for a new scale; if CreateFontW fails the entry stays
    // null, so the next call tries again and this call falls back to the stock GUI font.
    HFONT& font = fonts[LayoutDpi()];
    if (!font)
        font = CreateFontW(-Scale(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

namespace {

// Window properties: the layout's corner and size, each as two 16-bit halves, and the mark of
// a label of natural size.
constexpr const wchar_t* CornerProperty = L"SarvelloLayoutCorner";
constexpr const wchar_t* SizeProperty = L"SarvelloLayoutSize";
constexpr const wchar_t* NaturalProperty = L"SarvelloNaturalSize";

// MAKELONG keeps only the low 16 bits of each value; LayoutRect reads them back as signed shorts,
// so coordinates from -32768 to 32767, negative ones included, survive the round trip.
HANDLE Pack(int a, int b) {
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(MAKELONG(a, b)));
}

BOOL CALLBACK AddDescendant(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

} // namespace

void RememberLayout(HWND control, int x, int y, int w, int h) {
    SetPropW(control, CornerProperty, Pack(x, y));
    SetPropW(control, SizeProperty, Pack(w, h));
}

RECT LayoutRect(HWND control) {
    const auto corner =
        static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropW(control, CornerProperty)));
    const auto size =
        static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropW(control, SizeProperty)));
    // A control with no properties reads 0 for both and gets an empty rectangle at the origin.
    const int x = static_cast<short>(LOWORD(corner)), y = static_cast<short>(HIWORD(corner));
    return RECT{x, y, x + static_cast<short>(LOWORD(size)), y + static_cast<short>(HIWORD(size))};
}

void PlaceAtLayout(HWND control) {
    // Pack(0, 0) is a null handle, so a control remembered with width and height both 0 is skipped
    // here like one never remembered.
    if (!GetPropW(control, SizeProperty)) return;
    const RECT r = LayoutRect(control);
    SetWindowPos(control, nullptr, Scale(r.left), Scale(r.top), Scale(r.right - r.left),
                 Scale(r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

void RelayoutChildren(HWND window, HFONT formerDefaultFont) {
    std::vector<HWND> controls;
    // All descendants, not only direct children, are collected first, so windows that the loops
    // below create or destroy do not disturb the enumeration.
    EnumChildWindows(window, AddDescendant, reinterpret_cast<LPARAM>(&controls));
    const HFONT font = DefaultFont();
    for (HWND control : controls) {
        PlaceAtLayout(control);
        // Only controls still on the former default font are switched; a control given its own
        // font keeps it.
        if (reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) == formerDefaultFont)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        // This comes after the font change, so the label is measured in the font it will show.
        if (GetPropW(control, NaturalProperty)) SizeToText(control);
    }
    // A second pass, so every control already stands at its new place and font when any of them
    // hears LayoutDpiChanged.
    for (HWND control : controls)
        SendMessageW(control, LayoutDpiChanged, 0, 0);
}

HWND CreateControl(HWND parent, const char* cls, const std::string& text, DWORD style, int x, int y,
                   int w, int h, int id, DWORD exStyle, HFONT font) {
    HWND wnd = CreateWindowExW(exStyle, Widen(cls).c_str(), Widen(text).c_str(), WS_CHILD | style,
                               Scale(x), Scale(y),
                               Scale(w), Scale(h), parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
    // The unscaled layout values are stored, not the scaled ones passed to CreateWindowExW.
    if (wnd) RememberLayout(wnd, x, y, w, h);
    if (wnd)
        SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : DefaultFont()), FALSE);
    return wnd;
}

std::string GetText(HWND wnd) {
    const int len = GetWindowTextLengthW(wnd);
    // One extra character holds the terminator that GetWindowTextW writes.
    std::wstring s(static_cast<std::size_t>(len) + 1, L'\0');
    const int got = GetWindowTextW(wnd, s.data(), len + 1);
    // The length call may report more than the copy returns; on failure (0) the text is empty.
    s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return Narrow(s);
}

void PutText(HWND wnd, const std::string& text) {
    SetWindowTextW(wnd, Widen(text).c_str());
}

bool SetText(HWND wnd, const std::string& text) {
    if (GetText(wnd) == text) return false;
    PutText(wnd, text);
    return true;
}

void SizeToText(HWND label) {
    // Marked before measuring, so RelayoutChildren refits this label at every later scale change.
    SetPropW(label, NaturalProperty, reinterpret_cast<HANDLE>(1));
    const std::wstring text = Widen(GetText(label));
    HDC dc = GetDC(label);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    // An empty text is measured as a space only to get a line height; its width is set to 0 below.
    DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    // Room to spare, a space and 2 %: some renderers draw a line of glyphs a little wider than
    // its measure (Wine's X11 one does, by up to 1.5 %), and the last character would be cut.
    SIZE space{};
    GetTextExtentPoint32W(dc, L" ", 1, &space);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    // Example: text 200 px wide, space 3 px: spare = 3 + 200/50 = 7, width 207.
    const int spare = space.cx + r.right / 50;
    SetWindowPos(label, nullptr, 0, 0, text.empty() ? 0 : r.right + spare, r.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

namespace {

// Owned by its panel window: allocated by CreatePanel, stored in GWLP_USERDATA at WM_NCCREATE,
// deleted at WM_NCDESTROY.
struct TPanelLook {
    COLORREF Colour;
    UINT Edge;
    HBITMAP Picture = nullptr;
    int PictureX = 0, PictureY = 0; // of the layout
};

LRESULT CALLBACK PanelProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Null for messages that come before WM_NCCREATE, so every use below checks it.
    auto* look = reinterpret_cast<TPanelLook*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(
            wnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        // Falls through to DefWindowProcW, whose TRUE lets creation go on.
        break;
    case WM_NCDESTROY:
        delete look;
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        break;
    case WM_ERASEBKGND: {
        // Painted here, not by the parent, so the colour holds under visual styles too.
        RECT r;
        GetClientRect(wnd, &r);
        const HDC dc = reinterpret_cast<HDC>(wp);
        if (look && look->Colour != CLR_INVALID) {
            const HBRUSH brush = CreateSolidBrush(look->Colour);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        } else {
            FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        }
        // Painted in order: fill, then picture, then the edge on top; the picture offset is in
        // layout units, scaled here.
        if (look && look->Picture)
            DrawBitmap(dc, look->Picture, Scale(look->PictureX), Scale(look->PictureY));
        if (look && look->Edge) DrawEdge(dc, &r, look->Edge, BF_RECT);
        // Nonzero tells the system the background is erased.
        return 1;
    }
    case WM_DRAWITEM:
        if (ReflectDrawItem(lp)) return TRUE;
        // Sent to the root window rather than the parent, so notifications from panels nested in
        // panels still reach the form.
        return SendMessageW(GetAncestor(wnd, GA_ROOT), msg, wp, lp);
    case WM_CLOSE: // a child's request to close (a multi-line edit's Esc) means the form
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case DM_GETDEFID:
        return SendMessageW(GetAncestor(wnd, GA_ROOT), msg, wp, lp);
    }
    return DefWindowProcW(wnd, msg, wp, lp);
}

} // namespace

void RegisterChildClass(const char* name, WNDPROC proc) {
    const std::wstring wideName = Widen(name);
    WNDCLASSW wc{};
    // An already registered class makes every later call return here.
    if (GetClassInfoW(GetModuleHandleW(nullptr), wideName.c_str(), &wc)) return;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    // No background brush is set, so the class erases nothing by itself; PanelProc paints its own
    // background.
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = wideName.c_str();
    RegisterClassW(&wc);
}

void RegisterPanelClass() {
    RegisterChildClass(PanelClassName, PanelProc);
}

HWND CreatePanel(HWND parent, int x, int y, int w, int h, int id, COLORREF colour, UINT edge,
                 bool visible) {
    // Safe to repeat on every panel, as a second registration returns early.
    RegisterPanelClass();
    const HWND panel =
        CreateWindowExW(WS_EX_CONTROLPARENT, Widen(PanelClassName).c_str(), nullptr,
                        WS_CHILD | (visible ? WS_VISIBLE : 0) | WS_CLIPSIBLINGS, Scale(x),
                        Scale(y), Scale(w),
                        Scale(h), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), new TPanelLook{colour, edge});
    if (panel) RememberLayout(panel, x, y, w, h);
    return panel;
}

void SetPanelPicture(HWND panel, HBITMAP picture, int x, int y) {
    auto* look = reinterpret_cast<TPanelLook*>(GetWindowLongPtrW(panel, GWLP_USERDATA));
    if (!look) return;
    // Only the handle is kept; the panel never frees the bitmap.
    look->Picture = picture;
    look->PictureX = x;
    look->PictureY = y;
    // Erasing is requested so WM_ERASEBKGND repaints the background with the new picture.
    InvalidateRect(panel, nullptr, TRUE);
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return;
    const HDC source = CreateCompatibleDC(dc);
    if (!source) return;
    const HGDIOBJ old = SelectObject(source, bitmap);
    // Copied at the bitmap's own pixel size, with no scaling.
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    // The old bitmap is selected back in before DeleteDC, so the caller's bitmap is not left
    // selected in a deleted context.
    SelectObject(source, old);
    DeleteDC(source);
}

} // namespace ui
