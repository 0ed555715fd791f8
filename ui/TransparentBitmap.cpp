/*
 * Loads a named bitmap resource, takes its bottom-left pixel as the key colour, scales it to the
 * display and keeps it with its mask in a one-image image list. Draw paints that image; Reload
 * frees it and loads it again for a new scale. Any failing step leaves no image and a size of 0,
 * so Draw then paints nothing.
 */
#include "ui/TransparentBitmap.h"

#include <commctrl.h>

#include "ui/CommonControls.h"
#include "ui/Dpi.h"
#include "util/ScopedWin.h"

namespace ui {

TTransparentBitmap::TTransparentBitmap(const char* resourceName) : Name(resourceName) {
    Load();
}

void TTransparentBitmap::Load() {
    win::UniqueGdiObject bitmap(
        LoadImageA(GetModuleHandleW(nullptr), Name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return;
    BITMAP info{};
    if (!GetObjectA(bitmap.get(), sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    COLORREF transparent = CLR_INVALID;
    if (const HDC dc = CreateCompatibleDC(nullptr)) {
        const HGDIOBJ old = SelectObject(dc, bitmap.get());
        // The bottom-left pixel is at row bmHeight - 1, since row 0 is the top.
        transparent = GetPixel(dc, 0, info.bmHeight - 1);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (transparent == CLR_INVALID) return;
    // Drawn at the display's scale; the smoothing filter blends only the picture's own colours
    // at its edges, which the mask then leaves out with the transparent colour.
    const int width = Scale(info.bmWidth), height = Scale(info.bmHeight);
    ScaleBitmap(bitmap, width, height);
    // ScaleBitmap may leave the handle empty when it fails.
    if (!bitmap) return;
    // Initial room for one image and no growth, as only image 0 is ever added.
    HIMAGELIST list = ImageListCreate(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
    if (!list) return;
    if (ImageListAddMasked(list, static_cast<HBITMAP>(bitmap.get()), transparent) < 0) {
        ImageListDestroy(list);
        return;
    }
    // The members are set only after every step has succeeded.
    Images = list;
    W = width;
    H = height;
}

TTransparentBitmap::~TTransparentBitmap() {
    Free();
}

void TTransparentBitmap::Free() {
    if (Images) ImageListDestroy(static_cast<HIMAGELIST>(Images));
    Images = nullptr;
    W = H = 0;
}

void TTransparentBitmap::Reload() {
    Free();
    Load();
}

void TTransparentBitmap::Draw(HDC dc, int x, int y) const {
    if (Images) ImageListDraw(static_cast<HIMAGELIST>(Images), 0, dc, x, y, ILD_TRANSPARENT);
}

} // namespace ui
