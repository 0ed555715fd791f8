// The install worker: drains the six install queues on its own thread while the wizard stays
// responsive, and talks to the wizard only through the shared status record.
#pragma once

#include "engine/AttachFiles.h"
#include "engine/InstallThreadStatus.h"
#include "util/Errors.h"
#include "util/ScopedWin.h"

// The system could not start the worker (no memory or address space for another thread).
class EInstallThreadNotStarted : public EError {
  public:
    EInstallThreadNotStarted() : EError("the install worker could not be started") {}
};

class TInstallThread {
  public:
    // Starts copying at once; the worker reports through InstallThreadStatus, whose state the
    // caller has set to Running (or to Paused, holding the worker at its first checkpoint). The
    // queues and the payload must not change until the worker has ended. Throws
    // EInstallThreadNotStarted when the system gives no thread.
    explicit TInstallThread(TAttachedFiles& files);
    // The same with another body in place of Execute, for tests of what the thread does around
    // it.
    using TBody = void (*)(TAttachedFiles& files);
    TInstallThread(TAttachedFiles& files, TBody body);
    // Asks a worker that still runs to stop and waits for it: neither the payload nor the install
    // log may go away under it.
    ~TInstallThread();
    TInstallThread(const TInstallThread&) = delete;
    TInstallThread& operator=(const TInstallThread&) = delete;

    // Waits until the worker has ended.
    void WaitFor();
    // Waits at most that long; true once the worker has ended.
    bool WaitFor(unsigned long milliseconds);
    // StopAndWait: the shutdown's join. The worker finishes the file it is writing.
    void StopAndWait();
    bool Finished() const;

    // The worker's body, on the calling thread.
    static void Execute(TAttachedFiles& files);

  private:
    static unsigned __stdcall ThreadMain(void* self);
    TAttachedFiles& Files;
    TBody Body;
    win::UniqueHandle Thread;
};
