// silent_bench PAYLOAD.Z ROOT ROUNDS [--first] NAME:LAYOUT:COMMAND...: whole silent
// installations side by side. Each round starts every contender once, in an order that turns
// from round to round, each into a fresh folder below ROOT ("{dir}" in its command stands for
// it), and takes the wall time from process start to exit. After every run, outside the timing,
// it checks that every payload entry arrived with its content and date, so that a fast failure
// cannot pass for a fast install. LAYOUT: "flat" (every entry under its own name), "setup" (the
// setup's portable layout: the spell checker's files in "Spellcheck\"), "ordinary-files" (the
// ordinary installation's places: the shared files in the machine's shared data folder, which
// "{shared}" in the command stands for), "ordinary-command" (the same, and the association
// command's trace is checked too) or "ordinary" (the same places, and the whole
// integration is checked too: both all-users shortcuts, deleted before the run, the uninstall
// command, "Update.log" written in the run, "Install.log", "Sarvello.ini", "install_stamp" and
// the association command's trace). --first: the product's shared data folder ("Update.log"
// with it) is removed before every run, a first installation each time; without it every run
// finds what the run before it left, a reinstall. The first contender is compared with every
// other: medians of the rounds' ratios. Asserts nothing; exit code 1 when a run failed.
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

// The value a quarter (0.25) or three quarters (0.75) up the sorted list: the middle half of
// the rounds lies between them, the spread that the median leaves out.
double Quartile(std::vector<double> v, double at) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[static_cast<std::size_t>(at * static_cast<double>(v.size() - 1) + 0.5)];
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    for (std::size_t at; (at = s.find(what)) != std::string::npos;)
        s.replace(at, what.size(), with);
    return s;
}

// The shared data folder of an ordinary installation, with a final backslash.
std::string SharedDataFolder() {
    return JoinPath(GetShellFolder(0x23 /* CSIDL_COMMON_APPDATA */), "Sarvello\\");
}

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> AllUsersShortcuts() {
    std::vector<std::string> links;
    for (const int csidl : {0x17 /* CSIDL_COMMON_PROGRAMS */, 0x19 /* CSIDL_COMMON_DESKTOPDIRECTORY */})
        links.push_back(JoinPath(GetShellFolder(csidl), "Sarvello Word Processor.lnk"));
    return links;
}

constexpr const char* UninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sarvello Word Processor";

std::string UninstallCommand() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    char value[MAX_PATH * 2] = {};
    DWORD size = sizeof value - 1, type = 0;
    const LONG rc = RegQueryValueExA(key, "UninstallString", nullptr, &type,
                                     reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? value : std::string();
}

// What an ordinary installation leaves besides the files is made anew by the run to be checked.
void ClearIntegration() {
    for (const std::string& link : AllUsersShortcuts())
        DeleteFileA(link.c_str());
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "UninstallString");
        RegCloseKey(key);
    }
}

std::uint64_t Ticks(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

std::uint64_t NowTicks() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

// 0 when the file is missing.
std::uint64_t WriteTicks(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)
               ? Ticks(data.ftLastWriteTime)
               : 0;
}

// The stand-in's trace of the one command an ordinary installation starts (every bench run
// asks for the COD association) and of nothing else. Returns 1 when it differs.
int VerifyAssociationCommand(const std::string& folder) {
    std::string trace;
    const std::string expected = "\"" + folder + "mrv.exe\" -assoc mevo_cod\r\n";
    if (ReadTextFile(folder + "mrv-commands.log", trace) && trace == expected) return 0;
    std::printf("  association command: expected %s", expected.c_str());
    return 1;
}

// The integration of an ordinary installation into folder, done by a run that started at
// startTicks. Returns the number of pieces missing; the first few are named.
int VerifyIntegration(const std::string& folder, std::uint64_t startTicks) {
    std::vector<std::string> missing;
    for (const std::string& link : AllUsersShortcuts())
        if (!IsFile(link)) missing.push_back(link);
    std::string dir = folder;
    dir.pop_back();
    if (UninstallCommand() != "\"" + dir + "\\mrv.exe\" -ui") missing.push_back("UninstallString");
    const std::string shared = SharedDataFolder();
    // A second of slack for the file system's clock.
    if (WriteTicks(shared + "Update.log") + 10000000 < startTicks)
        missing.push_back(shared + "Update.log (written in this run)");
    for (const std::string& path :
         {folder + "Install.log", shared + "Sarvello.ini", shared + "Hidden\\install_stamp"})
        if (!IsFile(path)) missing.push_back(path);
    if (VerifyAssociationCommand(folder)) missing.push_back(folder + "mrv-commands.log");
    for (std::size_t i = 0; i < missing.size() && i < 3; ++i)
        std::printf("  missing: %s\n", missing[i].c_str());
    return static_cast<int>(missing.size());
}

// The places of a contender's layout; integration is the ordinary contender's alone.
bool HasOrdinaryPlaces(const std::string& layout) {
    return layout == "ordinary" || layout == "ordinary-files" || layout == "ordinary-command";
}

// Every entry where the layout puts it, with the payload's bytes and date. Returns the number of
// entries that are missing or differ; the first few are named.
int Verify(const TAttachedFiles& files, const std::string& folder, const std::string& layout) {
    const bool ordinary = HasOrdinaryPlaces(layout);
    const std::string shared = ordinary ? SharedDataFolder() : std::string();
    int bad = 0;
    for (const auto& e : files.Files) {
        const std::string path = EntryPath(e->Name, folder, ordinary ? "ordinary" : layout, shared);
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
        std::fprintf(stderr,
                     "usage: silent_bench PAYLOAD.Z ROOT ROUNDS [--first] NAME:LAYOUT:COMMAND...\n");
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
    int firstContender = 4;
    const bool first = std::strcmp(argv[4], "--first") == 0;
    if (first) ++firstContender;
    std::vector<TContender> contenders;
    for (int i = firstContender; i < argc; ++i) {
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
    const std::string shared = SharedDataFolder();
    std::vector<std::vector<double>> ratios(contenders.size());
    // Round 0 warms the caches and is not counted.
    for (int r = 0; r <= rounds; ++r) {
        std::vector<double> ms(contenders.size(), -1);
        for (std::size_t k = 0; k < contenders.size(); ++k) {
            const std::size_t c = (k + static_cast<std::size_t>(r)) % contenders.size();
            auto& who = contenders[c];
            const std::string folder = root + who.Name + std::to_string(r) + "\\";
            DeleteFolderTree(folder);
            const bool ordinary = who.Layout == "ordinary";
            if (first) DeleteFolderTree(shared);
            if (ordinary) ClearIntegration();
            std::string dir = folder;
            dir.pop_back();
            if (HasOrdinaryPlaces(who.Layout)) BackdateExisting(files, folder, "ordinary", shared);
            const std::uint64_t startTicks = NowTicks();
            const double t = TimeRun(Replace(Replace(who.Command, "{dir}", dir), "{shared}",
                                             shared.substr(0, shared.size() - 1)));
            int bad = t < 0 ? 1 : Verify(files, folder, who.Layout);
            if (t >= 0 && ordinary) bad += VerifyIntegration(folder, startTicks);
            if (t >= 0 && who.Layout == "ordinary-command") bad += VerifyAssociationCommand(folder);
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
    if (std::any_of(contenders.begin(), contenders.end(),
                    [](const TContender& c) { return HasOrdinaryPlaces(c.Layout); })) {
        // The machine as the ordinary runs found it, but for the product's saved choices.
        DeleteFolderTree(SharedDataFolder());
        ClearIntegration();
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey);
    }
    if (keeper) DestroyWindow(keeper);

    std::printf("%zu files each, median of %d interleaved rounds, wall time from process start "
                "to exit, each run into a fresh folder and verified (content and date)\n",
                files.Files.size(), rounds);
    int failures = 0;
    for (const auto& c : contenders) {
        std::printf("%-24s %8.1f ms   (middle half %.1f-%.1f, best %.1f ms%s)\n", c.Name.c_str(),
                    Median(c.Ms), Quartile(c.Ms, 0.25), Quartile(c.Ms, 0.75),
                    c.Ms.empty() ? 0 : *std::min_element(c.Ms.begin(), c.Ms.end()),
                    c.Failures ? ", SOME RUNS FAILED" : "");
        failures += c.Failures;
    }
    for (std::size_t c = 1; c < contenders.size(); ++c)
        std::printf("ratio %s/%s: %.2fx (median of the rounds' ratios; middle half %.2f-%.2f)\n",
                    contenders[0].Name.c_str(), contenders[c].Name.c_str(), Median(ratios[c]),
                    Quartile(ratios[c], 0.25), Quartile(ratios[c], 0.75));
    return failures ? 1 : 0;
}
