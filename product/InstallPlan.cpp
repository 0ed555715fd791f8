#include "product/InstallPlan.h"

#include <windows.h>

#include "product/InstallStamp.h"
#include "util/DateTime.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"

double LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    CalendarTime t;
    t.Year = st.wYear;
    t.Month = st.wMonth;
    t.Day = st.wDay;
    t.Hour = st.wHour;
    t.Minute = st.wMinute;
    t.Second = st.wSecond;
    t.Millisecond = st.wMilliseconds;
    return EncodeDateTime(t);
}

namespace {

enum : std::uint8_t { PolicyIfMissing = 0, PolicyIfDateDiffers = 1 };

bool Chosen(const TWizardChoices& c, unsigned bit) {
    return (c.SelectedComponents & bit) != 0;
}

// Queues into a data folder; a folder that could not be resolved takes nothing, since an empty
// target would put the files wherever the current folder happens to be.
void QueueInto(TAttachedFiles& files, const std::string& pattern, const std::string& folder,
               std::uint8_t queue, std::uint8_t policy) {
    if (!folder.empty()) files.QueueFiles(pattern, folder, queue, policy);
}

void QueueSpellChecker(TAttachedFiles& files, const std::string& destDir,
                       const TShellFolderLookup& shellFolder) {
    // Asked once for all its files: each question goes to the shell and to the disk for every
    // level of the folder, and the answer does not change between them.
    const std::string spell = GetDataFolder(destDir, SpellcheckFolder, shellFolder);
    QueueInto(files, "English (American).dvk", spell, 1, PolicyIfMissing);
    QueueInto(files, "English (American).cache", spell, 1, PolicyIfMissing);
    QueueInto(files, "English (British).dvk", spell, 1, PolicyIfMissing);
    // The payload carries one cache; the British dictionary uses a copy of the American one.
    if (!spell.empty()) {
        TargetIsFullPath = true;
        files.QueueFiles("English (American).cache", spell + "English (British).cache", 1,
                         PolicyIfMissing);
        TargetIsFullPath = false;
    }
    QueueInto(files, "english.zlx", spell, 1, PolicyIfDateDiffers);
    QueueInto(files, "us.zlx", spell, 1, PolicyIfDateDiffers);
    QueueInto(files, "uk.zlx", spell, 1, PolicyIfDateDiffers);
    QueueInto(files, "userdicen.tlx", spell, 1, PolicyIfMissing);
}

} // namespace

bool BuildInstallPlan(TWizardChoices& choices, TAttachedFiles& files,
                      const TShellFolderLookup& shellFolder, const std::function<double()>& now) {
    bool sideFilesWritten = true;
    const auto write = [&](const std::string& path, const std::string& text) {
        if (WriteTextFile(path, text)) return;
        DiagnosticFailure("writing " + path, GetLastError());
        sideFilesWritten = false;
    };
    const std::string& dest = choices.DestDir;
    for (std::uint8_t q = 0; q < QueueCount; ++q)
        files.ClearQueue(q);
    files.ForceOverwrite = !IsPortable(dest);

    files.QueueFiles("mrv.exe", dest, 0, PolicyIfDateDiffers);
    files.QueueFiles("License.txt", dest, 0, PolicyIfDateDiffers);
    // Left by older versions; they would shadow the new program and its help.
    DeleteFileText(DestFilePath(dest, "Sarvello.chm"));
    DeleteFileText(DestFilePath(dest, "Sarvello.exe"));

    // Made only when a chosen component needs it, then asked no more.
    std::string publicText;
    bool publicAsked = false;
    const auto publicFolder = [&]() -> const std::string& {
        if (!publicAsked) publicText = GetDataFolder(dest, PublicDataFolder, shellFolder);
        publicAsked = true;
        return publicText;
    };

    if (Chosen(choices, 0x02)) {
        // Dictionaries are shared data, not part of what this destination owns.
        SuspendInstallLog();
        QueueSpellChecker(files, dest, shellFolder);
        ResumeInstallLog();
    }
    if (Chosen(choices, 0x04)) files.QueueFiles("Hyphenation.dat", dest, 2, PolicyIfDateDiffers);

    SuspendInstallLog();
    if (Chosen(choices, 0x08)) QueueInto(files, "Templates\\", publicFolder(), 3, PolicyIfMissing);
    if (Chosen(choices, 0x10) || choices.LastRunVersion < FirstVersionWithClipLibrary)
        QueueInto(files, "Clip Library\\", publicFolder(), 4, PolicyIfMissing);
    ResumeInstallLog();

    if (Chosen(choices, 0x20)) {
        QueueInto(files, "Basic.wmq", publicFolder(), 5, PolicyIfDateDiffers);
        const std::string shared = GetDataFolder(dest, SharedDataFolder, shellFolder);
        if (!shared.empty()) {
            const std::string ini = shared + "Sarvello.ini";
            // A portable drive keeps the sound settings its user may have changed.
            if (!FileExistsAt(ini) || !IsPortable(dest)) write(ini, SoundSettingsText);
        }
    }

    if (!IsPortable(dest)) {
        choices.InstallStamp = now();
        const std::string hidden = GetDataFolder(dest, HiddenDataFolder, shellFolder);
        if (!hidden.empty()) write(hidden + "install_stamp", InstallStampBytes(choices.InstallStamp));
    }
    return sideFilesWritten;
}
