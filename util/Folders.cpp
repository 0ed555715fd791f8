// The current folder, the folder-existence test, and creating and deleting folder trees.
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/Lock.h"
#include "util/ScopedWin.h"
#include "util/WideText.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The saved-folder stack; guarded so that two threads pushing at once cannot corrupt it.
TLock SavedFoldersLock;
std::vector<std::string> SavedFolders;

std::string FullPathName(const std::string& path) {
    const std::wstring wide = Widen(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return {};
    full.resize(got);
    return Narrow(full);
}

} // namespace

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // Two texts of ASCII alone (the payload's names, the patterns, most paths) are compared
    // here: among those characters upper-casing changes only a to z. Any other character goes
    // the platform's way (the dotless i upper-cases to I, for one). The plan and the component
    // sizes compare every payload name with every pattern, and the two conversions with their
    // allocations cost far more than the comparison itself.
    const auto ascii = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
    };
    if (ascii(a) && ascii(b)) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [&](char x, char y) { return upper(x) == upper(y); });
    }
    std::wstring ua = Widen(a), ub = Widen(b);
    if (ua.size() != ub.size()) return false;
    CharUpperBuffW(ua.data(), static_cast<DWORD>(ua.size()));
    CharUpperBuffW(ub.data(), static_cast<DWORD>(ub.size()));
    return ua == ub;
}

std::string GetCurrentFolder() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::string folder;
    if (needed != 0) {
        std::wstring wide(needed, L'\0');
        const DWORD got = GetCurrentDirectoryW(needed, wide.data());
        wide.resize(got < needed ? got : 0);
        folder = Narrow(wide);
    }
    AppendBackslash(folder);
    return folder;
}

void PushCurrentFolder() {
    std::string folder = GetCurrentFolder();
    const std::lock_guard<TLock> lock(SavedFoldersLock);
    SavedFolders.push_back(std::move(folder));
}

void PopCurrentFolder() {
    std::string folder;
    {
        const std::lock_guard<TLock> lock(SavedFoldersLock);
        if (SavedFolders.empty()) return;
        folder = std::move(SavedFolders.back());
        SavedFolders.pop_back();
    }
    SetCurrentDirectoryW(Widen(folder).c_str());
}

// Answers what switching the current folder to the path and reading it back would answer,
// without switching: the worker creates folders while the wizard's drive timer lists them, and
// a switched current folder would be seen by the other thread. SetCurrentDirectory stores the
// full path name of its argument once that names a directory, so the same full path name and
// the same directory test give the same results: false for relative paths and for any form the
// platform rewrites (".", "..", doubled or forward separators), true for a ready drive root.
bool FolderExists(const std::string& path) {
    std::string t = path;
    AppendBackslash(t);
    if (t.empty()) return false;
    std::string full = FullPathName(t);
    AppendBackslash(full);
    if (!EqualNoCase(full, t)) return false;
    const DWORD attributes = GetFileAttributesW(Widen(full).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ForceFolders(const std::string& path) {
    if (FolderExists(path)) return;
    std::string s = path;
    if (LastChar(s) == '\\') DeleteLastChar(s);
    const std::size_t cut = s.find_last_of("\\:");
    s = cut == std::string::npos ? std::string() : s.substr(0, cut + 1);
    if (s.size() < path.size()) ForceFolders(s);
    // The log is the record of what the setup made; a level that could not be made (no such
    // drive, no rights) or that was there in another spelling is not written down.
    if (CreateDirectoryW(Widen(path).c_str(), nullptr)) AddToInstallLog("Made Dir: " + path);
}

bool IsLink(unsigned long attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void LeaveLinkAlone(const std::string& path) {
    DiagnosticLine("Not deleted (a link, which the setup never makes): " + path);
}

// A junction or symbolic link is never entered: what it leads to is not ours, and the setup runs
// elevated in a folder the user can write. Nor is the link removed: Wine removes the folder it
// leads to in its place.
void DeleteFolderTree(const std::string& path) {
    std::string p = path;
    AppendBackslash(p);
    if (IsLink(GetFileAttributesW(Widen(path).c_str()))) {
        LeaveLinkAlone(path);
        return;
    }
    WIN32_FIND_DATAW entry;
    {
        win::UniqueFind find(FindFirstFileW(Widen(p + "*.*").c_str(), &entry));
        if (find) {
            do {
                const std::string name = Narrow(entry.cFileName);
                if (name == "." || name == "..") continue;
                if (IsLink(entry.dwFileAttributes))
                    LeaveLinkAlone(p + name);
                else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    DeleteFolderTree(p + name);
                else
                    DeleteFileW(Widen(p + name).c_str());
            } while (FindNextFileW(find.get(), &entry));
        }
    }
    RemoveDirectoryW(Widen(p).c_str());
}
