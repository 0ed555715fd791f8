#include "app/SilentSetup.h"

#include <windows.h>

#include <array>
#include <exception>
#include <memory>

#include "app/WindowsVersion.h"
#include "engine/AttachFiles.h"
#include "engine/InstallHandshake.h"
#include "engine/InstallThread.h"
#include "product/Choices.h"
#include "product/DestDirRule.h"
#include "product/FolderLayout.h"
#include "product/InstallPlan.h"
#include "product/InstallResults.h"
#include "product/RunningInstance.h"
#include "product/Shortcuts.h"
#include "product/UpdateLog.h"
#include "ui/MessageDialog.h"
#include "util/DiagnosticLog.h"
#include "util/Errors.h"
#include "util/Ole.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "wizard/InstallingPage.h"
#include "wizard/ResConst.h"
#include "util/WideText.h"

namespace {

// A file that cannot be written is often only held for a moment (a virus scanner, an indexer):
// it is tried again this often, this far apart, before the installation is abandoned.
constexpr int SilentRetries = 5;
constexpr DWORD SilentRetryDelayMs = 600;
// How often the worker's questions are looked for while it copies.
constexpr DWORD SilentPollMs = 20;

// The wizard's side of the handshake with nobody at the screen: no progress shown, every
// question answered by the retry rule.
class TSilentSide : public TInstallWizardSide {
  public:
    void ShowProgress(std::int32_t, std::uint8_t) override {}
    int ShowMessage(const std::string& text, std::uint8_t, std::uint16_t buttons) override {
        if (text != LastText) {
            LastText = text;
            Retries = 0;
        }
        if (!(buttons & mbRetry) || Retries >= SilentRetries) {
            GaveUp = true;
            return mrAbort;
        }
        ++Retries;
        Sleep(SilentRetryDelayMs);
        return mrRetry;
    }
    void CopyingEnded() override { Ended = true; }
    void CloseAsCancelled(const std::exception_ptr& failure) override {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            DiagnosticLine(std::string("Copying failed: ") + e.what());
        } catch (...) {
            DiagnosticLine("Copying failed with an error of an unknown kind");
        }
    }

    bool Ended = false, GaveUp = false;

  private:
    std::string LastText;
    int Retries = 0;
};

// Copies the queued files on the worker and answers its questions until it has ended.
// Returns the exit code of copying.
int CopyQueuedFiles(TAttachedFiles& files) {
    TSilentSide side;
    InstallThreadStatus.State.store(Running);
    std::unique_ptr<TInstallThread> worker;
    try {
        worker = std::make_unique<TInstallThread>(files);
    } catch (...) {
        // Nothing was copied: nothing is saved either, as in the wizard.
        InstallThreadStatus.State.store(Idle);
        InstallStarted = false;
        throw;
    }
    while (!worker->WaitFor(SilentPollMs))
        StatusTimerStep(InstallThreadStatus, side);
    worker.reset();
    // The worker's last state: Stopped (finished) or Failed.
    StatusTimerStep(InstallThreadStatus, side);
    if (side.Ended) return SilentInstalled;
    return side.GaveUp ? SilentFileNotWritten : SilentOtherFailure;
}

// The shell's start and end for this run: OLE and the shell-folder lookup.
struct TSilentShell {
    TSilentShell() {
        StartUpShell();
        StartOle();
    }
    ~TSilentShell() { ShutDownShell(); }
    TSilentShell(const TSilentShell&) = delete;
    TSilentShell& operator=(const TSilentShell&) = delete;
};

int InstallSilently(const TSetupSwitches& switches, const std::string& commandLine,
                    TAttachedFiles& files) {
    // Before anything is written: the running program's files must not be replaced under it.
    if (IsMainProgramRunning()) return SilentMainProgramRunning;
    files.WaitLoaded();

    TWizardChoices choices;
    LoadChoices(choices, commandLine);
    ApplySetupSwitches(choices, switches);
    // The destination as page 2 would take it over, the Program Files drive standing in for the
    // drive box.
    const std::string programFiles = GetShellFolder(CsidlProgramFiles);
    choices.DestDir = TidyDestDir(choices.DestDir, ProgramFilesDrive(programFiles), programFiles);
    // Decided once, as when the wizard starts copying: the destination no longer changes.
    FixPortableMode(choices.DestDir);
    const bool portable = IsPortable(choices.DestDir);
    DiagnosticLine("Choices: " + DescribeChoices(choices) + (portable ? ", portable" : ""));

    std::array<std::int32_t, ComponentRowCount> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = files.ComponentSize(ResConst::ComponentPatterns[i], choices.DestDir);
    const std::int32_t required = RequiredSpace(sizes, choices.CheckStates);
    std::int64_t available = 0;
    if (AvailableDiskSpace(choices.DestDir, available)) {
        DiagnosticLine("Disk space: " + std::to_string(required) + " bytes required, " +
                       std::to_string(available) + " available");
        if (available < required) return SilentNotEnoughSpace;
    } else {
        // As on the components page: nothing tells, and each file will say for itself.
        DiagnosticLine("Disk space: " + std::to_string(required) +
                       " bytes required, available unknown");
    }

    PrepareInstallLog(portable ? std::string() : DestFilePath(choices.DestDir, "Install.log"));
    InstallStarted = true;
    choices.SelectedComponents = SelectedComponentsFromCheckStates(choices.CheckStates);
    // From here on, whatever happens, the choices and "Install.log" are saved, and the uninstall
    // entry once the main program is in place.
    TInstallResults results(choices, ChosenComponentsBytes(files, choices.SelectedComponents));
    // Each step that fails is told in the diagnostic log; an installation whose files all
    // arrived but whose integration did not is no success.
    bool integrated = BuildInstallPlan(choices, files);
    int code = CopyQueuedFiles(files);

    if (code == SilentInstalled) {
        TDesktopIntegration desktop(choices);
        // What needs no registration is written while the main program registers the document
        // types; the launch and the exit code wait for it.
        bool updateLogWritten = true;
        try {
            if (!portable) WriteUpdateLog(choices, files.PublicFiles);
        } catch (const EAbort&) {
            // As the finish step: an "Update.log" that cannot be written (told where it failed)
            // ends it before the launch.
            updateLogWritten = false;
        }
        integrated = results.Save() && updateLogWritten && integrated;
        integrated = desktop.Finish() && integrated;
        // The launch is no part of the integration: a program that does not start is told,
        // and what is installed stays installed.
        if (updateLogWritten) LaunchMainProgram(choices);
    }
    // Saved above when the files all arrived (a second call only returns the first one's result);
    // saved here on every other way.
    integrated = results.Save() && integrated;
    if (code == SilentInstalled && !integrated) code = SilentIntegrationFailed;
    return code;
}

} // namespace

int ShowSwitchesHelp(const std::string& problem) {
    if (!problem.empty()) {
        const std::string text = problem + ".\r\r" + SetupSwitchesHelp;
        ShowMessageBox(nullptr, text, ResConst::SetupTitle, MB_OK | MB_ICONWARNING);
        return 0;
    }
    ShowMessageBox(nullptr, SetupSwitchesHelp, ResConst::SetupTitle, MB_OK | MB_ICONINFORMATION);
    return 0;
}

int RunSilentSetup(const TSetupSwitches& switches, const std::string& commandLine) {
    if (!IsWindows2000OrLater()) return SilentWindowsTooOld;
    std::unique_ptr<TAttachedFiles> files;
    int code = SilentOtherFailure;
    try {
        // The payload is inflated on its helper thread while this one starts OLE and the shell
        // and looks for the running program; the archive's end waits for that thread on every
        // way out.
        files = std::make_unique<TAttachedFiles>(InBackground);
        AttachedFiles = files.get();
        TSilentShell shell;
        code = InstallSilently(switches, commandLine, *files);
    } catch (const EPayloadDamaged& e) {
        DiagnosticLine(e.what());
        code = SilentPayloadDamaged;
    } catch (const std::exception& e) {
        DiagnosticLine(std::string("Failure: ") + e.what());
        code = SilentOtherFailure;
    } catch (...) {
        DiagnosticLine("Failure of an unknown kind");
        code = SilentOtherFailure;
    }
    AttachedFiles = nullptr;
    files.reset(); // also removes the setup's temporary files
    return code;
}
