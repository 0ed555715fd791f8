#include "product/DestDirRule.h"

#include "util/InstUtils.h"

#include <windows.h>

std::string ProgramFilesDrive(const TShellFolderLookup& shellFolder) {
    const std::string programFiles = shellFolder(CsidlProgramFiles);
    char letter = 'c';
    if (programFiles.size() >= 2 && programFiles[1] == ':' && IsCharAlphaA(programFiles[0]))
        letter = static_cast<char>(programFiles[0] | 0x20); // drive letters are ASCII
    return std::string(1, letter) + ":";
}

std::string TidyDestDir(const std::string& text, const std::string& drive,
                        const TShellFolderLookup& shellFolder) {
    std::string s = text;
    while (!s.empty() && s.front() == ' ')
        DeleteFirstChar(s);
    while (!s.empty() && s.back() == ' ')
        DeleteLastChar(s);
    if (DrivePart(s).empty()) s = drive;
    if (LastChar(s) == '\\') DeleteLastChar(s);
    const std::size_t nameStart = s.find_last_of("\\:");
    const bool noName = nameStart == std::string::npos ? s.empty() : nameStart + 1 == s.size();
    const std::string programFiles = shellFolder(CsidlProgramFiles);
    if (noName || (!programFiles.empty() && EqualNoCase(s, programFiles)))
        s = JoinPath(s, "Sarvello");
    return s;
}
