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

// Startup step 5 and shutdown step 3: the global AttachedFiles. The payload is held against its
// fingerprint on a helper thread while the wizard builds its windows, and inflates there once
// the shown wizard waits for input; the wizard's construction waits for the fingerprint before it
// reads the choices, so a damaged payload still stops the setup before anything is shown, and the
// pages after the welcome page wait for the inflate.
void OpenPayload() {
    // The inflate waits until the shown wizard waits for input (its first idle step releases
    // it): on a busy or small machine it would take a processor that building and showing the
    // window need, while the user then reads the welcome page for far longer than it takes.
    AttachedFiles = new TAttachedFiles(InBackgroundHeld);
}
void ClosePayload() {
    // Also deletes the setup's leftover temporary files.
    delete AttachedFiles;
    AttachedFiles = nullptr;
}

int RunStartedSetup() {
    // Startup steps 3 to 7; the wizard window carries the application's icon and title. The
    // payload was opened before the shell started.
    MainDlgForm = std::make_unique<TMainDlgForm>(*AttachedFiles);
    MainDlgForm->ShowModal();

    // Shutdown: whether anything is saved depends on InstallStarted alone, not on how the
    // wizard ended.
    if (InstallStarted) {
        MainDlgForm->ReadChoicesFromControls();
        MainDlgForm->InstallingPage.SaveResults();
    }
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
    // The payload's fingerprint is checked on its helper thread before the shell starts, so
    // that the two run side by side; the wizard's construction waits for the check before
    // anything is shown, and its pages after the welcome page for the inflate.
    // Nothing on that thread loads a library: a library loaded there while this thread starts
    // the shell and the window system can deadlock the two.
    std::optional<TShellLifetime> shell;
    try {
        OpenPayload();
        shell.emplace();
        return RunStartedSetup();
    } catch (const EPayloadDamaged& e) {
        // Found after the wizard showed, it takes the wizard away first: the message is all
        // the user sees.
        MainDlgForm.reset();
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

namespace {

// An exception that nothing handled, in a silent run: the system's crash dialog would hold the
// deployment until someone came to the machine. One line and exit code 5 instead.
LONG WINAPI EndSilentRunAfterCrash(EXCEPTION_POINTERS* info) {
    char text[] = "Unhandled exception 0x00000000; the setup ends";
    const unsigned long code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
    for (int i = 0; i < 8; ++i)
        text[22 + 7 - i] = "0123456789ABCDEF"[(code >> (4 * i)) & 0xF];
    EndProcessAfterFault(text, CrashExitCode);
}

// The log an administrator asked for; true when the run may go on without it.
bool OpenRequestedLog(const TSetupSwitches& switches) {
    if (switches.LogPath.empty()) return true;
    std::string problem;
    if (OpenDiagnosticLog(switches.LogPath, problem)) return true;
    // A deployment that asked for a log learns at once that it has none, before anything is
    // written; a person at the screen is told, and the wizard goes on.
    if (switches.Silent) return false;
    const std::string text = "The diagnostic log \"" + switches.LogPath +
                             "\" cannot be created: " + problem + ".\rSetup goes on without it.";
    ShowMessageBox(nullptr, text, ResConst::SetupTitle, MB_OK | MB_ICONWARNING);
    return true;
}

} // namespace

int RunSetup(const std::string& commandLine) {
    // Before anything touches a drive: a card reader or a drive without its disk answers "not
    // ready" to the drive box, the folder list, the disk space and the copy instead of showing
    // the system's "No disk" box, in both modes.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const TSetupSwitches switches = ParseSetupSwitches(commandLine);
    if (switches.Silent) SetUnhandledExceptionFilter(EndSilentRunAfterCrash);
    if (!OpenRequestedLog(switches)) return SilentSwitchesRefused;
    DiagnosticLine("Command line: " + commandLine);
    int code;
    if (!switches.Refusal.empty()) DiagnosticLine("Refused: " + switches.Refusal);
    if (switches.Silent) {
        if (!switches.Refusal.empty())
            code = SilentSwitchesRefused;
        else if (switches.Help)
            code = 0; // nobody to show the box to, and nothing asked to be installed
        else
            code = RunSilentSetup(switches, commandLine); // starts the shell beside the inflate
    } else if (switches.Help || !switches.Refusal.empty()) {
        const TShellLifetime shell;
        code = ShowSwitchesHelp(switches.Refusal);
    } else {
        code = RunInteractiveSetup();
    }
    const bool installed = switches.Silent && (!switches.Help || !switches.Refusal.empty());
    DiagnosticLine("Exit code " + std::to_string(code) +
                   (installed ? std::string(": ") + SilentExitCodeText(code) : std::string()));
    CloseDiagnosticLog();
    return code;
}
