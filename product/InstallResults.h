// What makes an installation permanent once copying has started: the choices, the uninstall
// entry and "Install.log". The wizard's shutdown and the silent run both save through this one
// guard, so that neither can lose a step of it, nor skip it on a way out the other never takes.
#pragma once

#include <cstdint>

#include "product/WizardChoices.h"

class TInstallResults {
  public:
    // Made when copying starts. choices is read when the results are saved, so it may still
    // change (the wizard's last boxes); installedBytes is the uninstall entry's size.
    TInstallResults(TWizardChoices& choices, std::int64_t installedBytes);
    // Saves what Save has not saved yet: an error that ends the run early loses nothing. Never
    // throws.
    ~TInstallResults();
    TInstallResults(const TInstallResults&) = delete;
    TInstallResults& operator=(const TInstallResults&) = delete;

    // Once only, and only while InstallStarted holds: the choices and, outside portable mode,
    // "Install.log" and (when the main program is in the destination) the uninstall entry. The
    // caller makes sure that nothing writes to the install log meanwhile (the worker has ended).
    // True when every step succeeded (also when there was nothing to save); every failure is
    // told in the diagnostic log. A second call returns the first one's result.
    bool Save();

  private:
    TWizardChoices& Choices;
    std::int64_t InstalledBytes;
    bool Saved = false;
    bool Succeeded = true;
};
