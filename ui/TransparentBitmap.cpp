#include "ui/TransparentBitmap.h"

#include <commctrl.h>

#include "util/ScopedWin.h"

namespace ui {

TTransparentBitmap::TTransparentBitmap(const char* resourceName) {
    win::UniqueGdiObject bitmap(LoadImageA(GetModuleHandleA(nullptr), resourceName, IMAGE_BITMAP,
                                           0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) return;
    BITMAP info{};
    if (!GetObjectA(bitmap.get(), sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    COLORREF transparent = CLR_INVALID;
    if (const HDC dc = CreateCompatibleDC(nullptr)) {
        const HGDIOBJ old = SelectObject(dc, bitmap.get());
        transparent = GetPixel(dc, 0, info.bmHeight - 1);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (transparent == CLR_INVALID) return;
    HIMAGELIST list = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0);
    if (!list) return;
    if (ImageList_AddMasked(list, static_cast<HBITMAP>(bitmap.get()), transparent) < 0) {
        ImageList_Destroy(list);
        return;
    }
    Images = list;
    W = info.bmWidth;
    H = info.bmHeight;
}

TTransparentBitmap::~TTransparentBitmap() {
    if (Images) ImageList_Destroy(static_cast<HIMAGELIST>(Images));
}

void TTransparentBitmap::Draw(HDC dc, int x, int y) const {
    if (Images) ImageList_Draw(static_cast<HIMAGELIST>(Images), 0, dc, x, y, ILD_TRANSPARENT);
}

} // namespace ui
