// Whole-file writes and file dates as the overwrite policy compares them.
#include "util/DateTime.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/ScopedWin.h"
#include "util/WideText.h"

#include <windows.h>

bool WriteTextFile(const std::string& fileName, const std::string& text) {
    win::UniqueFile file(CreateFileW(Widen(fileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    if (text.empty()) return true;
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return false;
    // A nearly full disk may accept part of a write and still report success.
    if (written != text.size()) {
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
    return true;
}

// The old file stays whole unless the new content is known to be on disk: it is written beside
// it first and then put in its place.
bool ReplaceFileContent(const std::string& path, const std::string& content) {
    const std::wstring widePath = Widen(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // What a plain rewrite could not change stays as it is: a read-only file, a folder, or
        // a file another program holds open without sharing it for writing.
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
            // What CreateFileW would say about either.
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        win::UniqueFile probe(CreateFileW(widePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe) return false;
    }
    const std::size_t cut = path.find_last_of("\\/:");
    const std::string folder =
        cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
    wchar_t temp[MAX_PATH];
    if (!GetTempFileNameW(Widen(folder).c_str(), L"log", 0, temp)) return false;
    bool written = false;
    {
        win::UniqueFile file(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            DWORD count = 0;
            // A nearly full disk may accept part of a write and still report success.
            written = content.empty() ||
                      WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()),
                                &count, nullptr);
            if (written && count != content.size()) {
                SetLastError(ERROR_DISK_FULL);
                written = false;
            }
            written = written && FlushFileBuffers(file.get());
        }
    }
    if (written &&
        MoveFileExW(temp, widePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // The caller tells why the file was not replaced, not how the leftover went.
    const DWORD error = GetLastError();
    DeleteFileW(temp);
    SetLastError(error);
    return false;
}

bool ReadTextFile(const std::string& fileName, std::string& text) {
    win::UniqueFile file(CreateFileW(Widen(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(file.get(), &high);
    if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || low > 0x7FFFFFFF)
        return false;
    text.assign(low, '\0');
    DWORD got = 0;
    return text.empty() || (ReadFile(file.get(), text.data(), low, &got, nullptr) && got == low);
}

bool FileExistsAt(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void DeleteFileText(const std::string& path) {
    DeleteFileW(Widen(path).c_str());
}

double GetFileWriteDate(const std::string& fileName) {
    WIN32_FIND_DATAW entry;
    win::UniqueFind find(FindFirstFileW(Widen(fileName).c_str(), &entry));
    FILETIME local;
    WORD dosDate = 0, dosTime = 0;
    if (!find || !FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) ||
        !FileTimeToDosDateTime(&local, &dosDate, &dosTime)) {
        // "Now" never equals a stored date, so a missing file is always copied.
        SYSTEMTIME now;
        GetLocalTime(&now);
        return EncodeDateTime({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                               now.wMilliseconds});
    }
    CalendarTime t;
    t.Year = ((dosDate >> 9) & 0x7F) + 1980;
    t.Month = (dosDate >> 5) & 0x0F;
    t.Day = dosDate & 0x1F;
    t.Hour = (dosTime >> 11) & 0x1F;
    t.Minute = (dosTime >> 5) & 0x3F;
    t.Second = 2 * (dosTime & 0x1F);
    t.Millisecond = 0;
    return EncodeDateTime(t);
}

std::string ShortPathText(const std::string& path) {
    const std::wstring wide = Widen(path);
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::wstring shortPath(needed, L'\0');
    const DWORD got = GetShortPathNameW(wide.c_str(), shortPath.data(), needed);
    if (got == 0 || got >= needed) return {};
    shortPath.resize(got);
    return Narrow(shortPath);
}

namespace {

// The short (8.3) name of the path's last component, when the volume keeps one the code page
// can hold; empty otherwise.
std::string ShortLastComponent(const std::string& path) {
    std::string name = ShortPathText(path);
    const std::size_t cut = name.find_last_of('\\');
    if (cut != std::string::npos) name.erase(0, cut + 1);
    return !name.empty() && AnsiHolds(name) ? name : std::string();
}

} // namespace

std::string AnsiPathForm(const std::string& path) {
    if (AnsiHolds(path)) return path;
    std::string stored;
    std::size_t start = 0;
    for (;;) {
        const std::size_t stop = path.find('\\', start);
        std::string part = path.substr(start, stop - start);
        if (!AnsiHolds(part)) {
            const std::string shortName = ShortLastComponent(path.substr(0, stop));
            if (!shortName.empty()) part = shortName;
        }
        stored += part;
        if (stop == std::string::npos) break;
        stored += '\\';
        start = stop + 1;
    }
    // What no short name covers is stored as the code page shows it, and read back the same.
    if (!AnsiHolds(stored)) stored = Utf8FromAnsi(AnsiFromUtf8(stored));
    DiagnosticLine("Outside the system code page: " + path + " (stored as " + stored + ")");
    return stored;
}
