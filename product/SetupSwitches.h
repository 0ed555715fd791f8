// The switches an administrator gives the setup for an unattended installation, and the exit
// codes such a run ends with. Without /S only /? and /LOG= mean anything; every other argument is
// ignored as before (the first argument "-d<folder>" keeps naming the destination in both modes).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "product/WizardChoices.h"

// Exit codes of a silent run. An interactive run keeps its own: 0 on every orderly path, 1 when an
// error escaped. Codes 3 and 5 end a process that met a fault of its own (util/DiagnosticLog.h).
enum : int {

    SilentInstalled = 0,
    SilentSwitchesRefused = 10,
    SilentWindowsTooOld = 11,
    SilentPayloadDamaged = 12,
    SilentMainProgramRunning = 13,
    SilentNotEnoughSpace = 14,
    SilentFileNotWritten = 15, // a file stayed unwritable after the retries: installation aborted
    SilentOtherFailure = 16,
    // Every file installed, but a registry value, the uninstall entry, a shortcut, the association
    // command, "Install.log", "Update.log", "Sarvello.ini" or "install_stamp" failed.
    SilentIntegrationFailed = 17,
};

struct TSetupSwitches {
    bool Silent = false; // /S
    bool Help = false;   // /?
    // /D=<path>: the rest of the command line.
    std::optional<std::string> DestDir;
    // /COMPONENTS=1,3,5: bit i for component i; bit 0 (the main program) always set.
    std::optional<std::uint8_t> Components;
    // /ALLUSERS (true) or /CURRENTUSER (false).
    std::optional<bool> InstallToAll;
    // /ASSOC=letters, kept as the letters A..D in that order, each once.
    std::optional<std::string> Extensions;
    bool Launch = false; // /LAUNCH
    std::string LogPath; // /LOG=<path>; empty without it
    // Why the command line is refused; empty when it is not. A silent run then installs nothing;
    // an interactive run only refuses a /LOG= that /D= swallowed, and shows the switches instead.
    std::string Refusal;
};

// Reads the whole command line (program name first). Switches are case-insensitive and may come
// in any order, except /D=, which takes everything after it. A silent run refuses an unknown or
// malformed switch, a /D= that swallowed a later switch (a /S there makes the run silent, so that
// it refuses instead of showing the wizard), and a destination (/D=, or the first argument -d)
// that is not an absolute folder Windows can create.
TSetupSwitches ParseSetupSwitches(const std::string& commandLine);

// Why a silent run refuses this destination; empty when it takes it. It must be absolute ("C:\",
// "\\server\share\"), hold no "." or ".." part, none of < > " | ? * and no control character,
// and a colon only after the drive letter.
std::string DestDirRefusal(const std::string& destDir);

// The choices of a silent run: what was saved (already in choices) overridden by the switches.
// The launch is off unless asked for; the association boxes follow the letters.
void ApplySetupSwitches(TWizardChoices& choices, const TSetupSwitches& switches);

// The text of the /? box: every switch, the refusal rules and every exit code.
extern const char* const SetupSwitchesHelp;

// The exit code's meaning, for the diagnostic log.
const char* SilentExitCodeText(int code);
