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
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
    }
    return out;
}

HFONT DefaultFont() {
    // Made once per scale and kept for the program's life: every control of the form uses it,
    // and a window moved back to a monitor it has been on finds its font again.
    static std::map<int, HFONT> fonts;
    HFONT& font = fonts[LayoutDpi()];
    if (!font)
        font = CreateFontA(-Scale(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

namespace {

// Window properties: the layout's corner and size, each as two 16-bit halves, and the mark of
// a label of natural size.
constexpr const char* CornerProperty = "SarvelloLayoutCorner";
constexpr const char* SizeProperty = "SarvelloLayoutSize";
constexpr const char* NaturalProperty = "SarvelloNaturalSize";

HANDLE Pack(int a, int b) {
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(MAKELONG(a, b)));
}

BOOL CALLBACK AddDescendant(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

} // namespace

void RememberLayout(HWND control, int x, int y, int w, int h) {
    SetPropA(control, CornerProperty, Pack(x, y));
    SetPropA(control, SizeProperty, Pack(w, h));
}

RECT LayoutRect(HWND control) {
    const auto corner =
        static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropA(control, CornerProperty)));
    const auto size =
        static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropA(control, SizeProperty)));
    const int x = static_cast<short>(LOWORD(corner)), y = static_cast<short>(HIWORD(corner));
    return RECT{x, y, x + static_cast<short>(LOWORD(size)), y + static_cast<short>(HIWORD(size))};
}

void PlaceAtLayout(HWND control) {
    if (!GetPropA(control, SizeProperty)) return;
    const RECT r = LayoutRect(control);
    SetWindowPos(control, nullptr, Scale(r.left), Scale(r.top), Scale(r.right - r.left),
                 Scale(r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
}

void RelayoutChildren(HWND window, HFONT formerDefaultFont) {
    std::vector<HWND> controls;
    EnumChildWindows(window, AddDescendant, reinterpret_cast<LPARAM>(&controls));
    const HFONT font = DefaultFont();
    for (HWND control : controls) {
        PlaceAtLayout(control);
        if (reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)) == formerDefaultFont)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (GetPropA(control, NaturalProperty)) SizeToText(control);
    }
    for (HWND control : controls)
        SendMessageA(control, LayoutDpiChanged, 0, 0);
}

HWND CreateControl(HWND parent, const char* cls, const std::string& text, DWORD style, int x, int y,
                   int w, int h, int id, DWORD exStyle, HFONT font) {
    HWND wnd = CreateWindowExA(exStyle, cls, WindowText(text).c_str(), WS_CHILD | style, Scale(x), Scale(y),
                               Scale(w), Scale(h), parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleA(nullptr), nullptr);
    if (wnd) RememberLayout(wnd, x, y, w, h);
    if (wnd)
        SendMessageA(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : DefaultFont()), FALSE);
    return wnd;
}

// The windows are ANSI windows: their texts are in the system's code page, and this is where
// they meet the setup's UTF-8. A character the code page cannot hold shows as "?".
std::string WindowText(const std::string& text) {
    return AnsiFromUtf8(text);
}

std::string FromWindowText(const std::string& text) {
    return Utf8FromAnsi(text);
}

std::string GetText(HWND wnd) {
    const int len = GetWindowTextLengthA(wnd);
    std::string s(static_cast<std::size_t>(len) + 1, '\0');
    const int got = GetWindowTextA(wnd, s.data(), len + 1);
    s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return FromWindowText(s);
}

void PutText(HWND wnd, const std::string& text) {
    SetWindowTextA(wnd, WindowText(text).c_str());
}

bool SetText(HWND wnd, const std::string& text) {
    if (GetText(wnd) == text) return false;
    PutText(wnd, text);
    return true;
}

void SizeToText(HWND label) {
    SetPropA(label, NaturalProperty, reinterpret_cast<HANDLE>(1));
    const std::string text = WindowText(GetText(label));
    HDC dc = GetDC(label);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    // Room to spare, a space and 2 %: some renderers draw a line of glyphs a little wider than
    // its measure (Wine's X11 one does, by up to 1.5 %), and the last character would be cut.
    SIZE space{};
    GetTextExtentPoint32A(dc, " ", 1, &space);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    const int spare = space.cx + r.right / 50;
    SetWindowPos(label, nullptr, 0, 0, text.empty() ? 0 : r.right + spare, r.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(label, nullptr, TRUE);
}

namespace {

struct TPanelLook {
    COLORREF Colour;
    UINT Edge;
};

LRESULT CALLBACK PanelProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* look = reinterpret_cast<TPanelLook*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(
            wnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
        break;
    case WM_NCDESTROY:
        delete look;
        SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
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
        if (look && look->Edge) DrawEdge(dc, &r, look->Edge, BF_RECT);
        return 1;
    }
    case WM_DRAWITEM:
        if (ReflectDrawItem(lp)) return TRUE;
        return SendMessageA(GetAncestor(wnd, GA_ROOT), msg, wp, lp);
    case WM_CLOSE: // a child's request to close (a multi-line edit's Esc) means the form
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case DM_GETDEFID:
        return SendMessageA(GetAncestor(wnd, GA_ROOT), msg, wp, lp);
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

} // namespace

void RegisterChildClass(const char* name, WNDPROC proc) {
    WNDCLASSA wc{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) return;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

void RegisterPanelClass() {
    RegisterChildClass(PanelClassName, PanelProc);
}

HWND CreatePanel(HWND parent, int x, int y, int w, int h, int id, COLORREF colour, UINT edge,
                 bool visible) {
    RegisterPanelClass();
    const HWND panel =
        CreateWindowExA(WS_EX_CONTROLPARENT, PanelClassName, nullptr,
                        WS_CHILD | (visible ? WS_VISIBLE : 0) | WS_CLIPSIBLINGS, Scale(x),
                        Scale(y), Scale(w),
                        Scale(h), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleA(nullptr), new TPanelLook{colour, edge});
    if (panel) RememberLayout(panel, x, y, w, h);
    return panel;
}

} // namespace ui
