// Unattended runs that never lie: a command line or a log that the setup cannot honour is refused
// before anything is written and without any window; a step of the integration that fails turns
// an installation into exit code 17 and a line of the diagnostic log; a run that ends early still
// leaves its choices and "Install.log", and an uninstall entry only for a main program that is
// there.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/WizardFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImmutable.h"
#include "tests/support/TestProcesses.h"

namespace {

using namespace robot;

const char* const UninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sarvello Word Processor";

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = {};
    return SHGetFolderPathA(nullptr, csidl, nullptr, 0, path) == S_OK ? path : "";
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every top-level window of the process, shown or hidden: a hidden one would still mean that
// the run created its wizard or a box before it gave up.
BOOL CALLBACK CountWindowsOf(HWND wnd, LPARAM p) {
    auto* seen = reinterpret_cast<std::pair<DWORD, int>*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(wnd, &owner);
    if (owner == seen->first) ++seen->second;
    return TRUE;
}

// The diagnostic log's lines without their time of day.
std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    for (const std::string& line : testsupport::CrLfLines(testsupport::ReadBytes(path)))
        lines.push_back(line.size() > 13 ? line.substr(13) : line);
    return lines;
}

bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

class SilentIntegrity : public testing::Test {
  protected:
    void SetUp() override {
        const std::string pid = std::to_string(GetCurrentProcessId());
        Root = "F:\\sarvello-integrity-" + pid;
        Dest = Root + "\\Sarvello";
        Diag = Root + "\\diag.log";
        Shared = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Sarvello";
        ProgramFilesDest = ShellFolder(CSIDL_PROGRAM_FILES) + "\\Sarvello";
        for (const int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                                CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY})
            Links.push_back(ShellFolder(csidl) + "\\Sarvello Word Processor.lnk");
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        Temp = std::string(temp) + "sarvello-integrity-" + pid;
        CleanMachine();
        ASSERT_TRUE(CreateDirectoryA(Root.c_str(), nullptr));
        CreateDirectoryA(Temp.c_str(), nullptr);
    }
    void TearDown() override {
        testsupport::EndProcessesOfImage(Dest + "\\mrv.exe");
        CleanMachine();
        e2e::DeleteFolderTree(Temp);
    }
    void CleanMachine() {
        e2e::DeleteTree(HKEY_CURRENT_USER, e2e::ProductKey);
        e2e::DeleteTree(HKEY_LOCAL_MACHINE, UninstallKey);
        e2e::DeleteFolderTree(Root);
        e2e::DeleteFolderTree(Shared);
        e2e::DeleteFolderTree(ProgramFilesDest);
        e2e::DeleteFolderTree("C:\\Sarvello");
        for (const std::string& link : Links)
            DeleteFileA(link.c_str());
    }

    // Runs the setup, counting its windows from here while it runs; the exit code, or
    // STILL_ACTIVE when it did not end.
    DWORD Run(const std::string& arguments, int* windows = nullptr) {
        TProcess setup(SetupPath(), {"TEMP=" + Temp, "TMP=" + Temp}, arguments);
        EXPECT_TRUE(setup.Started());
        DWORD code = STILL_ACTIVE;
        int seenWindows = 0;
        for (int looks = 0; looks < 1200; ++looks) {
            if ((code = setup.WaitForExit(50)) != STILL_ACTIVE) break;
            std::pair<DWORD, int> seen(setup.Id(), 0);
            EnumWindows(CountWindowsOf, reinterpret_cast<LPARAM>(&seen));
            seenWindows += seen.second;
        }
        if (windows) *windows = seenWindows;
        return code;
    }

    // No trace of the product: no key (not even an empty one), no uninstall entry, no file of
    // the product in any destination it could have taken, no shortcut. keep: files under Root
    // that the test itself made.
    void ExpectNothingWritten(const std::string& where, std::vector<std::string> keep = {}) {
        EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, e2e::ProductKey)) << where;
        EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, UninstallKey)) << where;
        std::vector<std::string> entries;
        testsupport::ListTree(Root, entries);
        for (const std::string& entry : entries)
            if (std::find(keep.begin(), keep.end(), entry) == keep.end())
                ADD_FAILURE() << where << ": " << entry << " written";
        for (const std::string& path : {Shared, ProgramFilesDest, std::string("C:\\Sarvello")})
            EXPECT_FALSE(Exists(path)) << where << ": " << path;
        for (const std::string& link : Links)
            EXPECT_FALSE(Exists(link)) << where << ": " << link;
    }

    void ExpectFilesInstalled(const std::string& where) {
        for (const char* name : {"\\mrv.exe", "\\License.txt", "\\Hyphenation.dat"})
            EXPECT_TRUE(e2e::FileExists(Dest + name)) << where << ": " << name;
        EXPECT_TRUE(e2e::FileExists(Shared + "\\Public\\Basic.wmq")) << where;
    }

    std::string Root, Dest, Diag, Shared, ProgramFilesDest, Temp;
    std::vector<std::string> Links; // all users: Programs, desktop; then the current user's
};

std::string Expand(std::string text, const std::string& root) {
    for (std::size_t at; (at = text.find("{root}")) != std::string::npos;)
        text.replace(at, 6, root);
    return text;
}

// ---------------------------------------------------------------------------------------------

struct TRefusedLine {
    const char* Name;
    const char* Arguments; // "{root}" stands for the fixture's folder
    // The line the diagnostic log holds ("" when the log itself was swallowed by /D=).
    const char* Refusal;
};

const TRefusedLine RefusedLines[] = {
    // /D= must come last: the switches after it are part of the folder's name.
    {"LogAfterDestination", "/S /D={root}\\x /LOG={root}\\diag.log", ""},
    {"SilentSwitchAfterDestination", "/LOG={root}\\diag.log /D={root}\\x /S",
     "Refused: /D= must come last: it took the switch /S into the folder's name"},
    {"RelativeDestination", "/S /LOG={root}\\diag.log /D=Apps",
     "Refused: /D=: the destination \"Apps\" is not absolute"},
    {"DriveRelativeDestination", "/S /LOG={root}\\diag.log /D=C:Sarvello",
     "Refused: /D=: the destination \"C:Sarvello\" is not absolute"},
    {"ParentFolderPart", "/S /LOG={root}\\diag.log /D={root}\\x\\..",
     "Refused: /D=: the destination \"{root}\\x\\..\" holds a \".\" or \"..\" part"},
    {"WildcardInDestination", "/S /LOG={root}\\diag.log /D={root}\\a*b",
     "Refused: /D=: the destination \"{root}\\a*b\" holds one of < > \" | ? *"},
    {"ColonInDestination", "/S /LOG={root}\\diag.log /D={root}\\a:b",
     "Refused: /D=: the destination \"{root}\\a:b\" holds a colon other than the drive's"},
    {"RelativeDashD", "-dSarvello /S /LOG={root}\\diag.log",
     "Refused: -d: the destination \"Sarvello\" is not absolute"},
    {"UnknownSwitch", "/S /LOG={root}\\diag.log /QUIET", "Refused: unknown switch /QUIET"},
};

class RefusedCommandLines : public SilentIntegrity,
                            public testing::WithParamInterface<TRefusedLine> {};

TEST_P(RefusedCommandLines, EndWithTenBeforeAnythingIsWrittenAndWithoutAWindow) {
    const TRefusedLine& c = GetParam();
    int windows = -1;
    EXPECT_EQ(10u, Run(Expand(c.Arguments, Root), &windows));
    EXPECT_EQ(0, windows) << "a window, shown or hidden";
    const std::string refusal = Expand(c.Refusal, Root);
    if (refusal.empty()) {
        ExpectNothingWritten(c.Name);
        return;
    }
    ExpectNothingWritten(c.Name, {Diag});
    const auto lines = LogLines(Diag);
    EXPECT_TRUE(HasLineStartingWith(lines, refusal)) << refusal;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Exit code 10: switches refused", lines.back());
}

INSTANTIATE_TEST_SUITE_P(Setup, RefusedCommandLines, testing::ValuesIn(RefusedLines),
                         [](const auto& p) { return std::string(p.param.Name); });

// ---------------------------------------------------------------------------------------------

struct TLogTarget {
    const char* Name;
    // Makes the target below root and returns it with whatever must live while the setup runs.
    std::function<std::pair<std::string, std::shared_ptr<void>>(const std::string& root)> Make;
};

std::string WriteMarker(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, "before", 6, &written, nullptr);
    CloseHandle(file);
    return path;
}

const TLogTarget LogTargets[] = {
    {"Folder",
     [](const std::string& root) {
         const std::string folder = root + "\\logs";
         CreateDirectoryA(folder.c_str(), nullptr);
         return std::make_pair(folder, std::shared_ptr<void>());
     }},
    {"MissingFolder",
     [](const std::string& root) {
         return std::make_pair(root + "\\missing\\diag.log", std::shared_ptr<void>());
     }},
    {"ReadOnlyFile",
     [](const std::string& root) {
         const std::string path = WriteMarker(root + "\\read-only.log");
         SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
         // As root, Wine writes a read-only file all the same: the file is made immutable too.
         auto* immutable = new testsupport::TImmutable(path);
         std::shared_ptr<void> undo(immutable, [path](void* p) {
             delete static_cast<testsupport::TImmutable*>(p);
             SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
         });
         if (!immutable->Immutable) return std::make_pair(std::string(), std::shared_ptr<void>());
         return std::make_pair(path, undo);
     }},
    {"FileHeldWithoutSharing",
     [](const std::string& root) {
         const std::string path = WriteMarker(root + "\\held.log");
         HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
         return std::make_pair(path, std::shared_ptr<void>(held, [](void* h) { CloseHandle(h); }));
     }},
    {"Device", [](const std::string&) { return std::make_pair(std::string("NUL"), std::shared_ptr<void>()); }},
};

class RefusedLogTargets : public SilentIntegrity, public testing::WithParamInterface<TLogTarget> {};

TEST_P(RefusedLogTargets, EndWithTenBeforeAnythingIsWritten) {
    auto [target, held] = GetParam().Make(Root);
    if (target.empty()) GTEST_SKIP() << "the file cannot be made immutable here";
    std::vector<std::string> made;
    testsupport::ListTree(Root, made);
    int windows = -1;
    EXPECT_EQ(10u, Run("/S \"/LOG=" + target + "\" /D=" + Dest, &windows));
    EXPECT_EQ(0, windows);
    held.reset();
    ExpectNothingWritten(GetParam().Name, made);
    if (target.rfind(Root, 0) == 0 && e2e::FileExists(target)) {
        EXPECT_EQ("before", testsupport::ReadBytes(target)) << "the old log was kept whole";
    }
}

INSTANTIATE_TEST_SUITE_P(Setup, RefusedLogTargets, testing::ValuesIn(LogTargets),
                         [](const auto& p) { return std::string(p.param.Name); });

// /S /? asks for nothing to be installed and has nobody to show the box to.
TEST_F(SilentIntegrity, SilentHelpShowsNothingAndEndsWithZero) {
    int windows = -1;
    EXPECT_EQ(0u, Run("/S /?", &windows));
    EXPECT_EQ(0, windows);
    ExpectNothingWritten("/S /?");
}

// Without /S, /D= is ignored; but a /LOG= it swallowed would leave the administrator without the
// log asked for: the box of /? names the problem instead of the wizard.
TEST_F(SilentIntegrity, InteractiveRunWhoseLogWasSwallowedShowsTheSwitchesInstead) {
    TProcess setup(SetupPath(), {"TEMP=" + Temp, "TMP=" + Temp},
                   "/D=" + Dest + " /LOG=" + Diag);
    ASSERT_TRUE(setup.Started());
    const TDialog box = WaitForDialog(setup.Id());
    ASSERT_TRUE(box.Wnd) << "no box";
    EXPECT_EQ(nullptr, FindTopLevel(setup.Id(), WizardIds::FormClassName)) << "no wizard";
    EXPECT_EQ(0u, box.Text.rfind("/D= must come last: it took the switch /LOG= into the folder's "
                                 "name, and no diagnostic log is written.",
                                 0))
        << box.Text;
    EXPECT_NE(std::string::npos, box.Text.find("17\tinstalled, but part of the integration failed"));
    SendMessageA(box.Button(IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(0u, setup.WaitForExit());
    ExpectNothingWritten("swallowed log");
}

// A person at the screen is told that the log asked for cannot be made, and the wizard goes on.
TEST_F(SilentIntegrity, InteractiveRunTellsOfALogThatCannotBeMadeAndGoesOn) {
    const std::string folder = Root + "\\logs";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    TProcess setup(SetupPath(), {"TEMP=" + Temp, "TMP=" + Temp}, "/LOG=" + folder);
    ASSERT_TRUE(setup.Started());
    const TDialog box = WaitForDialog(setup.Id());
    ASSERT_TRUE(box.Wnd) << "no message";
    EXPECT_EQ(nullptr, FindTopLevel(setup.Id(), WizardIds::FormClassName)) << "wizard before it";
    EXPECT_EQ(0u, box.Text.rfind("The diagnostic log \"" + folder + "\" cannot be created: error ", 0))
        << box.Text;
    SendMessageA(box.Button(IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return FindTopLevel(setup.Id(), WizardIds::FormClassName); }))
        << "the wizard did not go on";
}

// ---------------------------------------------------------------------------------------------

// Every file installed, but a step of the integration failed: exit code 17, the step and its
// Windows error in the diagnostic log, the rest done.
TEST_F(SilentIntegrity, AFolderNamedInstallLogEndsWithSeventeenAndTellsIt) {
    ASSERT_TRUE(CreateDirectoryA(Dest.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((Dest + "\\Install.log").c_str(), nullptr));
    EXPECT_EQ(17u, Run("/S /LOG=" + Diag + " /D=" + Dest));
    ExpectFilesInstalled("Install.log a folder");
    EXPECT_TRUE(e2e::KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    const auto lines = LogLines(Diag);
    EXPECT_TRUE(HasLineStartingWith(lines, "Failed: saving " + Dest + "\\Install.log: error "));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Exit code 17: installed, but part of the integration failed", lines.back());
}

// "Update.log" is a folder, so it can be neither read nor written: exit code 17, and no launch,
// but the association command has run and the choices and "Install.log" are saved.
TEST_F(SilentIntegrity, AnUpdateLogThatCannotBeWrittenEndsWithSeventeenAndNoLaunch) {
    ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, (Shared + "\\Update.log").c_str(), nullptr));
    EXPECT_EQ(17u, Run("/S /LAUNCH /LOG=" + Diag + " /D=" + Dest));
    ExpectFilesInstalled("Update.log a folder");
    EXPECT_EQ(std::vector<std::string>{"\"" + Dest + "\\mrv.exe\" -assoc mevo_cod"},
              testsupport::CrLfLines(testsupport::ReadBytes(Dest + "\\mrv-commands.log")))
        << "the association command, and no launch";
    EXPECT_EQ(Dest, e2e::ReadString(e2e::InstallKey, "MAINDIR")) << "choices saved";
    EXPECT_TRUE(e2e::FileExists(Dest + "\\Install.log"));
    const auto lines = LogLines(Diag);
    EXPECT_TRUE(HasLineStartingWith(lines, "Failed: reading " + Shared + "\\Update.log: error "));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Exit code 17: installed, but part of the integration failed", lines.back());
}

// The all-users desktop is a file: no shortcut can be saved there.
TEST_F(SilentIntegrity, ADesktopThatIsAFileEndsWithSeventeenAndTellsIt) {
    const std::string desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    ASSERT_FALSE(desktop.empty());
    const std::string aside = desktop + "-aside-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(MoveFileA(desktop.c_str(), aside.c_str()));
    const std::string desktopFile = WriteMarker(desktop);
    const DWORD code = Run("/S /ALLUSERS /LOG=" + Diag + " /D=" + Dest);
    const std::string afterwards = testsupport::ReadBytes(desktopFile);
    DeleteFileA(desktop.c_str());
    ASSERT_TRUE(MoveFileA(aside.c_str(), desktop.c_str()));

    EXPECT_EQ(17u, code);
    EXPECT_EQ("before", afterwards);
    ExpectFilesInstalled("desktop a file");
    EXPECT_TRUE(e2e::FileExists(Links[0])) << "the Programs menu's shortcut is made all the same";
    const auto lines = LogLines(Diag);
    EXPECT_TRUE(HasLineStartingWith(lines, "Failed: saving shortcut " + desktop +
                                               "\\Sarvello Word Processor.lnk: "));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Exit code 17: installed, but part of the integration failed", lines.back());
}

// ---------------------------------------------------------------------------------------------

struct TEndedEarly {
    const char* Name;
    // A folder where the worker must write this file: it can never be written.
    const char* Blocked; // "{dest}" and "{shared}" stand for the fixture's folders
    bool MainProgramInstalled;
};

const TEndedEarly EndedEarly[] = {
    {"AfterTheFirstFiles", "{shared}\\Public\\Basic.wmq", true},
    {"AtTheMainProgram", "{dest}\\mrv.exe", false},
};

class SilentRunEndedEarly : public SilentIntegrity,
                            public testing::WithParamInterface<TEndedEarly> {};

// The copy is abandoned: the choices and "Install.log" are saved all the same; the uninstall
// entry only when the main program is there to be uninstalled.
TEST_P(SilentRunEndedEarly, SavesChoicesAndLogAndRegistersOnlyAnInstalledProgram) {
    const TEndedEarly& c = GetParam();
    std::string blocked = c.Blocked;
    blocked.replace(0, blocked.find('}') + 1, blocked[1] == 'd' ? Dest : Shared);
    ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, blocked.c_str(), nullptr));
    EXPECT_EQ(15u, Run("/S /LOG=" + Diag + " /D=" + Dest));

    ASSERT_TRUE(e2e::FileExists(Dest + "\\Install.log")) << "no Install.log";
    const auto installLog = testsupport::CrLfLines(testsupport::ReadBytes(Dest + "\\Install.log"));
    EXPECT_EQ(c.MainProgramInstalled,
              std::find(installLog.begin(), installLog.end(), "File Copy: " + Dest + "\\mrv.exe") !=
                  installLog.end());
    EXPECT_EQ(Dest, e2e::ReadString(e2e::InstallKey, "MAINDIR")) << "choices saved";
    EXPECT_EQ(c.MainProgramInstalled, e2e::KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    const auto lines = LogLines(Diag);
    EXPECT_EQ(!c.MainProgramInstalled,
              HasLineStartingWith(lines, "No uninstall entry: " + Dest + "\\mrv.exe is not installed"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Exit code 15: a file could not be written", lines.back());
}

INSTANTIATE_TEST_SUITE_P(Setup, SilentRunEndedEarly, testing::ValuesIn(EndedEarly),
                         [](const auto& p) { return std::string(p.param.Name); });

} // namespace
