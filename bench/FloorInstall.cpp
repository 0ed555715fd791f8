#include "bench/FloorInstall.h"

#include "engine/AttachFiles.h"
#include "util/DateTime.h"

#include <windows.h>

#include <set>

namespace {

FILETIME EntryTime(double date) {
    const CalendarTime t = DecodeDateTime(date);
    FILETIME local = {}, utc = {};
    DosDateTimeToFileTime(static_cast<WORD>((t.Year - 1980) * 512 + t.Month * 32 + t.Day),
                          static_cast<WORD>(t.Hour * 2048 + t.Minute * 32 + t.Second / 2), &local);
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

} // namespace

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double FloorRun(const TAttachedFiles& files, const std::string& folder) {
    const double t0 = NowMs();
    std::set<std::string> made;
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const auto& e : files.Files) {
        const std::string path = folder + e->Name;
        for (std::size_t cut = path.find('\\', folder.size()); cut != std::string::npos;
             cut = path.find('\\', cut + 1)) {
            const std::string sub = path.substr(0, cut);
            if (made.insert(sub).second) CreateDirectoryA(sub.c_str(), nullptr);
        }
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(h, files.Data + e->DataOffset, static_cast<DWORD>(e->Size), &written, nullptr);
        const FILETIME ft = EntryTime(e->Date);
        SetFileTime(h, nullptr, nullptr, &ft);
        CloseHandle(h);
    }
    return NowMs() - t0;
}

std::vector<std::uint8_t> ReadWholeFile(const char* path) {
    std::vector<std::uint8_t> data;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return data;
    data.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    ReadFile(f, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
    data.resize(got);
    CloseHandle(f);
    return data;
}
