/*
 * Keeps one process-wide layout dpi, read from the screen on first use and replaceable with
 * SetLayoutDpi, converts 96-dpi lengths to it, and redraws bitmaps at a requested size.
 */
#include "ui/Dpi.h"

namespace ui {

namespace {

int& CurrentDpi() {
    static int dpi = [] {
        const HDC screen = GetDC(nullptr);
        const int d = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(nullptr, screen);
        // Without a screen DC, or with a value that is not positive, the layout uses 96.
        return d > 0 ? d : 96;
    }();
    return dpi;
}

} // namespace

int LayoutDpi() {
    return CurrentDpi();
}

void SetLayoutDpi(int dpi) {
    // A value of zero or below is ignored.
    if (dpi > 0) CurrentDpi() = dpi;
}

int Scale(int length96) {
    // Example: at 120 dpi, Scale(10) = MulDiv(10, 120, 96) = 12.5, which rounds to 13.
    return MulDiv(length96, LayoutDpi(), 96);
}

namespace {

HBITMAP ScaledCopy(HBITMAP bitmap, const BITMAP& info, int width, int height) {
    const HDC screen = GetDC(nullptr);
    const HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
    const HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, scaled);
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    return scaled;
}

} // namespace

void ScaleBitmap(win::UniqueGdiObject& bitmap, int width, int height) {
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap.get(), sizeof info, &info)) {
        bitmap.reset();
        return;
    }
    // A bitmap already at the requested size keeps its own object.
    if (info.bmWidth == width && info.bmHeight == height) return;
    bitmap.reset(ScaledCopy(static_cast<HBITMAP>(bitmap.get()), info, width, height));
}

} // namespace ui
