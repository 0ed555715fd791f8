#include "product/Shortcuts.h"

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include "product/Associations.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/Ole.h"
#include "util/ScopedWin.h"
#include "util/WideText.h"

namespace {

struct TShortcutPlace {
    int AllUsers;
    int CurrentUser;
};
// Programs menu first, then the desktop.
constexpr TShortcutPlace ShortcutPlaces[] = {
    {CsidlCommonPrograms, CsidlPrograms},
    {CsidlCommonDesktopDirectory, CsidlDesktopDirectory},
};

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A shell object's failure as the Windows error inside it where there is one.
void TellShortcutFailure(const std::string& step, const std::string& path, HRESULT hr) {
    if (HRESULT_FACILITY(hr) == FACILITY_WIN32) {
        DiagnosticFailure(step + " " + path, HRESULT_CODE(hr));
        return;
    }
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        hex += Digits[(static_cast<unsigned long>(hr) >> shift) & 0xF];
    DiagnosticLine("Failed: " + step + " " + path + ": HRESULT " + hex);
}

} // namespace

bool CreateShortcut(const std::string& path, const std::string& target,
                    const std::string& workingFolder, const std::string& description) {
    win::ComPtr<IShellLinkW> link;
    if (const HRESULT hr = CreateComObject(CLSID_ShellLink, IID_IShellLinkW, link.put_void());
        FAILED(hr)) {
        TellShortcutFailure("creating the shell link object for", path, hr);
        return false;
    }
    link->SetPath(Widen(target).c_str());
    link->SetWorkingDirectory(Widen(workingFolder).c_str());
    link->SetDescription(Widen(description).c_str());
    win::ComPtr<IPersistFile> file;
    if (const HRESULT hr = link->QueryInterface(IID_IPersistFile, file.put_void()); FAILED(hr)) {
        TellShortcutFailure("saving shortcut", path, hr);
        return false;
    }
    const std::string folder = FolderPart(path);
    if (!folder.empty()) ForceFolders(folder);
    const std::wstring widePath = Widen(path);
    if (widePath.empty()) {
        DiagnosticFailure("saving shortcut " + path, ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    if (const HRESULT hr = file->Save(widePath.c_str(), TRUE); FAILED(hr)) {
        TellShortcutFailure("saving shortcut", path, hr);
        return false;
    }
    // The log lists what exists: a link that could not be saved is not recorded.
    AddToInstallLog("File Copy: " + path);
    return true;
}

TDesktopIntegration::TDesktopIntegration(TWizardChoices& choices,
                                         const TShellFolderLookup& shellFolder) {
    if (IsPortable(choices.DestDir)) return;
    choices.Extensions = ExtensionsFromAssocChecks(choices.AssocChecked);
    // The shortcuts are made while the main program registers the document types.
    Association.emplace(AssociationCommandLine(choices.DestDir, choices.AssocChecked),
                        "starting the association command");
    Done = Association->Started();

    const std::string target = DestFilePath(choices.DestDir, "mrv.exe");
    for (const TShortcutPlace& place : ShortcutPlaces) {
        std::string chosen = shellFolder(choices.InstallToAll ? place.AllUsers : place.CurrentUser);
        const std::string other =
            shellFolder(choices.InstallToAll ? place.CurrentUser : place.AllUsers);
        if (chosen.empty()) chosen = other;
        // Neither scope resolves: a bare file name would land in the current folder.
        if (chosen.empty()) {
            DiagnosticFailure(std::string("saving shortcut ") + ShortcutFileName +
                                  ": the shell names no folder for it",
                              ERROR_PATH_NOT_FOUND);
            Done = false;
            continue;
        }
        const std::string link = JoinPath(chosen, ShortcutFileName);
        // A link of the same name in the other scope would show the product twice; but it goes
        // only once its replacement exists (a standard user cannot write the all-users folders
        // and would be left with none), and never when it is the link just saved.
        if (!CreateShortcut(link, target, choices.DestDir, ShortcutDescription)) {
            Done = false;
            continue;
        }
        if (other.empty()) continue;
        const std::string otherLink = JoinPath(other, ShortcutFileName);
        if (!EqualNoCase(otherLink, link)) DeleteFileText(otherLink);
    }
}

bool TDesktopIntegration::Finish() {
    Association.reset();
    return Done;
}

bool AssociateAndCreateShortcuts(TWizardChoices& choices, const TShellFolderLookup& shellFolder) {
    TDesktopIntegration integration(choices, shellFolder);
    return integration.Finish();
}

bool LaunchMainProgram(const TWizardChoices& choices) {
    return !choices.Launch ||
           StartProgram(LaunchCommandLine(choices.DestDir), "starting the main program");
}
