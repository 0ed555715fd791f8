#include "product/DestDirRule.h"

#include "util/InstUtils.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

bool IsDriveLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char LowerLetter(char c) {
    return static_cast<char>(c | 0x20); // drive letters are ASCII
}

} // namespace

char ProgramFilesDrive(const std::string& programFiles) {
    if (programFiles.size() >= 2 && programFiles[1] == ':' && IsDriveLetter(programFiles[0]))
        return LowerLetter(programFiles[0]);
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length >= 2 && length < MAX_PATH && windows[1] == L':' && windows[0] < 0x80 &&
        IsDriveLetter(static_cast<char>(windows[0])))
        return LowerLetter(static_cast<char>(windows[0]));
    return 'c';
}

namespace {

// The text split into its root ("C:" or "\\\\server\\share", as typed) and its folder names with
// "." and ".." resolved; false when it has no such root. Works on the bytes: a separator is
// never the second byte of a character in UTF-8.
bool SplitDestDir(const std::string& text, std::string& root, std::vector<std::string>& names) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\\', at)) != std::string::npos; at = end + 1)
        parts.push_back(text.substr(at, end - at));
    parts.push_back(text.substr(at));
    std::size_t first;
    if (text.size() >= 2 && text[1] == ':' && IsDriveLetter(text[0])) {
        root = text.substr(0, 2);
        // "C:Apps" means Apps below the root of C:, never the drive's current folder.
        parts[0].erase(0, 2);
        first = 0;
    } else if (parts.size() >= 4 && parts[0].empty() && parts[1].empty()) {
        // \\server\share: both named, and neither a device prefix ("\\.\", "\\?\") nor a
        // step up or in place.
        for (const std::size_t i : {2u, 3u})
            if (parts[i].empty() || parts[i] == "." || parts[i] == ".." || parts[i] == "?")
                return false;
        root = "\\\\" + parts[2] + "\\" + parts[3];
        first = 4;
    } else {
        return false;
    }
    names.clear();
    for (std::size_t i = first; i < parts.size(); ++i) {
        std::string name = parts[i];
        if (name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        // Windows drops dots and blanks at a name's end: "Apps." and "Apps " are Apps.
        while (!name.empty() && (name.back() == '.' || name.back() == ' '))
            name.pop_back();
        if (!name.empty()) names.push_back(std::move(name));
    }
    return true;
}

std::string Joined(const std::string& root, const std::vector<std::string>& names) {
    std::string path = root;
    for (const std::string& name : names)
        path += "\\" + name;
    return path;
}

} // namespace

bool HasDestDirRoot(const std::string& folder) {
    std::string root;
    std::vector<std::string> names;
    std::string s = folder;
    std::replace(s.begin(), s.end(), '/', '\\');
    return SplitDestDir(s, root, names);
}

std::string TidyDestDir(const std::string& text, char drive, const std::string& programFiles) {
    std::string s = text;
    while (!s.empty() && s.front() == ' ')
        DeleteFirstChar(s);
    while (!s.empty() && s.back() == ' ')
        DeleteLastChar(s);
    std::replace(s.begin(), s.end(), '/', '\\');
    std::string root;
    std::vector<std::string> names;
    // A text without a drive or share would land in the setup's current folder: whatever was
    // typed gives way to the drive shown.
    if (!SplitDestDir(s, root, names)) {
        root = std::string{drive, ':'};
        names.clear();
    }
    std::string tidied = Joined(root, names);
    // Never a drive or share root, nor Program Files itself (however it was written).
    std::string pfRoot;
    std::vector<std::string> pfNames;
    std::string pf = programFiles;
    std::replace(pf.begin(), pf.end(), '/', '\\');
    const bool isProgramFiles = !pf.empty() && SplitDestDir(pf, pfRoot, pfNames) &&
                                EqualNoCase(tidied, Joined(pfRoot, pfNames));
    if (names.empty() || isProgramFiles) tidied += "\\Sarvello";
    return tidied;
}
