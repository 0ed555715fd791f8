#include "product/SetupSwitches.h"

#include "product/Associations.h"

#include <vector>

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Switch names are ASCII; the user's locale plays no part in them.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || Upper(text[i]) != prefix[i]) return false;
    return true;
}

bool EqualsNoCase(const std::string& text, const char* name) {
    return StartsWithNoCase(text, name) && text.size() == std::char_traits<char>::length(name);
}

// One argument and where its raw text ends on the command line; the same splitting as the
// destination argument's: blanks separate, a part in double quotes may hold blanks.
struct TArgument {
    std::string Text;
    std::size_t RawStart = 0;
};

std::vector<TArgument> Arguments(const std::string& line) {
    std::vector<TArgument> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n) break;
        TArgument arg;
        arg.RawStart = i;
        while (i < n && !IsBlank(line[i])) {
            if (line[i] == '"') {
                ++i;
                while (i < n && line[i] != '"')
                    arg.Text += line[i++];
                if (i < n) ++i;
            } else {
                arg.Text += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// "/D=" takes the rest of the line as it stands, blanks included; a Windows path holds no
// quotes, so any there only grouped it.
std::string RestAfterEquals(const std::string& line, std::size_t rawStart) {
    std::size_t i = line.find('=', rawStart);
    std::string rest;
    for (++i; i < line.size(); ++i)
        if (line[i] != '"') rest += line[i];
    while (!rest.empty() && IsBlank(rest.back()))
        rest.pop_back();
    while (!rest.empty() && IsBlank(rest.front()))
        rest.erase(rest.begin());
    return rest;
}

std::optional<std::uint8_t> ParseComponents(const std::string& list) {
    std::uint8_t mask = 1; // the main program is always installed
    if (list.empty()) return mask;
    std::size_t i = 0;
    for (;;) {
        if (i >= list.size() || list[i] < '0' || list[i] > '9') return std::nullopt;
        unsigned index = 0;
        while (i < list.size() && list[i] >= '0' && list[i] <= '9') {
            index = index * 10 + static_cast<unsigned>(list[i] - '0');
            if (index >= ComponentRowCount) return std::nullopt;
            ++i;
        }
        mask = static_cast<std::uint8_t>(mask | (1u << index));
        if (i == list.size()) return mask;
        if (list[i] != ',') return std::nullopt;
        ++i;
    }
}

std::optional<std::string> ParseLetters(const std::string& letters) {
    std::array<bool, AssocBoxCount> ticked{};
    for (char c : letters) {
        const char u = Upper(c);
        if (u < 'A' || u >= 'A' + AssocBoxCount) return std::nullopt;
        ticked[static_cast<std::size_t>(u - 'A')] = true;
    }
    return ExtensionsFromAssocChecks(ticked);
}

} // namespace

TSetupSwitches ParseSetupSwitches(const std::string& commandLine) {
    TSetupSwitches s;
    const std::vector<TArgument> args = Arguments(commandLine);
    std::string refusal;
    const auto refuse = [&](const std::string& why) {
        if (refusal.empty()) refusal = why;
    };
    bool allUsers = false, currentUser = false;
    for (std::size_t a = 1; a < args.size(); ++a) {
        const std::string& arg = args[a].Text;
        if (StartsWithNoCase(arg, "/D=")) {
            s.DestDir = RestAfterEquals(commandLine, args[a].RawStart);
            if (s.DestDir->empty()) refuse("/D= names no folder");
            break; // the rest of the line was the folder
        }
        if (a == 1 && arg.size() >= 2 && arg[0] == '-' && arg[1] == 'd') continue;
        if (EqualsNoCase(arg, "/S")) {
            s.Silent = true;
        } else if (EqualsNoCase(arg, "/?")) {
            s.Help = true;
        } else if (StartsWithNoCase(arg, "/LOG=")) {
            s.LogPath = arg.substr(5);
            if (s.LogPath.empty()) refuse("/LOG= names no file");
        } else if (StartsWithNoCase(arg, "/COMPONENTS=")) {
            s.Components = ParseComponents(arg.substr(12));
            if (!s.Components) refuse("malformed switch " + arg + " (indices 0 to 5, by commas)");
        } else if (EqualsNoCase(arg, "/ALLUSERS")) {
            allUsers = true;
            s.InstallToAll = true;
        } else if (EqualsNoCase(arg, "/CURRENTUSER")) {
            currentUser = true;
            s.InstallToAll = false;
        } else if (StartsWithNoCase(arg, "/ASSOC=")) {
            s.Extensions = ParseLetters(arg.substr(7));
            if (!s.Extensions) refuse("malformed switch " + arg + " (letters A to D)");
        } else if (EqualsNoCase(arg, "/LAUNCH")) {
            s.Launch = true;
        } else {
            refuse("unknown switch " + arg);
        }
    }
    if (allUsers && currentUser) refuse("/ALLUSERS and /CURRENTUSER together");
    // An interactive run ignores what it does not know, as it always did.
    if (s.Silent) s.Refusal = refusal;
    return s;
}

void ApplySetupSwitches(TWizardChoices& choices, const TSetupSwitches& switches) {
    if (switches.DestDir) choices.DestDir = *switches.DestDir;
    if (switches.Components) {
        for (int i = 0; i < ComponentRowCount; ++i)
            choices.CheckStates[static_cast<std::size_t>(i)] =
                (*switches.Components >> i) & 1u ? Checked : Unchecked;
    }
    choices.CheckStates[0] = Grayed;
    if (switches.InstallToAll) choices.InstallToAll = *switches.InstallToAll;
    if (switches.Extensions) choices.Extensions = *switches.Extensions;
    // The associations page would tick its boxes from the letters; nobody unticks them here.
    choices.AssocChecked = AssocChecksFromExtensions(choices.Extensions);
    choices.Launch = switches.Launch;
}

const char* const SetupSwitchesHelp =
    "Usage: setup.exe [/S] [/COMPONENTS=1,3,5] [/ALLUSERS | /CURRENTUSER] [/ASSOC=letters]\r"
    "        [/LAUNCH] [/LOG=file] [/D=folder]\r\r"
    "/S\tInstall silently, without any window. Running the setup with /S\r"
    "\taccepts the Sarvello Word Processor License Agreement.\r"
    "/D=folder\tDestination folder. Must come last; it may hold blanks unquoted.\r"
    "/COMPONENTS=\tComponents by number: 1 English spellchecker, 2 Hyphenation\r"
    "\tmodule, 3 Document templates, 4 Clip library, 5 Basic sound scheme.\r"
    "\tThe word processor itself (0) is always installed.\r"
    "/ALLUSERS\tShortcuts for everyone who uses this computer.\r"
    "/CURRENTUSER\tShortcuts for the current user only.\r"
    "/ASSOC=\tDocument types to associate: A RTF, B COD, C DOC, D DOCX.\r"
    "/LAUNCH\tStart Sarvello Word Processor when installation is complete.\r"
    "/LOG=file\tWrite a diagnostic log of what setup does (also without /S).\r"
    "/?\tShow this help.\r\r"
    "Without a switch, the choices of the last installation are used (else all\r"
    "components, shortcuts for everyone, COD documents). Switches are not case-sensitive.\r\r"
    "Exit codes of a silent installation:\r"
    "0\tinstalled\r"
    "10\tunknown or malformed switch; nothing installed\r"
    "11\tWindows older than Windows 2000\r"
    "12\tthe setup program is damaged\r"
    "13\tSarvello Word Processor is running; nothing installed\r"
    "14\tnot enough disk space; nothing installed\r"
    "15\ta file could not be written; installation aborted\r"
    "16\tany other failure";

const char* SilentExitCodeText(int code) {
    switch (code) {
    case SilentInstalled: return "installed";
    case SilentSwitchesRefused: return "switches refused";
    case SilentWindowsTooOld: return "Windows too old";
    case SilentPayloadDamaged: return "setup damaged";
    case SilentMainProgramRunning: return "main program running";
    case SilentNotEnoughSpace: return "not enough disk space";
    case SilentFileNotWritten: return "a file could not be written";
    case SilentOtherFailure: return "other failure";
    default: return "unknown";
    }
}
