// startup_bench SETUP BARE ROUNDS [INFLATED]   the time from starting the setup to its wizard
//     window being shown, against the bare Win32 window program BARE (bare_window.exe) started
//     the same way, in interleaved rounds, with the peak working set and private bytes of both
//     at that moment; INFLATED, the payload's inflated size, gives the memory target.
//
// "Shown" is the moment the program first waits for input with its window visible: the parent
// blocks in WaitForInputIdle instead of polling, since a polling loop competes with the child
// for the processor and the server and adds its own delay to both programs. The window is then
// looked for once; should a program go idle before its window shows, the wait goes on at a
// coarse period, the same for both, and the bench says how often that happened.
#include "tests/support/TestWindows.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* BareClass = "StartupBenchBareWindow";
constexpr DWORD CoarsePeriodMs = 10;

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TRound {
    double Seconds = -1; // from CreateProcess to shown; negative when it never showed
    double PeakWorkingSet = 0, PrivateBytes = 0;
    bool Polled = false; // idle came before the window: found by the coarse wait
};

TRound TimeToWindow(const std::string& commandLine, const char* cls) {
    TRound r;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = commandLine;
    const double start = Now();
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return r;
    WaitForInputIdle(pi.hProcess, 30000);
    while (Now() - start < 30) {
        if (testsupport::FindVisibleTopLevel(pi.dwProcessId, cls)) {
            r.Seconds = Now() - start;
            break;
        }
        r.Polled = true;
        if (WaitForSingleObject(pi.hProcess, CoarsePeriodMs) == WAIT_OBJECT_0) break;
    }
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (r.Seconds >= 0 &&
        GetProcessMemoryInfo(pi.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                             sizeof pmc)) {
        r.PeakWorkingSet = static_cast<double>(pmc.PeakWorkingSetSize);
        // The commit charge; Wine fills PagefileUsage (its resident anonymous memory) and leaves
        // PrivateUsage at 0, while Windows reports the same number in both.
        r.PrivateBytes = static_cast<double>(std::max(pmc.PrivateUsage, pmc.PagefileUsage));
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
}

void DeleteTree(HKEY root, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[256];
    for (DWORD len = sizeof name;
         RegEnumKeyExA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         len = sizeof name)
        DeleteTree(key, name);
    RegCloseKey(key);
    RegDeleteKeyA(root, path);
}

struct TSeries {
    std::vector<double> Seconds, Peak, Private;
    int Polled = 0;
    void Add(const TRound& r) {
        Seconds.push_back(r.Seconds);
        Peak.push_back(r.PeakWorkingSet);
        Private.push_back(r.PrivateBytes);
        Polled += r.Polled;
    }
};

constexpr double MB = 1048576.0;

int Run(const std::string& setup, const std::string& bareProgram, int rounds, double inflated) {
    const std::string bare = "\"" + bareProgram + "\"";
    const std::string wizard = "\"" + setup + "\"";
    TSeries s, b;
    std::vector<double> ratios;
    // One warm-up of each, then interleaved rounds, each program going first in turn, so that
    // both meet the same machine state.
    TimeToWindow(bare, BareClass);
    TimeToWindow(wizard, "TMainDlgForm");
    for (int i = 0; i < rounds; ++i) {
        TRound rb, rs;
        if (i % 2) {
            rs = TimeToWindow(wizard, "TMainDlgForm");
            rb = TimeToWindow(bare, BareClass);
        } else {
            rb = TimeToWindow(bare, BareClass);
            rs = TimeToWindow(wizard, "TMainDlgForm");
        }
        if (rb.Seconds < 0 || rs.Seconds < 0) {
            std::fprintf(stderr, "startup_bench: a window did not show\n");
            return 1;
        }
        b.Add(rb);
        s.Add(rs);
        ratios.push_back(rs.Seconds / rb.Seconds);
    }
    // The wizard's construction opened the product's registry keys; leave the prefix as found.
    DeleteTree(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor");

    const double st = Median(s.Seconds), bt = Median(b.Seconds);
    std::printf("start to window shown (%d interleaved rounds, medians):\n", rounds);
    std::printf("  setup.exe, wizard shown:        %7.1f ms\n", st * 1e3);
    std::printf("  bare Win32 window program:      %7.1f ms\n", bt * 1e3);
    if (s.Polled || b.Polled)
        std::printf("  (idle before the window: setup %d, bare %d rounds; coarse wait of %lu ms)\n",
                    s.Polled, b.Polled, static_cast<unsigned long>(CoarsePeriodMs));
    std::printf("  ratio setup/bare: %.2f median of pairs, %.2f of medians (target <= 1.5)\n",
                Median(ratios), st / bt);

    const double sp = Median(s.Peak), bp = Median(b.Peak);
    const double sv = Median(s.Private), bv = Median(b.Private);
    std::printf("memory when shown (medians):      peak working set   private bytes\n");
    std::printf("  setup.exe on its welcome page:  %10.1f MB %12.1f MB\n", sp / MB, sv / MB);
    std::printf("  bare Win32 window program:      %10.1f MB %12.1f MB\n", bp / MB, bv / MB);
    if (inflated > 0)
        std::printf("  private bytes setup - bare: %.1f MB (target <= inflated payload %.1f MB "
                    "+ 4 MB = %.1f MB)\n",
                    (sv - bv) / MB, inflated / MB, inflated / MB + 4);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 || argc == 5)
        return Run(argv[1], argv[2], std::max(1, std::atoi(argv[3])),
                   argc > 4 ? std::atof(argv[4]) : 0);
    std::fprintf(stderr, "usage: startup_bench SETUP BARE ROUNDS [INFLATED_BYTES]\n");
    return 2;
}
