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


// The switch that a word of the command line names, as it is written in the box of /?; null
// when the word is none of them.
const char* KnownSwitch(const std::string& word) {
    static constexpr const char* Flags[] = {"/S", "/?", "/ALLUSERS", "/CURRENTUSER", "/LAUNCH"};
    static constexpr const char* Valued[] = {"/D=", "/LOG=", "/COMPONENTS=", "/ASSOC="};
    for (const char* flag : Flags)
        if (EqualsNoCase(word, flag)) return flag;
    for (const char* valued : Valued)
        if (StartsWithNoCase(word, valued)) return valued;
    return nullptr;
}

// Switches that the text after /D= holds, each after a blank: written before /D= they would
// have meant something, after it they only became part of the folder's name.
std::vector<const char*> SwallowedSwitches(const std::string& destDir) {
    std::vector<const char*> found;
    std::size_t i = 0;
    while (i < destDir.size()) {
        const std::size_t blank = destDir.find(' ', i);
        if (blank == std::string::npos) break;
        std::size_t start = blank;
        while (start < destDir.size() && IsBlank(destDir[start]))
            ++start;
        std::size_t end = start;
        while (end < destDir.size() && !IsBlank(destDir[end]))
            ++end;
        if (const char* known = KnownSwitch(destDir.substr(start, end - start)))
            found.push_back(known);
        i = end;
    }
    return found;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

std::string DestDirRefusal(const std::string& destDir) {
    const std::string quoted = "the destination \"" + destDir + "\"";
    if (destDir.empty()) return "no destination folder given";
    for (const char c : destDir) {
        if (static_cast<unsigned char>(c) < ' ') return quoted + " holds a control character";
        if (std::char_traits<char>::find("<>\"|?*", 6, c))
            return quoted + " holds one of < > \" | ? *";
    }
    const bool driveRooted = destDir.size() >= 3 && Upper(destDir[0]) >= 'A' &&
                             Upper(destDir[0]) <= 'Z' && destDir[1] == ':' &&
                             IsSeparator(destDir[2]);
    const bool network = destDir.size() >= 3 && IsSeparator(destDir[0]) &&
                         IsSeparator(destDir[1]) && !IsSeparator(destDir[2]);
    // A relative folder would land wherever the setup happens to be started from.
    if (!driveRooted && !network) return quoted + " is not absolute (C:\\... or \\\\server\\share\\...)";
    if (destDir.find(':', driveRooted ? 2 : 0) != std::string::npos)
        return quoted + " holds a colon other than the drive's";
    // "C:\x\.." is "C:\": what is installed there, and what an uninstall later removes, must be
    // the folder the administrator read. Windows also drops dots and blanks that end a name.
    std::size_t start = driveRooted ? 3 : 2;
    while (start <= destDir.size()) {
        std::size_t end = start;
        while (end < destDir.size() && !IsSeparator(destDir[end]))
            ++end;
        const std::string part = destDir.substr(start, end - start);
        if (!part.empty() && part.find_first_not_of(". ") == std::string::npos && part[0] == '.')
            return quoted + " holds a \".\" or \"..\" part";
        start = end + 1;
    }
    return {};
}

TSetupSwitches ParseSetupSwitches(const std::string& commandLine) {
    TSetupSwitches s;
    const std::vector<TArgument> args = Arguments(commandLine);
    std::string refusal;
    const auto refuse = [&](const std::string& why) {
        if (refusal.empty()) refusal = why;
    };
    bool allUsers = false, currentUser = false;
    bool swallowedLog = false;
    std::optional<std::string> dashD;
    for (std::size_t a = 1; a < args.size(); ++a) {
        const std::string& arg = args[a].Text;
        if (StartsWithNoCase(arg, "/D=")) {
            s.DestDir = RestAfterEquals(commandLine, args[a].RawStart);
            for (const char* swallowed : SwallowedSwitches(*s.DestDir)) {
                // "/D=C:\x /S" was meant to be silent: it refuses rather than opening the wizard
                // that a deployment would then wait on for ever.
                if (std::char_traits<char>::compare(swallowed, "/S", 3) == 0) s.Silent = true;
                if (std::char_traits<char>::compare(swallowed, "/LOG=", 6) == 0) swallowedLog = true;
                refuse(std::string("/D= must come last: it took the switch ") + swallowed +
                       " into the folder's name");
            }
            break; // the rest of the line was the folder
        }
        if (a == 1 && arg.size() >= 2 && arg[0] == '-' && arg[1] == 'd') {
            dashD = arg.substr(2);
            continue;
        }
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
    // The destination that counts: /D= wins over the first argument -d.
    if (s.DestDir) {
        if (const std::string why = DestDirRefusal(*s.DestDir); !why.empty()) refuse("/D=: " + why);
    } else if (dashD) {
        if (const std::string why = DestDirRefusal(*dashD); !why.empty()) refuse("-d: " + why);
    }
    // An interactive run ignores what it does not know, as it always did, and takes its
    // destination on its page; but a log asked for and never written would go unnoticed.
    if (s.Silent)
        s.Refusal = refusal;
    else if (swallowedLog)
        s.Refusal = "/D= must come last: it took the switch /LOG= into the folder's name, and no "
                    "diagnostic log is written";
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
    "/D=folder\tDestination folder, absolute (C:\\... or \\\\server\\share\\...), without\r"
    "\t. or .. parts. Must come last; it may hold blanks unquoted. Without /S\r"
    "\tit is ignored: the wizard asks for the folder.\r"
    "/COMPONENTS=\tComponents by number: 1 English spellchecker, 2 Hyphenation\r"
    "\tmodule, 3 Document templates, 4 Clip library, 5 Basic sound scheme.\r"
    "\tThe word processor itself (0) is always installed; /COMPONENTS= alone\r"
    "\tinstalls only the word processor.\r"
    "/ALLUSERS\tShortcuts for everyone who uses this computer.\r"
    "/CURRENTUSER\tShortcuts for the current user only.\r"
    "/ASSOC=\tDocument types to associate: A RTF, B COD, C DOC, D DOCX.\r"
    "/LAUNCH\tStart Sarvello Word Processor when installation is complete.\r"
    "/LOG=file\tWrite a diagnostic log of what setup does (also without /S). A log\r"
    "\tthat cannot be created on a disk refuses a silent installation.\r"
    "/?\tShow this help (with /S: nothing is shown).\r\r"
    "Without a switch, the choices of the last installation are used (else all\r"
    "components, shortcuts for everyone, COD documents). Switches are not case-sensitive.\r"
    "A switch written after /D= becomes part of the folder's name and is refused.\r\r"
    "Exit codes of a silent installation:\r"
    "0\tinstalled\r"
    "10\tunknown or malformed switch, unusable folder or log; nothing installed\r"
    "11\tWindows older than Windows 2000\r"
    "12\tthe setup program is damaged\r"
    "13\tSarvello Word Processor is running; nothing installed\r"
    "14\tnot enough disk space; nothing installed\r"
    "15\ta file could not be written; installation aborted\r"
    "16\tany other failure\r"
    "17\tinstalled, but part of the integration failed (see the log)";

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
    case SilentIntegrationFailed: return "installed, but part of the integration failed";
    default: return "unknown";
    }
}
