#include "product/InstallResults.h"

#include <windows.h>

#include "product/Choices.h"
#include "product/FolderLayout.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"

TInstallResults::TInstallResults(TWizardChoices& choices, std::int64_t installedBytes)
    : Choices(choices), InstalledBytes(installedBytes) {}

TInstallResults::~TInstallResults() {
    if (Saved) return;
    try {
        Save();
    } catch (...) {
        // Nothing may leave a destructor; what was saved before the error stays saved.
        DiagnosticLine("Saving the choices and Install.log failed with an error");
    }
}

bool TInstallResults::Save() {
    if (Saved) return Succeeded;
    Saved = true;
    // Copying never began (the worker could not be started): nothing to make permanent.
    if (!InstallStarted) return Succeeded;
    // The program may be there from an earlier installation: the entry is right for that too.
    const bool mainProgram = FileExistsAt(DestFilePath(Choices.DestDir, "mrv.exe"));
    const bool choicesSaved = SaveChoices(Choices, InstalledBytes, mainProgram);
    const bool logSaved = IsPortable(Choices.DestDir) || SaveInstallLog();
    Succeeded = choicesSaved && logSaved;
    return Succeeded;
}
