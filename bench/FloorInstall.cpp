/*
 * Writes a payload's entries straight from memory as the benchmark floor. EntryPath picks each
 * entry's place from its name and layout using the two pattern checks. FloorRun resolves every
 * path first, then times only the folder creation and one create, write and date set per entry.
 * BackdateExisting uses the same paths to give earlier files an old date, and NowMs and
 * ReadWholeFile supply the clock and the payload stream.
 */
#include "bench/FloorInstall.h"

#include "engine/AttachFiles.h"
#include "util/DateTime.h"
#include "util/InstUtils.h"
#include "wizard/ResConst.h"

#include <windows.h>

#include <set>

namespace {

FILETIME EntryTime(double date) {
    const CalendarTime t = DecodeDateTime(date);
    FILETIME local = {}, utc = {};
    // Packs the calendar fields into DOS date and time words, which keep seconds in two-second
    // steps, then turns that local time into UTC. For example, 7 March 2005 10:30:45 gives date
    // 25*512+3*32+7 = 12903 and time 10*2048+30*32+22 = 21462, so 45 seconds lands as 44.
    DosDateTimeToFileTime(static_cast<WORD>((t.Year - 1980) * 512 + t.Month * 32 + t.Day),
                          static_cast<WORD>(t.Hour * 2048 + t.Minute * 32 + t.Second / 2), &local);
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

bool IsSpellcheckEntry(const std::string& name) {
    // The appended "\r" ends the last pattern too, so the loop below, which cuts at each "\r",
    // compares every name whole, ignoring case.
    const std::string patterns = std::string(ResConst::ComponentPatterns[1]) + "\r";
    std::size_t start = 0;
    for (std::size_t end; (end = patterns.find('\r', start)) != std::string::npos; start = end + 1)
        if (EqualNoCase(patterns.substr(start, end - start), name)) return true;
    return false;
}

bool IsPublicEntry(const std::string& name) {
    // Patterns 3 to 5: one ending in a backslash matches any longer name that starts with it; any
    // other pattern must equal the whole name.
    for (int i = 3; i <= 5; ++i) {
        const std::string pattern = ResConst::ComponentPatterns[i];
        if (pattern.back() == '\\' ? name.size() > pattern.size() &&
                                         EqualNoCase(name.substr(0, pattern.size()), pattern)
                                   : EqualNoCase(name, pattern))
            return true;
    }
    return false;
}

} // namespace

std::string EntryPath(const std::string& name, const std::string& folder, const std::string& layout,
                      const std::string& sharedFolder) {
    // The setup layout moves only the spell checker's entries, and any layout other than ordinary
    // puts every other entry straight below folder.
    if (layout == "setup" && IsSpellcheckEntry(name)) return folder + "Spellcheck\\" + name;
    if (layout != "ordinary") return folder + name;
    const std::string publicFolder = sharedFolder + "Public\\";
    if (IsSpellcheckEntry(name)) return publicFolder + "Spellcheck\\" + name;
    if (IsPublicEntry(name)) return publicFolder + name;
    return folder + name;
}

void BackdateExisting(const TAttachedFiles& files, const std::string& folder,
                      const std::string& layout, const std::string& sharedFolder) {
    // 1 January 2001, 00:00 UTC: older than every payload date.
    const FILETIME stale{0xC89DC000u, 0x01C07385u};
    for (const auto& e : files.Files) {
        const std::string path = EntryPath(e->Name, folder, layout, sharedFolder);
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        SetFileTime(h, nullptr, nullptr, &stale);
        CloseHandle(h);
    }
}

double NowMs() {
    // The frequency is read once, on the first call.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double FloorRun(const TAttachedFiles& files, const std::string& folder, const std::string& layout,
                const std::string& sharedFolder) {
    // Where each entry goes is known before the clock starts: the floor is the writing alone.
    std::vector<std::string> paths;
    for (const auto& e : files.Files)
        paths.push_back(EntryPath(e->Name, folder, layout, sharedFolder));
    const double t0 = NowMs();
    // Holds the folders made so far, so each one is created only once across all entries.
    std::set<std::string> made;
    CreateDirectoryA(folder.c_str(), nullptr);
    if (!sharedFolder.empty()) CreateDirectoryA(sharedFolder.c_str(), nullptr);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const TAttachedFile& e = *files.Files[i];
        const std::string& path = paths[i];
        // Folder levels are created only below the root the path lies under, either the shared
        // folder or folder, because both roots were made above.
        const std::size_t below =
            !sharedFolder.empty() && path.compare(0, sharedFolder.size(), sharedFolder) == 0
                ? sharedFolder.size()
                : folder.size();
        for (std::size_t cut = path.find('\\', below); cut != std::string::npos;
             cut = path.find('\\', cut + 1)) {
            const std::string sub = path.substr(0, cut);
            if (made.insert(sub).second) CreateDirectoryA(sub.c_str(), nullptr);
        }
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        // The entry's bytes are written straight from the loaded archive at its offset.
        WriteFile(h, files.Data + e.DataOffset, static_cast<DWORD>(e.Size), &written, nullptr);
        const FILETIME ft = EntryTime(e.Date);
        SetFileTime(h, nullptr, nullptr, &ft);
        CloseHandle(h);
    }
    return NowMs() - t0;
}

std::vector<std::uint8_t> ReadWholeFile(const char* path) {
    std::vector<std::uint8_t> data;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return data;
    // The buffer is sized from the file's reported length, then cut to what the read actually
    // returned.
    data.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    ReadFile(f, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
    data.resize(got);
    CloseHandle(f);
    return data;
}
