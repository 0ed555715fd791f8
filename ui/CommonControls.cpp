#include "ui/CommonControls.h"

#include "util/SystemLibrary.h"

#include <windows.h>

#include <commctrl.h>

namespace {
using InitCommonControlsExProc = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
bool Loaded = false;
} // namespace

void LoadCommonControls() {
    if (Loaded) return;
    Loaded = true;
    // Not a static import: a silent installation shows no window and need not pay for the
    // library and its theme at start. The library stays loaded for the rest of the run.
    const HMODULE library = LoadSystemLibrary("comctl32.dll");
    if (auto init = LookUpProc<InitCommonControlsExProc>(library, "InitCommonControlsEx")) {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        init(&icc);
    }
}
