#include "app/Startup.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "app/SilentSetup.h"
#include "app/WindowsVersion.h"
#include "engine/AttachFiles.h"
#include "product/Choices.h"
#include "product/FolderLayout.h"
#include "ui/ErrorReport.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "wizard/MainDlg.h"
#include "wizard/ResConst.h"
#include "util/WideText.h"

namespace {

// Platform start-up and end: OLE and the shell-folder lookup live for the whole run, also on
// the refusal path (they create neither registry keys nor files).
struct TShellLifetime {
    TShellLifetime() { StartUpShell(); }
    ~TShellLifetime() { ShutDownShell(); }
    TShellLifetime(const TShellLifetime&) = delete;
    TShellLifetime& operator=(const TShellLifetime&) = delete;
};

// The wizard: one reference, released by shutdown before the payload archive.
std::unique_ptr<TMainDlgForm> MainDlgForm;

// Startup step 5 and shutdown step 3: the global AttachedFiles. The payload inflates on a
// helper thread while the wizard builds its windows; the wizard's construction joins it before
// it reads the choices, so a damaged payload still stops the setup before anything is shown.
void OpenPayload() {
    AttachedFiles = new TAttachedFiles(InBackground);
}
void ClosePayload() {
    // Also deletes the setup's leftover temporary files.
    delete AttachedFiles;
    AttachedFiles = nullptr;
}

void SaveResults(TMainDlgForm& form) {
    // Neither the choices nor the log may be saved while the worker can still add to the log.
    form.InstallingPage.JoinInstallWorker();
    form.ReadChoicesFromControls();
    SaveChoices(form.Choices, form.InstallingPage.InstalledBytes());
    if (!IsPortable(form.Choices.DestDir)) SaveInstallLog();
}

int RunStartedSetup() {
    // Startup steps 3 to 7; the wizard window carries the application's icon and title. The
    // payload was opened before the shell started.
    MainDlgForm = std::make_unique<TMainDlgForm>(*AttachedFiles);
    MainDlgForm->ShowModal();

    // Shutdown: whether anything is saved depends on InstallStarted alone, not on how the
    // wizard ended.
    if (InstallStarted) SaveResults(*MainDlgForm);
    MainDlgForm.reset();
    ClosePayload();
    return 0;
}

} // namespace


namespace {

int RunInteractiveSetup() {
    if (!IsWindows2000OrLater()) {
        const TShellLifetime shell;
        ShowMessageBox(nullptr, "This program requires Windows 2000 or later.", nullptr,
                    MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The payload begins to inflate on its helper thread before the shell starts, so that the
    // two run side by side; the wizard's construction waits for it before anything is shown.
    // Nothing on that thread loads a library: a library loaded there while this thread starts
    // the shell and the window system can deadlock the two.
    std::optional<TShellLifetime> shell;
    try {
        OpenPayload();
        shell.emplace();
        return RunStartedSetup();
    } catch (const EPayloadDamaged& e) {
        ShowMessageBox(nullptr, e.what(), ResConst::SetupTitle, MB_OK | MB_ICONERROR);
    } catch (const std::exception& e) {
        ui::ShowErrorReport(e);
    } catch (...) {
        ui::ShowUnknownErrorReport();
    }
    // Whatever escaped, the wizard (and with it a worker that reads the payload) goes before
    // the archive.
    MainDlgForm.reset();
    ClosePayload();
    return 1;
}

} // namespace

int RunSetup() {
    const TSetupSwitches switches = ParseSetupSwitches(CommandLineText());
    if (!switches.LogPath.empty()) OpenDiagnosticLog(switches.LogPath);
    DiagnosticLine(std::string("Command line: ") + CommandLineText());
    int code;
    if (switches.Silent && !switches.Help) {
        // Starts the shell itself, beside the payload's inflate.
        code = RunSilentSetup(switches);
    } else if (switches.Help) {
        const TShellLifetime shell;
        code = ShowSwitchesHelp();
    } else {
        code = RunInteractiveSetup();
    }
    DiagnosticLine("Exit code " + std::to_string(code) +
                   (switches.Silent && !switches.Help ? std::string(": ") + SilentExitCodeText(code)
                                                      : std::string()));
    CloseDiagnosticLog();
    return code;
}
