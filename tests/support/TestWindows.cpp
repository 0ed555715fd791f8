/*
 * Finds another process's top-level windows by process id and class name, holds a window's thread
 * suspended, and refuses window creation on the current thread through a CBT hook. Both searches
 * pass a small struct through EnumWindows' LPARAM for the callback to fill. TRefusedWindows
 * reaches its state from the static hook procedure through one global pointer, so only one may
 * exist at a time.
 */
#include "tests/support/TestWindows.h"

#include <cstring>
#include <utility>

namespace testsupport {

namespace {

struct TFindTop {
    DWORD Pid;
    const char* Class;
    HWND Found;
};

BOOL CALLBACK FindTopProc(HWND wnd, LPARAM param) {
    auto* f = reinterpret_cast<TFindTop*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    char cls[64] = {};
    // A class name longer than 63 characters is cut short and then never matches.
    GetClassNameA(wnd, cls, sizeof cls);
    if (pid != f->Pid || !IsWindowVisible(wnd) || std::strcmp(cls, f->Class) != 0) return TRUE;
    f->Found = wnd;
    // FALSE stops the enumeration at the first match.
    return FALSE;
}

struct TCollectTop {
    DWORD Pid;
    const char* Class;
    std::vector<HWND> Found;
};

BOOL CALLBACK CollectTopProc(HWND wnd, LPARAM param) {
    auto* f = reinterpret_cast<TCollectTop*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    char cls[64] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    if (pid == f->Pid && std::strcmp(cls, f->Class) == 0) f->Found.push_back(wnd);
    return TRUE;
}

} // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const char* className) {
    TCollectTop f{processId, className, {}};
    EnumWindows(CollectTopProc, reinterpret_cast<LPARAM>(&f));
    return f.Found;
}

THeldThread::THeldThread(HWND wnd)
    : Thread(OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE,
                        GetWindowThreadProcessId(wnd, nullptr))) {
    // Stopped stays false when the thread cannot be opened or suspended.
    if (!Thread || SuspendThread(Thread) == static_cast<DWORD>(-1)) return;
    // A suspension takes effect a moment later; asking for the thread's registers waits for it.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    Stopped = GetThreadContext(Thread, &context) != FALSE;
}

THeldThread::~THeldThread() {
    if (!Thread) return;
    ResumeThread(Thread);
    CloseHandle(Thread);
}

namespace {
// Read by Veto, which as a hook procedure gets no object of its own.
TRefusedWindows* ActiveRefusal = nullptr;
}

TRefusedWindows::TRefusedWindows(int limit, std::function<void()> atLimit)
    : Limit(limit), AtLimit(std::move(atLimit)) {
    // Set before the hook is installed, so the first creation already finds it.
    ActiveRefusal = this;
    Hook = SetWindowsHookExA(WH_CBT, Veto, nullptr, GetCurrentThreadId());
}

TRefusedWindows::~TRefusedWindows() {
    if (Hook) UnhookWindowsHookEx(Hook);
    ActiveRefusal = nullptr;
}

LRESULT CALLBACK TRefusedWindows::Veto(int code, WPARAM wp, LPARAM lp) {
    TRefusedWindows* self = ActiveRefusal;
    // Other hook events are passed on unchanged.
    if (code != HCBT_CREATEWND || !self) return CallNextHookEx(nullptr, code, wp, lp);
    // The callback runs only when the count equals the limit, so once; a limit of 0 never matches,
    // since the count reaches 1 first.
    if (++self->Refused == self->Limit && self->AtLimit) self->AtLimit();
    // A non-zero answer to HCBT_CREATEWND makes the window's creation fail.
    return 1;
}

HWND FindVisibleTopLevel(DWORD processId, const char* className) {
    TFindTop f{processId, className, nullptr};
    EnumWindows(FindTopProc, reinterpret_cast<LPARAM>(&f));
    return f.Found;
}

} // namespace testsupport
