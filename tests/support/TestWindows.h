// Windows of another process, as a second program finds them.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace testsupport {

// The process's visible top-level window of that class; null while it shows none.
HWND FindVisibleTopLevel(DWORD processId, const char* className);
// Every top-level window of the process of that class, shown or hidden: a window built and not
// shown yet counts too.
std::vector<HWND> TopLevelWindows(DWORD processId, const char* className);

// While it lives, the thread of a window (of this or another process) is suspended: it handles
// nothing, and what is posted to it waits in its queue. Held() once the thread has stopped.
class THeldThread {
  public:
    explicit THeldThread(HWND wnd);
    ~THeldThread();
    THeldThread(const THeldThread&) = delete;
    THeldThread& operator=(const THeldThread&) = delete;
    bool Held() const { return Stopped; }

  private:
    HANDLE Thread;
    bool Stopped = false;
};

// While it exists, no window can be created on the thread that made it, as when the system has
// no window resources left: a computer-based-training hook vetoes every creation. When the
// count of vetoes reaches `limit`, `atLimit` runs once (on that thread), so that a test can end
// code that would otherwise keep trying. One at a time.
class TRefusedWindows {
  public:
    explicit TRefusedWindows(int limit = 0, std::function<void()> atLimit = {});
    ~TRefusedWindows();
    TRefusedWindows(const TRefusedWindows&) = delete;
    TRefusedWindows& operator=(const TRefusedWindows&) = delete;
    bool Hooked() const { return Hook != nullptr; }
    int Refused = 0;

  private:
    static LRESULT CALLBACK Veto(int code, WPARAM wp, LPARAM lp);
    HHOOK Hook = nullptr;
    int Limit;
    std::function<void()> AtLimit;
};

} // namespace testsupport
