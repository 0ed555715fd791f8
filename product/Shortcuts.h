// What ties the installed product into the desktop: the document-type registration (done by
// the main program itself, started with the chosen types), shortcuts in the Programs menu and
// on the desktop, and the launch at the end.
#pragma once

#include <optional>
#include <string>

#include "product/FolderLayout.h"
#include "product/WizardChoices.h"
#include "util/InstUtils.h"

inline constexpr const char* ShortcutFileName = "Sarvello Word Processor.lnk";
inline constexpr const char* ShortcutDescription =
    "Compact, fast-loading, but still powerful and efficient word processor.";

// Saves a shell link; its folder is created first. Records the link in the install log only
// when it was saved. False when the link could not be made, which the diagnostic log tells.
bool CreateShortcut(const std::string& path, const std::string& target,
                    const std::string& workingFolder, const std::string& description);

// Outside portable mode: Extensions rebuilt from the boxes, the association command started,
// and a shortcut in the Programs menu and on the desktop of the chosen scope; the other
// scope's one is deleted once the chosen one was saved. The constructor does all that and
// returns with the command possibly still running, so that its owner can do what needs no
// registration meanwhile; Finish (or, failing that, the destructor) waits until the command is
// ready for input or has ended (at most 30 s from its start), so nothing that must follow the
// registration (the launch, the exit code) can come before it.
class TDesktopIntegration {
  public:
    explicit TDesktopIntegration(TWizardChoices& choices,
                                 const TShellFolderLookup& shellFolder = SystemShellFolders());
    TDesktopIntegration(const TDesktopIntegration&) = delete;
    TDesktopIntegration& operator=(const TDesktopIntegration&) = delete;

    // Waits as above; false when the command could not be started or a shortcut not saved
    // (each told in the diagnostic log); the rest was done anyway.
    bool Finish();

  private:
    std::optional<TStartedProgram> Association;
    bool Done = true;
};

// The same in one call: returns once the command is ready or has ended.
bool AssociateAndCreateShortcuts(TWizardChoices& choices,
                                 const TShellFolderLookup& shellFolder = SystemShellFolders());

// Starts the installed main program when the launch box is ticked; portable mode included.
// False when it could not be started (told in the diagnostic log).
bool LaunchMainProgram(const TWizardChoices& choices);
