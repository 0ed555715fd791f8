#include "ui/CommonControls.h"

#include "util/SystemLibrary.h"

namespace {

using InitCommonControlsExProc = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
using ImageListCreateProc = HIMAGELIST(WINAPI*)(int, int, UINT, int, int);
using ImageListAddMaskedProc = int(WINAPI*)(HIMAGELIST, HBITMAP, COLORREF);
using ImageListDrawProc = BOOL(WINAPI*)(HIMAGELIST, int, HDC, int, int, UINT);
using ImageListDestroyProc = BOOL(WINAPI*)(HIMAGELIST);

// Not a static import: a silent installation shows no window and need not pay for the library
// and its theme at start. Once loaded it stays for the rest of the run.
//
// Version 6 comes through the manifest's side-by-side redirection, which a load by plain name
// meets before any folder is searched. Where the system can limit the search to its own folder,
// it does; elsewhere a full system path would skip the redirection and give version 5 on XP,
// so the plain name is asked for there, as the static import of earlier versions did.
HMODULE Library() {
    static const HMODULE library = SystemSearchAvailable() ? LoadSystemLibrary("comctl32.dll")
                                                           : LoadLibraryA("comctl32.dll");
    return library;
}

template <typename Proc> Proc Lookup(const char* name) {
    return LookUpProc<Proc>(Library(), name);
}

} // namespace

void LoadCommonControls() {
    static const bool done = [] {
        if (auto init = Lookup<InitCommonControlsExProc>("InitCommonControlsEx")) {
            INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
            init(&icc);
        }
        return true;
    }();
    (void)done;
}

namespace ui {

HIMAGELIST ImageListCreate(int cx, int cy, UINT flags, int initial, int grow) {
    static const auto proc = Lookup<ImageListCreateProc>("ImageList_Create");
    return proc ? proc(cx, cy, flags, initial, grow) : nullptr;
}

int ImageListAddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask) {
    static const auto proc = Lookup<ImageListAddMaskedProc>("ImageList_AddMasked");
    return proc ? proc(list, bitmap, mask) : -1;
}

BOOL ImageListDraw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    static const auto proc = Lookup<ImageListDrawProc>("ImageList_Draw");
    return proc ? proc(list, index, dc, x, y, style) : FALSE;
}

BOOL ImageListDestroy(HIMAGELIST list) {
    static const auto proc = Lookup<ImageListDestroyProc>("ImageList_Destroy");
    return proc ? proc(list) : FALSE;
}

} // namespace ui
