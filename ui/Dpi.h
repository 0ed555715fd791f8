// The wizard's layout is given in pixels at 96 dots per inch; on a display of another scale
// every position, size, font and picture is scaled to the system's dots per inch, so that the
// setup stays sharp and its texts fit (the setup declares itself aware of the display's scale).
#pragma once

#include <windows.h>

#include "util/ScopedWin.h"

namespace ui {

// The dots per inch the layout is scaled to: at first the system's, read once; on a display
// of another scale (a window moved to another monitor) whatever SetLayoutDpi set last.
int LayoutDpi();
void SetLayoutDpi(int dpi);
// A length of the 96-dpi layout at the layout's dots per inch (rounded to the nearest pixel).
int Scale(int length96);
// Brings the bitmap to width × height, drawn anew with the system's smoothing filter; a bitmap
// of that size already stays as it is (a copy would cost the window server's display checks
// for nothing). Where it cannot be drawn the bitmap is left empty.
void ScaleBitmap(win::UniqueGdiObject& bitmap, int width, int height);

// WM_DPICHANGED, which the headers for the oldest Windows the setup runs on do not name: a
// per-monitor-aware window moved to a monitor of another scale hears it (wParam's low word: the
// new dots per inch; lParam: the window rectangle the system suggests).
inline constexpr UINT DpiChanged = 0x02E0;

// Sent to every control of a window laid out again at a new scale, once all of them have their
// new places and fonts: a control that draws pictures or sizes rows of its own scales them anew.
inline constexpr UINT LayoutDpiChanged = WM_APP + 0x3D4;

} // namespace ui
