#include "product/UpdateLog.h"

#include <windows.h>

#include "product/InstallStamp.h"
#include "product/UpdateLogMerge.h"
#include "util/DiagnosticLog.h"
#include "util/Errors.h"
#include "util/InstUtils.h"
#include "util/TextLines.h"

int CompareTextNoCase(const std::string& a, const std::string& b) {
    const int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a.data(),
                                 static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    return r == 0 ? a.compare(b) : r - CSTR_EQUAL;
}

namespace {

// nullopt when there is no file; EAbort when there is one that cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
    const DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    std::string text;
    if (!ReadTextFile(path, text)) {
        DiagnosticFailure("reading " + path, GetLastError());
        throw EAbort();
    }
    return SplitLines(text);
}

// Every installation shares the file: a rewrite that fails half-way must not take the earlier
// groups with it, so the old file is replaced only once the new one is on disk in full.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    if (!ReplaceFileContent(path, JoinLinesCrLf(lines))) {
        DiagnosticFailure("writing " + path, GetLastError());
        throw EAbort();
    }
}

} // namespace

void WriteUpdateLog(const TWizardChoices& choices, std::vector<std::string>& publicFiles,
                    const TShellFolderLookup& shellFolder) {
    if (publicFiles.empty()) return;
    SortLines(publicFiles, CompareTextNoCase);
    const std::string folder = GetDataFolder(choices.DestDir, SharedDataFolder, shellFolder);
    // No shared folder resolves: a bare name would land in whatever the current folder is.
    if (folder.empty()) return;
    const std::string path = folder + "Update.log";
    WriteLines(path, MergeUpdateLog(ReadLines(path), publicFiles, StampLine(choices.InstallStamp),
                                    CompareTextNoCase));
}
