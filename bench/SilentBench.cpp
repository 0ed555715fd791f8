// silent_bench PAYLOAD.Z ROOT ROUNDS NAME:LAYOUT:COMMAND...: whole silent installations side by
// side. Each round starts every contender once, in an order that turns from round to round, each
// into a fresh folder below ROOT ("{dir}" in its command stands for it), and takes the wall time
// from process start to exit. After every run, outside the timing, it checks that every payload
// entry arrived with its content and date, so that a fast failure cannot pass for a fast
// install. LAYOUT: "flat" (every entry under its own name) or "setup" (the setup's portable
// layout: the spell checker's files in "Spellcheck\"). The first contender is compared with
// every other: medians of the rounds' ratios. Asserts nothing; exit code 1 when a run failed.
#include "bench/FloorInstall.h"
#include "engine/AttachFiles.h"
#include "util/InstUtils.h"
#include "wizard/ResConst.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TContender {
    std::string Name, Layout, Command;
    std::vector<double> Ms;
    int Failures = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    for (std::size_t at; (at = s.find(what)) != std::string::npos;)
        s.replace(at, what.size(), with);
    return s;
}

bool IsSpellcheckEntry(const std::string& name) {
    const std::string patterns = std::string(ResConst::ComponentPatterns[1]) + "\r";
    std::size_t start = 0;
    for (std::size_t end; (end = patterns.find('\r', start)) != std::string::npos; start = end + 1)
        if (EqualNoCase(patterns.substr(start, end - start), name)) return true;
    return false;
}

// Every entry where the layout puts it, with the payload's bytes and date. Returns the number of
// entries that are missing or differ; the first few are named.
int Verify(const TAttachedFiles& files, const std::string& folder, const std::string& layout) {
    int bad = 0;
    for (const auto& e : files.Files) {
        const std::string path = folder + (layout == "setup" && IsSpellcheckEntry(e->Name)
                                               ? "Spellcheck\\" + e->Name
                                               : e->Name);
        std::string content;
        const bool same = ReadTextFile(path, content) &&
                          content.size() == static_cast<std::size_t>(e->Size) &&
                          std::memcmp(content.data(), files.Data + e->DataOffset, content.size()) == 0 &&
                          GetFileWriteDate(path) == e->Date;
        if (!same && ++bad <= 3) std::printf("  wrong or missing: %s\n", path.c_str());
    }
    return bad;
}

// Wall time of one whole process, or a negative number when it could not start or failed.
double TimeRun(const std::string& command) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string line = command;
    const double t0 = NowMs();
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    const double ms = NowMs() - t0;
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) {
        std::printf("  exit code %lu: %s\n", code, command.c_str());
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: silent_bench PAYLOAD.Z ROOT ROUNDS NAME:LAYOUT:COMMAND...\n");
        return 2;
    }
    const std::vector<std::uint8_t> z = ReadWholeFile(argv[1]);
    if (z.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const TAttachedFiles files(z.data(), z.size());
    std::string root = argv[2];
    AppendBackslash(root);
    const int rounds = std::max(1, std::atoi(argv[3]));
    std::vector<TContender> contenders;
    for (int i = 4; i < argc; ++i) {
        const std::string entry = argv[i];
        const std::size_t a = entry.find(':'), b = entry.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) return 2;
        contenders.push_back({entry.substr(0, a), entry.substr(a + 1, b - a - 1), entry.substr(b + 1)});
    }

    // Windows always has its desktop; Wine starts its desktop process when a program first needs
    // it (the setup's running-instance test enumerates the top-level windows) and ends it some
    // time after the last window has gone. A hidden window of ours keeps it up for the whole
    // run, so that no contender is charged for starting it.
    HWND keeper = CreateWindowExA(0, "STATIC", "silent_bench", WS_POPUP, 0, 0, 1, 1, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);

    DeleteFolderTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
    std::vector<std::vector<double>> ratios(contenders.size());
    // Round 0 warms the caches and is not counted.
    for (int r = 0; r <= rounds; ++r) {
        std::vector<double> ms(contenders.size(), -1);
        for (std::size_t k = 0; k < contenders.size(); ++k) {
            const std::size_t c = (k + static_cast<std::size_t>(r)) % contenders.size();
            auto& who = contenders[c];
            const std::string folder = root + who.Name + std::to_string(r) + "\\";
            DeleteFolderTree(folder);
            std::string dir = folder;
            dir.pop_back();
            const double t = TimeRun(Replace(who.Command, "{dir}", dir));
            const int bad = t < 0 ? 1 : Verify(files, folder, who.Layout);
            DeleteFolderTree(folder);
            if (bad) {
                ++who.Failures;
                std::printf("  %s round %d: %d files wrong or missing\n", who.Name.c_str(), r, bad);
                continue;
            }
            ms[c] = t;
        }
        if (r == 0) continue;
        for (std::size_t c = 0; c < contenders.size(); ++c) {
            if (ms[c] < 0) continue;
            contenders[c].Ms.push_back(ms[c]);
            if (c > 0 && ms[0] >= 0) ratios[c].push_back(ms[0] / ms[c]);
        }
    }
    DeleteFolderTree(root);
    if (keeper) DestroyWindow(keeper);

    std::printf("%zu files each, median of %d interleaved rounds, wall time from process start "
                "to exit, each run into a fresh folder and verified (content and date)\n",
                files.Files.size(), rounds);
    int failures = 0;
    for (const auto& c : contenders) {
        std::printf("%-24s %8.1f ms   (best %.1f ms%s)\n", c.Name.c_str(), Median(c.Ms),
                    c.Ms.empty() ? 0 : *std::min_element(c.Ms.begin(), c.Ms.end()),
                    c.Failures ? ", SOME RUNS FAILED" : "");
        failures += c.Failures;
    }
    for (std::size_t c = 1; c < contenders.size(); ++c)
        std::printf("ratio %s/%s: %.2fx (median of the rounds' ratios)\n", contenders[0].Name.c_str(),
                    contenders[c].Name.c_str(), Median(ratios[c]));
    return failures ? 1 : 0;
}
