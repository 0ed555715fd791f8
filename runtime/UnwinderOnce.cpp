// The unwinder's once-only set-ups (its register table and its lock in libgcc's unwind-dw2.c and
// unwind-dw2-fde.c) go through pthread_once, which in the runtime's emulation of POSIX threads
// lives among its thread records and brings them into the setup (ThreadRuntime.cpp says why
// that matters). Apart from ThreadRuntime.cpp only because a test program cannot take it: the
// test framework's condition variables bring the emulation's own pthread_once in, and two
// definitions in regular objects end the link.
#include "runtime/ThreadRuntime.h"
#include "runtime/Toolchain.h"

#include <pthread.h>

int pthread_once(pthread_once_t* once, void (*init)(void)) {
    RunOnce(*once, init);
    return 0;
}
