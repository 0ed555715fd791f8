#include "wizard/InstallingPage.h"

#include <windows.h>

#include <commctrl.h>

#include "engine/AttachFiles.h"
#include "engine/InstallHandshake.h"
#include "engine/InstallThread.h"
#include "product/FolderLayout.h"
#include "product/InstallPlan.h"
#include "ui/ErrorReport.h"
#include "ui/FormHelpers.h"
#include "ui/MessageDialog.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "wizard/MainDlg.h"
#include "wizard/ResConst.h"

namespace {

// An error that ended the copying is reported as any error that escapes an event.
void ReportFailure(const std::exception_ptr& failure) {
    ui::RunHandler([&] { std::rethrow_exception(failure); });
}

// What the engine's side of the handshake does with the wizard's windows.
class TFormWizardSide : public TInstallWizardSide {
  public:
    explicit TFormWizardSide(TMainDlgForm& form) : Form(form) {}

    void ShowProgress(std::int32_t progress, std::uint8_t component) override {
        const auto& c = Form.Controls;
        SendMessageW(c.InstallingProgressBar, PBM_SETPOS, static_cast<WPARAM>(progress), 0);
        if (component >= ResConst::ComponentCount) return;
        const std::string caption = LabelText(ResConst::ComponentNames[component]);
        if (ui::GetText(c.InstallingLbl2) == caption) return;
        ui::PutText(c.InstallingLbl2, caption);
        ui::SizeToText(c.InstallingLbl2);
    }
    int ShowMessage(const std::string& text, std::uint8_t kind, std::uint16_t buttons) override {
        return MessageDlg(text, kind, buttons);
    }
    void CopyingEnded() override { Form.GoToPage(5, 6); }
    void CloseAsCancelled(const std::exception_ptr& failure) override {
        if (failure) ReportFailure(failure);
        Form.MayClose = true;
        Form.ModalResult = ModalResultCancel;
    }

  private:
    TMainDlgForm& Form;
};

} // namespace

TInstallingPage::TInstallingPage(TMainDlgForm& form) : Form(form) {}

TInstallingPage::~TInstallingPage() {
    JoinInstallWorker();
}

void TInstallingPage::StartCopying() {
    auto& choices = Form.Choices;
    FixPortableMode(choices.DestDir);
    const bool portable = IsPortable(choices.DestDir);
    PrepareInstallLog(portable ? std::string() : DestFilePath(choices.DestDir, "Install.log"));
    InstallStarted = true;
    Form.ReadChoicesFromControls();
    choices.SelectedComponents = SelectedComponentsFromCheckStates(choices.CheckStates);
    DiagnosticLine("Choices: " + DescribeChoices(choices) + (portable ? ", portable" : ""));
    Results.emplace(choices, ChosenComponentsBytes(Form.Files, choices.SelectedComponents));
    // A side file that failed is told in the diagnostic log; the wizard goes on regardless.
    BuildInstallPlan(choices, Form.Files);
    SendMessageW(Form.Controls.InstallingProgressBar, PBM_SETRANGE32, 0, Form.Files.TotalSize());
    InstallThreadStatus.State.store(Running);
    try {
        InstallThread = std::make_unique<TInstallThread>(Form.Files);
    } catch (...) {
        // Nothing is copied and nothing will be: the wizard closes instead of waiting on this
        // page for ever, and shutdown saves no choices, no uninstall entry and no log for an
        // installation that never began. The error goes on to be reported.
        InstallThreadStatus.State.store(Idle);
        InstallStarted = false;
        Form.MayClose = true;
        Form.ModalResult = ModalResultCancel;
        throw;
    }
}

void TInstallingPage::StatusTimer() {
    TFormWizardSide side(Form);
    StatusTimerStep(InstallThreadStatus, side);
}

bool TInstallingPage::CloseQuery(bool mayClose) {
    TFormWizardSide side(Form);
    return InstallCloseQuery(InstallThreadStatus, side, mayClose);
}

void TInstallingPage::JoinInstallWorker() {
    if (InstallThread) InstallThread->StopAndWait();
    InstallThread.reset();
}

void TInstallingPage::SaveResults() {
    // Neither the choices nor the log may be saved while the worker can still add to the log.
    JoinInstallWorker();
    if (Results) Results->Save();
}

std::int64_t ChosenComponentsBytes(const TAttachedFiles& files, std::uint8_t selected) {
    // Every chosen component in full, by the payload's own sizes and wherever its files went,
    // whatever this run's copying skipped or did twice.
    std::int64_t bytes = 0;
    for (int i = 0; i < ResConst::ComponentCount; ++i)
        if (selected & (1u << i)) bytes += files.EntriesSize(ResConst::ComponentPatterns[i]);
    return bytes;
}
