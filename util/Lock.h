// The lock of data that the worker and the user-interface thread share, on a critical section.
// Not std::mutex: with the compiler's POSIX thread model that is the runtime's emulation of POSIX
// threads, whose thread records, read-write locks and error reporting (std::system_error) come
// into the setup with it (about 40 KB). Locked with std::lock_guard like a mutex.
#pragma once

#include <windows.h>

class TLock {
  public:
    TLock() { InitializeCriticalSection(&Section); }
    // No destructor: the lock lives for the whole run, like the data it guards (globals), so
    // that a thread still writing while the program ends never meets a deleted section.
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    void lock() { EnterCriticalSection(&Section); }
    void unlock() { LeaveCriticalSection(&Section); }

  private:
    CRITICAL_SECTION Section;
};
