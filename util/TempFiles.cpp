// Temporary files of the setup: named in the user's temporary folder, removed at program end.
#include "util/InstUtils.h"
#include "util/ScopedWin.h"
#include "util/WideText.h"

#include <windows.h>


namespace {

// The window title of the setup; its letters name the temporary files.
constexpr const char SetupTitleText[] = "Sarvello Word Processor - Setup";

constexpr int CsidlPersonal = 5; // the documents folder, when the temporary folder is missing

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool NameTakenByFile(const std::string& name) {
    WIN32_FIND_DATAW entry;
    win::UniqueFind find(FindFirstFileW(Widen(name).c_str(), &entry));
    // Only a file takes a name; a folder of the same name is not counted.
    return find && !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::string GetTempFolder() {
    std::string folder;
    const DWORD needed = GetTempPathW(0, nullptr);
    if (needed != 0) {
        std::wstring wide(needed, L'\0');
        const DWORD got = GetTempPathW(needed, wide.data());
        wide.resize(got < needed ? got : 0);
        folder = Narrow(wide.c_str()); // the text ends at its first zero
    }
    if (!FolderExists(folder)) folder = GetShellFolder(CsidlPersonal);
    AppendBackslash(folder);
    return folder;
}

std::string TempFilePrefix() {
    std::string prefix = "~";
    for (const char* c = SetupTitleText; *c; ++c)
        if (IsAsciiLetter(*c)) prefix += *c;
    return prefix;
}

std::string TempFileName(unsigned long n) {
    return GetTempFolder() + TempFilePrefix() + std::to_string(n) + ".tmp";
}

std::string NewTempFileName() {
    for (unsigned long n = 0;; ++n) {
        const std::string name = TempFileName(n);
        if (!NameTakenByFile(name)) return name;
    }
}

void DeleteTempFiles() {
    const std::string folder = GetTempFolder();
    const std::string prefix = TempFilePrefix();
    WIN32_FIND_DATAW entry;
    win::UniqueFind find(FindFirstFileW(Widen(folder + "*.*").c_str(), &entry));
    if (!find) return;
    do {
        const std::string name = Narrow(entry.cFileName);
        if (name.compare(0, prefix.size(), prefix) != 0) continue; // case matters here
        if (IsLink(entry.dwFileAttributes))
            LeaveLinkAlone(folder + name);
        else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            DeleteFolderTree(folder + name);
        else
            DeleteFileW(Widen(folder + name).c_str());
    } while (FindNextFileW(find.get(), &entry));
}
