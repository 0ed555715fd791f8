// The check list box as the system's accessibility layer sees it: the standard list box object
// with each row's check state added, so that a screen reader says "checked", "not checked" or
// "mixed" (the grayed main program) for a row.
#pragma once

#include <windows.h>

namespace ui {

// The answer to WM_GETOBJECT for a check list box's client area (0 when the accessibility
// library is missing). The row states are asked of the window with CheckListGetState.
LRESULT CheckListAccessibleObject(HWND list, WPARAM wp);

} // namespace ui
