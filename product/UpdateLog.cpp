#include "product/UpdateLog.h"

#include <windows.h>

#include "product/InstallStamp.h"
#include "product/UpdateLogMerge.h"
#include "util/DiagnosticLog.h"
#include "util/Errors.h"
#include "util/InstUtils.h"
#include "util/TextLines.h"
#include "util/WideText.h"

int CompareTextNoCase(const std::string& a, const std::string& b) {
    const std::wstring x = Widen(a), y = Widen(b);
    const int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, x.data(),
                                 static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()));
    return r == 0 ? a.compare(b) : r - CSTR_EQUAL;
}

namespace {

// nullopt when there is no file; EAbort when there is one that cannot be read.
// The file is in the system's ANSI code page, which the installed program reads.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    const DWORD attrs = GetFileAttributesW(Widen(path).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    std::string text;
    if (!ReadTextFile(path, text)) {
        DiagnosticFailure("reading " + path, GetLastError());
        throw EAbort();
    }
    return SplitLines(Utf8FromAnsi(text));
}

// Every installation shares the file: a rewrite that fails half-way must not take the earlier
// groups with it, so the old file is replaced only once the new one is on disk in full.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    if (!ReplaceFileContent(path, AnsiFromUtf8(JoinLinesCrLf(lines)))) {
        DiagnosticFailure("writing " + path, GetLastError());
        throw EAbort();
    }
}

// A public line is a path, followed by a tab and "!" for a file copied only when missing. It is
// compared with the earlier lines in the form the file will hold, or a reinstall would list the
// file twice.
std::string StoredPublicLine(const std::string& line) {
    if (AnsiHolds(line)) return line;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return AnsiPathForm(line);
    return AnsiPathForm(line.substr(0, tab)) + line.substr(tab);
}

} // namespace

void WriteUpdateLog(const TWizardChoices& choices, std::vector<std::string>& publicFiles,
                    const TShellFolderLookup& shellFolder) {
    if (publicFiles.empty()) return;
    for (std::string& line : publicFiles)
        line = StoredPublicLine(line);
    SortLines(publicFiles, CompareTextNoCase);
    const std::string folder = GetDataFolder(choices.DestDir, SharedDataFolder, shellFolder);
    // No shared folder resolves: a bare name would land in whatever the current folder is.
    if (folder.empty()) return;
    const std::string path = folder + "Update.log";
    WriteLines(path, MergeUpdateLog(ReadLines(path), publicFiles, StampLine(choices.InstallStamp),
                                    CompareTextNoCase));
}
