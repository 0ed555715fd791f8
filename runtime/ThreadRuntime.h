// Once-only set-ups on Windows' own calls, for the runtime's pieces that the setup replaces
// (ThreadRuntime.cpp).
#pragma once

// States of a once-flag; a flag starts as OnceNotRun (0, as PTHREAD_ONCE_INIT).
enum : long { OnceNotRun = 0, OnceRunning = 1, OnceDone = 2 };

// Runs init on the first call for this flag; a call that meets it running waits for its end.
void RunOnce(long& state, void (*init)());
