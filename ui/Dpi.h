// The wizard's layout is given in pixels at 96 dots per inch; on a display of another scale
// every position, size, font and picture is scaled to the system's dots per inch, so that the
// setup stays sharp and its texts fit (the setup declares itself aware of the display's scale).
#pragma once

#include <windows.h>

namespace ui {

// The system's dots per inch, read once.
int LayoutDpi();
// A length of the 96-dpi layout at the layout's dots per inch (rounded to the nearest pixel).
int Scale(int length96);
// A copy of the bitmap at width × height drawn with the system's smoothing filter; the bitmap
// itself (a new handle the caller owns) when it already has that size.
HBITMAP ScaledBitmap(HBITMAP bitmap, int width, int height);

} // namespace ui
