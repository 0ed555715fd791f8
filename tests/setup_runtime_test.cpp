// The setup's own thread pieces of the C++ runtime (runtime/ThreadRuntime.cpp, linked into this
// test as into the setup): a local static initialized once while the other threads wait for it,
// an initializer that threw tried again, once-only set-ups, and every thread's exceptions its
// own. The threads are the system's, as the setup's are.
#include "runtime/ThreadRuntime.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <malloc.h>
#include <process.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <vector>

namespace {

template <typename F> struct TStart {
    F* Body;
    std::atomic<int>* Ready;
    int Count, Index;
};

template <typename F> unsigned __stdcall StartTogether(void* param) {
    const auto& start = *static_cast<TStart<F>*>(param);
    ++*start.Ready;
    while (start.Ready->load() < start.Count)
        Sleep(0);
    (*start.Body)(start.Index);
    return 0;
}

// Runs body(0) .. body(count - 1) on threads of their own, started as close together as the
// system lets them, and waits for all.
template <typename F> void RunTogether(int count, F body) {
    std::atomic<int> ready{0};
    std::vector<TStart<F>> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back({&body, &ready, count, i});
    std::vector<HANDLE> threads;
    for (auto& start : starts) {
        const auto h = _beginthreadex(nullptr, 0, StartTogether<F>, &start, 0, nullptr);
        ASSERT_NE(0u, h);
        threads.push_back(reinterpret_cast<HANDLE>(h));
    }
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE h : threads)
        CloseHandle(h);
}

constexpr int Threads = 8;

std::atomic<int> SlowInitializations{0};

int SlowlyInitialized() {
    static const int value = [] {
        ++SlowInitializations;
        Sleep(50);
        return 42;
    }();
    return value;
}

TEST(ThreadRuntime, ALocalStaticIsInitializedOnceWhileTheOthersWait) {
    std::vector<int> seen(Threads);
    RunTogether(Threads, [&](int i) { seen[static_cast<std::size_t>(i)] = SlowlyInitialized(); });
    EXPECT_EQ(1, SlowInitializations.load());
    for (int value : seen)
        EXPECT_EQ(42, value) << "a thread went on before the initializer had ended";
}

int Attempts = 0;

int FailsTheFirstTime() {
    static const int value = [] {
        if (++Attempts == 1) throw std::runtime_error("first attempt");
        return 7;
    }();
    return value;
}

TEST(ThreadRuntime, AnInitializerThatThrewIsTriedAgain) {
    EXPECT_THROW(FailsTheFirstTime(), std::runtime_error);
    EXPECT_EQ(7, FailsTheFirstTime());
    EXPECT_EQ(7, FailsTheFirstTime());
    EXPECT_EQ(2, Attempts);
}

std::atomic<int> OnceRuns{0};
std::atomic<bool> OnceFinished{false};

void SlowOnce() {
    ++OnceRuns;
    Sleep(50);
    OnceFinished = true;
}

TEST(ThreadRuntime, AOnceOnlySetUpRunsOnceWhileTheOthersWait) {
    long once = OnceNotRun;
    std::vector<int> sawFinished(Threads);
    RunTogether(Threads, [&](int i) {
        RunOnce(once, SlowOnce);
        sawFinished[static_cast<std::size_t>(i)] = OnceFinished.load();
    });
    EXPECT_EQ(1, OnceRuns.load());
    for (int finished : sawFinished)
        EXPECT_TRUE(finished) << "a thread went on before the set-up had ended";
    RunOnce(once, SlowOnce);
    EXPECT_EQ(1, OnceRuns.load());
}

// Records how many exceptions were in flight on its thread when it was destroyed.
struct TUnwindWitness {
    int& Seen;
    ~TUnwindWitness() { Seen = std::uncaught_exceptions(); }
};

TEST(ThreadRuntime, EveryThreadsExceptionsAreItsOwn) {
    std::vector<int> faults(Threads);
    RunTogether(Threads, [&](int i) {
        int& fault = faults[static_cast<std::size_t>(i)];
        for (int round = 0; round < 300; ++round) {
            int inFlight = -1;
            try {
                TUnwindWitness witness{inFlight};
                throw i;
            } catch (int thrown) {
                if (thrown != i || inFlight != 1 || std::uncaught_exceptions() != 0) ++fault;
                try {
                    throw i + 100;
                } catch (int inner) {
                    if (inner != i + 100) ++fault;
                }
                // Rethrows this thread's caught exception, not the last one of another thread.
                try {
                    throw;
                } catch (int again) {
                    if (again != i) ++fault;
                }
            }
            Sleep(round % 16 == 0 ? 1 : 0);
        }
    });
    for (int fault : faults)
        EXPECT_EQ(0, fault);
}

TEST(ThreadRuntime, TheLastErrorOutlivesTheFirstThrowOfAThread) {
    DWORD seen = 0;
    RunTogether(1, [&](int) {
        SetLastError(ERROR_SHARING_VIOLATION);
        try {
            throw 1;
        } catch (int) {
            seen = GetLastError();
        }
    });
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), seen);
}

// The bytes the C runtime's heap hands out at this moment (where calloc takes the records from).
std::size_t HeapInUse() {
    std::size_t used = 0;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY) used += entry._size;
    return used;
}

// Each thread that throws gets its record of exceptions; it goes when the thread ends. Thousands
// of threads that each throw once leave the heap as it was, give or take what the runtime keeps
// for itself: a record left behind per thread would be hundreds of kilobytes.
TEST(ThreadRuntime, AThreadsRecordGoesWithTheThread) {
    const auto throwOnce = [](int i) {
        try {
            throw i;
        } catch (int) {
        }
    };
    RunTogether(Threads, throwOnce); // whatever the first threads set up once
    const std::size_t before = HeapInUse();
    ASSERT_GT(before, 0u) << "the heap was not read";
    for (int batch = 0; batch < 4000 / Threads; ++batch)
        RunTogether(Threads, throwOnce);
    const std::size_t after = HeapInUse();
    EXPECT_LT(after, before + 16 * 1024) << "before " << before << ", after " << after;
}

// An initializer that reaches its own static again would wait for itself for ever; the program
// ends at once instead, and says why.
int ReentersItsOwnInitializer(bool again) {
    static const int value = again ? ReentersItsOwnInitializer(false) + 1 : 0;
    return value;
}

TEST(ThreadRuntimeDeathTest, AnInitializerThatReachesItsOwnStaticEndsTheProgram) {
    EXPECT_EXIT(ReentersItsOwnInitializer(true), testing::ExitedWithCode(3),
                "recursive initialization");
}

} // namespace
