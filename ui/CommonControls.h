// The common controls: loaded when the wizard is first built, never by a run without windows.
#pragma once

#include <windows.h>

#include <commctrl.h>

// Loads comctl32 from the system folder (version 6, as the manifest asks) and registers the
// control classes the wizard uses. Once per process; later calls do nothing.
void LoadCommonControls();

// The image-list functions of that library, looked up at run time since nothing imports it
// statically; LoadCommonControls (or the first of these) loads it. A function the library lacks
// fails as the call would (null list, -1, FALSE).
namespace ui {
HIMAGELIST ImageListCreate(int cx, int cy, UINT flags, int initial, int grow);
int ImageListAddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
BOOL ImageListDraw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageListDestroy(HIMAGELIST list);
} // namespace ui
