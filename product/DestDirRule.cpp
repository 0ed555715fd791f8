#include "product/DestDirRule.h"

#include "util/InstUtils.h"

#include <windows.h>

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

std::string TidyDestDir(const std::string& text, char drive, const std::string& programFiles) {
    std::string s = text;
    while (!s.empty() && s.front() == ' ')
        DeleteFirstChar(s);
    while (!s.empty() && s.back() == ' ')
        DeleteLastChar(s);
    if (DrivePart(s).empty()) {
        // A relative text would land in the setup's current folder.
        s = std::string{drive, ':'};
    } else if (s.size() > 2 && s[1] == ':' && s[2] != '\\' && s[2] != '/') {
        // "C:Apps" means Apps in the current folder of drive C: made absolute from the root.
        s.insert(2, 1, '\\');
    }
    if (LastChar(s) == '\\') DeleteLastChar(s);
    const std::size_t nameStart = s.find_last_of("\\:");
    const bool noName = nameStart == std::string::npos ? s.empty() : nameStart + 1 == s.size();
    if (noName || EqualNoCase(s, programFiles)) s = JoinPath(s, "Sarvello");
    return s;
}
