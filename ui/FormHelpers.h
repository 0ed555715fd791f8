// Small helpers for building windows out of standard controls: one font for the form, child
// controls placed in pixels, labels sized to their text, and a panel window class.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// A label's CR breaks the line the way the system's message box does; static controls only
// break on CR LF, so each lone CR gets its LF.
std::string WithLineBreaks(const std::string& text);

// The font of the form's controls: 8 pt MS Sans Serif, the font the layout's sizes were made for,
// at the layout's dots per inch.
HFONT DefaultFont();

// A child control at a position and size of the 96-dpi layout (scaled to the display), with the
// default font unless font is given. The control remembers its place in the layout.
HWND CreateControl(HWND parent, const char* cls, const std::string& text, DWORD style, int x, int y,
                   int w, int h, int id, DWORD exStyle = 0, HFONT font = nullptr);

// Resizes a single-line label to the extent of its text in its own font, with a little room to
// spare; the label stays of natural size when the layout's scale changes.
void SizeToText(HWND label);

// A control's place in the 96-dpi layout, kept with the window so that it can be placed again
// at another scale; LayoutRect is empty for a control that has none.
void RememberLayout(HWND control, int x, int y, int w, int h);
RECT LayoutRect(HWND control);
// Moves and sizes the control to its place in the layout at the layout's dots per inch.
void PlaceAtLayout(HWND control);
// Lays every control inside the window out again at the layout's dots per inch, once that has
// been changed: each to its place, those in the former default font in the new one, labels of
// natural size to their text; then each control hears LayoutDpiChanged.
void RelayoutChildren(HWND window, HFONT formerDefaultFont);

// A window's text, UTF-8 like every text of the setup; the windows are Unicode windows, and these
// convert their texts to and from UTF-16.
std::string GetText(HWND wnd);
// Sets the window's text.
void PutText(HWND wnd, const std::string& text);
// Sets the window's text unless it is that already (a text set is a round trip to the window
// server and a repaint); true when it changed.
bool SetText(HWND wnd, const std::string& text);

// The panel class: a plain container with a background colour and an optional bevel, which
// hands commands and control colours of its children to the top-level window.
inline constexpr const char* PanelClassName = "SarvelloPanel";
void RegisterPanelClass();
// A window class of this program for child windows of our own (arrow cursor, no background);
// registered once, later calls do nothing.
void RegisterChildClass(const char* name, WNDPROC proc);
// colour CLR_INVALID: the button face; edge 0: no bevel, else a DrawEdge edge (EDGE_ETCHED...).
// Position and size as for CreateControl; visible false: created hidden.
HWND CreatePanel(HWND parent, int x, int y, int w, int h, int id, COLORREF colour, UINT edge,
                 bool visible = true);
// A picture the panel paints at (x, y) of its layout (its own client area at 96 dots per inch),
// as a picture control there would, without a window of its own. The caller keeps the bitmap
// (already at the display's scale) until it sets another or the panel is destroyed.
void SetPanelPicture(HWND panel, HBITMAP picture, int x, int y);
// Draws a bitmap with its top left corner at (x, y) of the device context.
void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y);

} // namespace ui
