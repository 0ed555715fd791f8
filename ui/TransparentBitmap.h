// A small picture of the program's resources drawn over any background: the colour of its
// bottom-left pixel is the transparent colour.
#pragma once

#include <windows.h>

namespace ui {

class TTransparentBitmap {
  public:
    // The bitmap resource of that name in the program's own image; draws nothing when missing.
    explicit TTransparentBitmap(const char* resourceName);
    ~TTransparentBitmap();
    TTransparentBitmap(const TTransparentBitmap&) = delete;
    TTransparentBitmap& operator=(const TTransparentBitmap&) = delete;

    int Width() const { return W; }
    int Height() const { return H; }
    void Draw(HDC dc, int x, int y) const;
    // Loads the picture again at the layout's present scale.
    void Reload();

  private:
    void Load();
    void Free();

    const char* Name;
    // An image list keeps picture and mask together and draws them in one call.
    void* Images = nullptr;
    int W = 0, H = 0;
};

} // namespace ui
