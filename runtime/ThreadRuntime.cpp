// The pieces of the C++ runtime that need to know about threads, on Windows' own calls: the guard
// of a local static's first initialization, each thread's record of the exceptions it has caught
// and is throwing, and (UnwinderOnce.cpp) the once-only set-ups of the unwinder. With the
// compiler's POSIX thread model the library's versions use the runtime's emulation of POSIX
// threads (condition variables, once-flags, thread-specific keys through the compiler's emulated
// thread-local storage), which brings its thread records, read-write locks and scheduling code
// into the setup (about 30 KB) for these jobs alone. The unwinder's lock stays the emulation's
// mutex, a small piece of its own.
//
// Linked into the setup only, as an object of its own ahead of the runtime libraries, like
// LibraryErrors.cpp, so that the linker never needs the library's members for these symbols.
// Code of the setup that needs the emulation for itself (std::thread, std::call_once,
// std::condition_variable, thread_local) brings it back; setup_runtime_members_test says so.
#include "runtime/ThreadRuntime.h"
#include "runtime/Toolchain.h"

#include <windows.h>

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>

// --- local statics ------------------------------------------------------------------------
// The guard's first byte says "initialized"; the compiler tests it inline (an acquiring load)
// and calls here only while it is clear. The second byte says "being initialized": the thread
// that set it runs the initializer while the others wait for its end, as the library's version
// makes them. Initializations rarely meet, so a waiter sleeps a millisecond at a time instead of
// keeping a waiting list. Bytes 4 to 7 name the initializing thread: an initializer that reaches
// its own static again would otherwise wait for itself for ever.

namespace {

unsigned char* GuardBytes(__cxxabiv1::__guard* guard) {
    return reinterpret_cast<unsigned char*>(guard);
}

DWORD* GuardOwner(__cxxabiv1::__guard* guard) {
    static_assert(sizeof(__cxxabiv1::__guard) >= 8, "the guard has no room for its owner");
    return reinterpret_cast<DWORD*>(GuardBytes(guard) + 4);
}

// The library's version throws recursive_init_error, which nothing here could catch usefully: a
// fault of the program, ended at once and said where it can be seen.
[[noreturn]] void RecursiveInitialization() {
    static const char text[] =
        "Fatal error: a local static's initializer reached the same static again "
        "(recursive initialization); the program ends.\r\n";
    DWORD written = 0;
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE)
        WriteFile(err, text, sizeof text - 1, &written, nullptr);
    OutputDebugStringA(text);
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) {
    }
}

} // namespace

namespace __cxxabiv1 {

int __cxa_guard_acquire(__guard* guard) {
    unsigned char* const bytes = GuardBytes(guard);
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        if (__atomic_load_n(&bytes[0], __ATOMIC_ACQUIRE)) return 0;
        unsigned char idle = 0;
        if (__atomic_compare_exchange_n(&bytes[1], &idle, 1, false, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED)) {
            // Another thread may have finished between the test and the claim.
            if (!__atomic_load_n(&bytes[0], __ATOMIC_ACQUIRE)) {
                __atomic_store_n(GuardOwner(guard), self, __ATOMIC_RELAXED);
                return 1;
            }
            __atomic_store_n(&bytes[1], 0, __ATOMIC_RELEASE);
            return 0;
        }
        // Only this thread writes its own id there, before it runs the initializer.
        if (__atomic_load_n(GuardOwner(guard), __ATOMIC_RELAXED) == self)
            RecursiveInitialization();
        Sleep(1);
    }
}

void __cxa_guard_release(__guard* guard) noexcept {
    unsigned char* const bytes = GuardBytes(guard);
    __atomic_store_n(GuardOwner(guard), 0, __ATOMIC_RELAXED);
    __atomic_store_n(&bytes[0], 1, __ATOMIC_RELEASE);
    __atomic_store_n(&bytes[1], 0, __ATOMIC_RELEASE);
}

// The initializer threw: the next thread that comes tries again.
void __cxa_guard_abort(__guard* guard) noexcept {
    __atomic_store_n(GuardOwner(guard), 0, __ATOMIC_RELAXED);
    __atomic_store_n(&GuardBytes(guard)[1], 0, __ATOMIC_RELEASE);
}

} // namespace __cxxabiv1

// --- the exceptions of each thread --------------------------------------------------------
// The runtime's own layout of the record (libsupc++'s unwind-cxx.h, this target has no extra
// field), kept in a thread-local slot of the system's and made at a thread's first use.

struct __cxxabiv1::__cxa_eh_globals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

namespace {

std::atomic<DWORD> RecordSlotTaken{TLS_OUT_OF_INDEXES};

DWORD RecordSlot() {
    static const DWORD slot = [] {
        const DWORD taken = TlsAlloc();
        RecordSlotTaken.store(taken);
        return taken;
    }();
    return slot;
}

// TlsGetValue clears the thread's last error; code that catches an exception may still ask
// for the error that made it throw.
void* SlotValue(DWORD slot) {
    const DWORD lastError = GetLastError();
    void* const value = TlsGetValue(slot);
    SetLastError(lastError);
    return value;
}

// A thread's record goes with the thread (the loader calls this for every thread that ends).
void NTAPI FreeRecordOfEndingThread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_DETACH) return;
    const DWORD slot = RecordSlotTaken.load();
    if (slot == TLS_OUT_OF_INDEXES) return;
    void* const record = SlotValue(slot);
    // Anything of the thread's end that still throws after this gets a fresh record, never the
    // freed one.
    TlsSetValue(slot, nullptr);
    std::free(record);
}

} // namespace

// Among the runtime's own callbacks of the executable's TLS directory (mingw's tlssup.c).
extern "C" __attribute__((used, section(".CRT$XLE")))
const PIMAGE_TLS_CALLBACK SarvelloFreeExceptionRecord = FreeRecordOfEndingThread;

namespace __cxxabiv1 {

__cxa_eh_globals* __cxa_get_globals() noexcept {
    const DWORD slot = RecordSlot();
    if (slot == TLS_OUT_OF_INDEXES) std::abort();
    auto* record = static_cast<__cxa_eh_globals*>(SlotValue(slot));
    if (!record) {
        const DWORD lastError = GetLastError();
        // With room to spare: a runtime whose record has grown (a field for ARM's propagating
        // exceptions, say) then writes into zeroed memory of ours rather than past the block.
        constexpr std::size_t RecordRoom = 64;
        static_assert(sizeof *record <= RecordRoom);
        record = static_cast<__cxa_eh_globals*>(std::calloc(1, RecordRoom));
        if (!record || !TlsSetValue(slot, record)) std::abort();
        SetLastError(lastError);
    }
    return record;
}

__cxa_eh_globals* __cxa_get_globals_fast() noexcept {
    return __cxa_get_globals();
}

} // namespace __cxxabiv1

// --- once-only set-ups --------------------------------------------------------------------

void RunOnce(long& state, void (*init)()) {
    for (;;) {
        long seen = __atomic_load_n(&state, __ATOMIC_ACQUIRE);
        if (seen == OnceDone) return;
        if (seen == OnceNotRun && __atomic_compare_exchange_n(&state, &seen, OnceRunning, false,
                                                              __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
            init();
            __atomic_store_n(&state, OnceDone, __ATOMIC_RELEASE);
            return;
        }
        Sleep(1);
    }
}
