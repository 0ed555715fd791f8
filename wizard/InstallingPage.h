// Page 5, "Installing": the start of copying, the status timer that relays the worker's
// progress and questions, and the close query while a worker may run. Owns the worker.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "product/InstallResults.h"

class TMainDlgForm;
class TInstallThread;
class TAttachedFiles;

// The bytes an installation of the chosen components (bit i: component i) puts on disk, for the
// uninstall entry; the silent run saves the same.
std::int64_t ChosenComponentsBytes(const TAttachedFiles& files, std::uint8_t selected);

class TInstallingPage {
  public:
    explicit TInstallingPage(TMainDlgForm& form);
    // Waits for a worker that still runs: neither the payload nor the install log may go away
    // under it.
    ~TInstallingPage();
    TInstallingPage(const TInstallingPage&) = delete;
    TInstallingPage& operator=(const TInstallingPage&) = delete;

    // The page has been shown: prepares the install log, builds the plan from the chosen
    // components and starts the worker.
    void StartCopying();
    // One tick of timer 1, on every page.
    void StatusTimer();
    // The close query: asks the close question unless mayClose, holding a copying worker
    // meanwhile; returns CanClose.
    bool CloseQuery(bool mayClose);
    // Returns once no worker runs any more (at once when copying never started); the worker
    // finishes the file it is writing.
    void JoinInstallWorker();
    // Shutdown: once the worker has ended, the choices (as Form.Choices holds them now), the
    // uninstall entry and "Install.log" when copying started. Whatever ends the wizard without
    // this, the page's end saves them all the same.
    void SaveResults();

  private:
    TMainDlgForm& Form;
    // Before the worker: members go in reverse order, and the worker must be gone before the
    // results are saved (the destructor joins it first in any case).
    std::optional<TInstallResults> Results;
    std::unique_ptr<TInstallThread> InstallThread;
};
