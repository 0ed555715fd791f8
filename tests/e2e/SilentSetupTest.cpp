// The setup run by an administrator without a window: a table of silent runs with what each
// leaves behind and the exit code it ends with; a silent run against an interactive one with the
// same choices; and a file held by another program, which the silent run retries, then abandons
// without ever showing a window, and writes down in its diagnostic log.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/WizardFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestProcesses.h"
#include "tests/support/TestWindows.h"
#include "ui/CheckListBox.h"
#include "wizard/ControlIds.h"
#include "wizard/ResConst.h"

namespace {

using namespace robot;
using e2e::InstallKey;
using e2e::ProductKey;
namespace Id = WizardIds;

const char* const InternalKey = "Software\\Sarvello Word Processor\\Internal";
const char* const UninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sarvello Word Processor";
const char* const LinkName = "Sarvello Word Processor.lnk";
const char* const LinkDescription =
    "Compact, fast-loading, but still powerful and efficient word processor.";

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = {};
    return SHGetFolderPathA(nullptr, csidl, nullptr, 0, path) == S_OK ? path : "";
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}


bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}




// Every value of a key: name -> type and bytes.
std::map<std::string, std::string> Values(HKEY root, const char* path) {
    std::map<std::string, std::string> values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameLength = sizeof name, type = 0;
        BYTE data[1024];
        DWORD size = sizeof data;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        values[name] = std::to_string(type) + ":" +
                       std::string(reinterpret_cast<const char*>(data), size);
    }
    RegCloseKey(key);
    return values;
}

std::string Sz(const std::string& text) {
    return std::to_string(REG_SZ) + ":" + text + '\0';
}
std::string Dword(DWORD n) {
    return std::to_string(REG_DWORD) + ":" + std::string(reinterpret_cast<const char*>(&n), 4);
}

// A shell link read back by the system's own object: target, working folder, description.
std::string LinkText(const std::string& path) {
    if (!Exists(path)) return "<none>";
    IShellLinkA* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell))))
        return "<no shell link object>";
    std::string text = "<unreadable>";
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        const std::wstring wide(path.begin(), path.end());
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            char target[MAX_PATH] = {}, folder[MAX_PATH] = {}, description[MAX_PATH] = {};
            shell->GetPath(target, sizeof target, nullptr, SLGP_RAWPATH);
            shell->GetWorkingDirectory(folder, sizeof folder);
            shell->GetDescription(description, sizeof description);
            text = std::string(target) + "|" + folder + "|" + description;
        }
        file->Release();
    }
    shell->Release();
    return text;
}

// What an installation left: files with their contents, logs, registry values, shortcuts.
struct TInstalled {
    std::map<std::string, std::string> Files;
    std::map<std::string, std::string> Choices, Uninstall;
    std::vector<std::string> Links;
    bool operator==(const TInstalled&) const = default;
};

// Public, so that the table's checks can reach what the fixture knows.
class SilentSetup : public testing::Test {
  public:
    void SetUp() override {
        CoInitialize(nullptr); // the shell link object reads the shortcuts back
        const std::string pid = std::to_string(GetCurrentProcessId());
        Root = "F:\\sarvello-silent-" + pid;
        Dest = Root + "\\Sarvello";
        Removable = "R:\\sarvello-silent-" + pid;
        Shared = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Sarvello";
        ProgramFilesDest = ShellFolder(CSIDL_PROGRAM_FILES) + "\\Sarvello";
        for (const int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                                CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY})
            Links.push_back(ShellFolder(csidl) + "\\" + LinkName);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        Temp = std::string(temp) + "sarvello-silent-" + pid;
        CleanMachine();
        ASSERT_TRUE(CreateDirectoryA(Root.c_str(), nullptr));
        CreateDirectoryA(Temp.c_str(), nullptr);
    }
    void TearDown() override {
        for (const std::string& dest : {Dest, ProgramFilesDest, Root + "\\My Programs\\Sarvello",
                                        Root + "\\Dash", Removable})
            testsupport::EndProcessesOfImage(dest + "\\mrv.exe");
        CleanMachine();
        e2e::DeleteFolderTree(Temp);
        CoUninitialize();
    }
    void CleanMachine() {
        e2e::DeleteTree(HKEY_CURRENT_USER, ProductKey);
        e2e::DeleteTree(HKEY_LOCAL_MACHINE, UninstallKey);
        e2e::DeleteFolderTree(Root);
        e2e::DeleteFolderTree(Removable);
        e2e::DeleteFolderTree(Shared);
        e2e::DeleteFolderTree(ProgramFilesDest);
        for (const std::string& link : Links)
            DeleteFileA(link.c_str());
    }

    // Runs the setup with the arguments; its exit code, or STILL_ACTIVE when it did not end.
    DWORD Run(const std::string& arguments, const std::string& exe = SetupPath()) {
        TProcess setup(exe, {"TEMP=" + Temp, "TMP=" + Temp}, arguments);
        EXPECT_TRUE(setup.Started());
        return setup.WaitForExit(60000);
    }

    // Nothing of the product anywhere: no values, no files, no shortcuts.
    void ExpectNothingWritten(const std::string& where) {
        EXPECT_TRUE(Values(HKEY_CURRENT_USER, InstallKey).empty()) << where;
        EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, UninstallKey)) << where;
        std::vector<std::string> entries;
        testsupport::ListTree(Root, entries);
        EXPECT_EQ(std::vector<std::string>{}, entries) << where;
        EXPECT_FALSE(Exists(Shared)) << where;
        EXPECT_FALSE(Exists(ProgramFilesDest)) << where;
        for (const std::string& link : Links)
            EXPECT_FALSE(Exists(link)) << where << ": " << link;
    }

    TInstalled Snapshot(const std::string& dest) const {
        TInstalled s;
        for (const std::string& folder : {dest, Shared}) {
            std::vector<std::string> entries;
            testsupport::ListTree(folder, entries);
            for (const std::string& path : entries) {
                if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
                    s.Files[path] = "<folder>";
                } else if (path.size() > 13 &&
                           path.compare(path.size() - 13, 13, "install_stamp") == 0) {
                    s.Files[path] = "<stamp of " + std::to_string(testsupport::ReadBytes(path).size()) + ">";
                } else if (path.size() > 10 &&
                           path.compare(path.size() - 10, 10, "Update.log") == 0) {
                    // The stamp lines name the moment of each installation.
                    std::string kept;
                    for (const std::string& line : testsupport::CrLfLines(testsupport::ReadBytes(path)))
                        kept += (line.rfind('*', 0) == 0 ? std::string("*<stamp>") : line) + "\n";
                    s.Files[path] = kept;
                } else {
                    s.Files[path] = testsupport::ReadBytes(path);
                }
            }
        }
        s.Choices = Values(HKEY_CURRENT_USER, InstallKey);
        s.Uninstall = Values(HKEY_LOCAL_MACHINE, UninstallKey);
        for (const std::string& link : Links)
            s.Links.push_back(LinkText(link));
        return s;
    }

    std::string Root, Dest, Removable, Shared, ProgramFilesDest, Temp;
    std::vector<std::string> Links; // all users: Programs, desktop; then the current user's
};

// ---------------------------------------------------------------------------------------------
// The table.

struct TSilentRun {
    const char* Name;
    // The arguments; "{root}" and "{removable}" stand for the fixture's folders.
    const char* Arguments;
    DWORD ExitCode;
    // Checks what the run left (the fixture is at hand).
    std::function<void(SilentSetup&)> Check;
    // Runs before the setup and returns what must live while it runs (may be null).
    std::function<std::shared_ptr<void>(SilentSetup&)> Prepare = nullptr;
};

std::string Expand(std::string text, const std::string& root, const std::string& removable) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{root}", root}, {"{removable}", removable}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

class SilentRuns : public SilentSetup, public testing::WithParamInterface<TSilentRun> {};

// The command lines the stand-in main program of dest received, read once no stand-in of that
// path runs any more: the setup starts it without waiting, and it writes its line only once it
// runs. One launched keeps its window open and never ends by itself: it is ended here, and the
// lines it wrote show whether it was due.
std::vector<std::string> StandInCommands(const std::string& dest) {
    const std::string program = dest + "\\mrv.exe";
    WaitUntil([&] { return testsupport::ProcessesOfImage(program).empty(); });
    testsupport::EndProcessesOfImage(program);
    const std::string log = testsupport::ReadBytes(dest + "\\mrv-commands.log");
    if (log == "<missing>") return {};
    return testsupport::CrLfLines(log);
}

// An ordinary installation of every component into dest, with the product's first-run
// defaults: shortcuts for anyone, the COD association, no launch.
void ExpectDefaultInstallation(SilentSetup& f, const std::string& dest, DWORD comps = 2147483646) {
    const std::string program = dest + "\\mrv.exe";
    EXPECT_TRUE(Exists(program));
    EXPECT_TRUE(Exists(dest + "\\Hyphenation.dat"));
    EXPECT_TRUE(Exists(f.Shared + "\\Public\\Spellcheck\\English (British).cache"));
    EXPECT_TRUE(Exists(f.Shared + "\\Public\\Templates"));
    EXPECT_TRUE(Exists(f.Shared + "\\Public\\Basic.wmq"));
    EXPECT_TRUE(Exists(f.Shared + "\\Update.log"));
    const auto log = testsupport::CrLfLines(testsupport::ReadBytes(dest + "\\Install.log"));
    EXPECT_TRUE(Contains(log, "File Copy: " + program));
    EXPECT_TRUE(Contains(log, "File Copy: " + f.Links[0]));
    const auto choices = Values(HKEY_CURRENT_USER, InstallKey);
    EXPECT_EQ(Sz(dest), choices.at("MAINDIR"));
    EXPECT_EQ(Dword(comps), choices.at("COMPS (1.6.6.2)"));
    EXPECT_EQ(Dword(1), choices.at("INSTALLTOALL"));
    EXPECT_EQ(Sz("B"), choices.at("EXTENSIONS"));
    EXPECT_EQ(Dword(0), choices.at("LAUNCH"));
    EXPECT_EQ(Sz("\"" + program + "\" -ui"),
              Values(HKEY_LOCAL_MACHINE, UninstallKey)["UninstallString"]);
    // Read back in full: a shortcut that is there but unreadable or wrong is no shortcut.
    const std::string link = program + "|" + dest + "|" + LinkDescription;
    EXPECT_EQ(link, LinkText(f.Links[0]));
    EXPECT_EQ(link, LinkText(f.Links[1]));
    EXPECT_EQ("<none>", LinkText(f.Links[2]));
    // The association command, and no launch; the setup waited for the command before it
    // ended, so its line is there already.
    EXPECT_EQ("\"" + program + "\" -assoc mevo_cod\r\n",
              testsupport::ReadBytes(dest + "\\mrv-commands.log"));
    EXPECT_EQ(std::vector<std::string>{"\"" + program + "\" -assoc mevo_cod"}, StandInCommands(dest));
}

// A top-level window of the installed main program, as far as the setup can tell.
std::shared_ptr<void> MainProgramWindow(SilentSetup&) {
    HWND wnd = CreateWindowExA(0, "STATIC", "mrv", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    SetPropA(wnd, "1.x Veridune", reinterpret_cast<HANDLE>(1));
    return std::shared_ptr<void>(wnd, [](void* w) {
        RemovePropA(static_cast<HWND>(w), "1.x Veridune");
        DestroyWindow(static_cast<HWND>(w));
    });
}

const TSilentRun SilentRunCases[] = {
    {"DefaultsOnACleanMachine", "/S", 0,
     [](SilentSetup& f) { ExpectDefaultInstallation(f, f.ProgramFilesDest); }},
    {"DestinationWithBlanks", "/s /D={root}\\My Programs\\Sarvello\\", 0,
     [](SilentSetup& f) { ExpectDefaultInstallation(f, f.Root + "\\My Programs\\Sarvello"); }},
    {"DashDFirst", "-d{root}\\Dash /S", 0,
     [](SilentSetup& f) { ExpectDefaultInstallation(f, f.Root + "\\Dash"); }},
    {"ComponentsSubset", "/S /COMPONENTS=2,5 /D={root}\\Sarvello", 0,
     [](SilentSetup& f) {
         EXPECT_TRUE(Exists(f.Dest + "\\mrv.exe"));
         EXPECT_TRUE(Exists(f.Dest + "\\Hyphenation.dat"));
         EXPECT_TRUE(Exists(f.Shared + "\\Public\\Basic.wmq"));
         EXPECT_TRUE(Exists(f.Shared + "\\Sarvello.ini"));
         EXPECT_FALSE(Exists(f.Shared + "\\Public\\Spellcheck"));
         EXPECT_FALSE(Exists(f.Shared + "\\Public\\Templates"));
         EXPECT_FALSE(Exists(f.Shared + "\\Public\\Clip Library"));
         // Bits 1, 3 and 4 cleared, and bit 0, which the grayed main program never sets.
         EXPECT_EQ(Dword(2147483647u & ~0x1Bu),
                   Values(HKEY_CURRENT_USER, InstallKey).at("COMPS (1.6.6.2)"));
     }},
    {"PortableOnTheRemovableDrive", "/S /CURRENTUSER /D={removable}", 0,
     [](SilentSetup& f) {
         EXPECT_TRUE(Exists(f.Removable + "\\mrv.exe"));
         EXPECT_TRUE(Exists(f.Removable + "\\Spellcheck\\us.zlx"));
         EXPECT_TRUE(Exists(f.Removable + "\\Templates"));
         EXPECT_FALSE(Exists(f.Removable + "\\Install.log"));
         EXPECT_FALSE(Exists(f.Shared)) << "nothing shared in portable mode";
         EXPECT_FALSE(e2e::KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
         for (const std::string& link : f.Links)
             EXPECT_FALSE(Exists(link)) << link;
         const auto choices = Values(HKEY_CURRENT_USER, InstallKey);
         EXPECT_EQ(Sz(f.Removable), choices.at("MAINDIR"));
         EXPECT_EQ(Dword(0), choices.at("INSTALLTOALL"));
         EXPECT_EQ(std::vector<std::string>{}, StandInCommands(f.Removable))
             << "no association command, no launch";
     }},
    {"LaunchAtTheEnd", "/S /LAUNCH /ASSOC=da /D={root}\\Sarvello", 0,
     [](SilentSetup& f) {
         const std::string program = "\"" + f.Dest + "\\mrv.exe\"";
         std::vector<std::string> commands;
         EXPECT_TRUE(WaitUntil(
             [&] { return (commands = testsupport::CrLfLines(testsupport::ReadBytes(f.Dest + "\\mrv-commands.log"))).size() >= 2; }));
         testsupport::EndProcessesOfImage(f.Dest + "\\mrv.exe"); // the launched one
         EXPECT_EQ((std::vector<std::string>{program + " -assoc mevo_rtf_docx", program}),
                   StandInCommands(f.Dest));
         const auto choices = Values(HKEY_CURRENT_USER, InstallKey);
         EXPECT_EQ(Dword(1), choices.at("LAUNCH"));
         EXPECT_EQ(Sz("AD"), choices.at("EXTENSIONS"));
     }},
    {"UnknownSwitch", "/S /QUIET /D={root}\\Sarvello", 10,
     [](SilentSetup& f) { f.ExpectNothingWritten("unknown switch"); }},
    {"MalformedComponents", "/S /COMPONENTS=1,9 /D={root}\\Sarvello", 10,
     [](SilentSetup& f) { f.ExpectNothingWritten("malformed switch"); }},
    {"MainProgramRunning", "/S /D={root}\\Sarvello", 13,
     [](SilentSetup& f) { f.ExpectNothingWritten("main program running"); }, MainProgramWindow},
};

TEST_P(SilentRuns, LeaveWhatTheirChoicesSayAndEndWithTheirExitCode) {
    const TSilentRun& c = GetParam();
    std::shared_ptr<void> held = c.Prepare ? c.Prepare(*this) : nullptr;
    EXPECT_EQ(c.ExitCode, Run(Expand(c.Arguments, Root, Removable)));
    held.reset();
    c.Check(*this);
}

INSTANTIATE_TEST_SUITE_P(Setup, SilentRuns, testing::ValuesIn(SilentRunCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// Failures that need a setup or a drive of their own.

TEST_F(SilentSetup, NotEnoughSpaceEndsBeforeAnythingIsWritten) {
    if (!Exists("S:\\.sarvello-small")) GTEST_SKIP() << "no small volume behind S:";
    const std::string dest = "S:\\sarvello-silent-" + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(14u, Run("/S /D=" + dest));
    EXPECT_FALSE(Exists(dest));
    ExpectNothingWritten("not enough space");
}

// A copy of the setup whose Windows version (Wine's, per program name) or payload is not what
// it needs.
class SilentSetupCopy : public SilentSetup {
  protected:
    void SetUp() override {
        SilentSetup::SetUp();
        Exe = Temp + "\\" + ExeName;
        ASSERT_TRUE(CopyFileA(SetupPath().c_str(), Exe.c_str(), FALSE));
    }
    void TearDown() override {
        DeleteFileA(Exe.c_str());
        SilentSetup::TearDown();
    }
    std::string ExeName = "setup-silent-" + std::to_string(GetCurrentProcessId()) + ".exe";
    std::string Exe;
};

TEST_F(SilentSetupCopy, OldWindowsEndsWithItsCodeAndNoMessageBox) {
    const std::string appKey = "Software\\Wine\\AppDefaults\\" + ExeName;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, appKey.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("nt40"), 5);
    RegCloseKey(key);
    // A message box would keep it running until the wait gives up.
    const DWORD code = Run("/S /D=" + Dest, Exe);
    e2e::DeleteTree(HKEY_CURRENT_USER, appKey.c_str());
    EXPECT_EQ(11u, code);
    ExpectNothingWritten("old Windows");
    EXPECT_FALSE(e2e::KeyExists(HKEY_CURRENT_USER, ProductKey));
}

BOOL CALLBACK FirstLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;
}

TEST_F(SilentSetupCopy, DamagedPayloadEndsWithItsCodeAndNoMessageBox) {
    WORD language = 0;
    if (HMODULE image = LoadLibraryExA(Exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        EnumResourceLanguagesA(image, "FILES", "FILES", FirstLanguage,
                               reinterpret_cast<LONG_PTR>(&language));
        FreeLibrary(image);
    }
    HANDLE update = BeginUpdateResourceA(Exe.c_str(), FALSE);
    ASSERT_NE(nullptr, update);
    char notZlib[] = "not a zlib stream";
    ASSERT_TRUE(UpdateResourceA(update, "FILES", "FILES", language, notZlib, sizeof notZlib));
    ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
    EXPECT_EQ(12u, Run("/S /D=" + Dest, Exe));
    ExpectNothingWritten("damaged payload");
}

// /? shows every switch and exit code in a box of its own, installs nothing, and ends with 0 (with
// /S it shows nothing: silent_integrity_test).
TEST_F(SilentSetup, HelpBoxListsTheSwitchesAndExitCodes) {
    for (const char* arguments : {"/?"}) {
        TProcess setup(SetupPath(), {"TEMP=" + Temp, "TMP=" + Temp}, arguments);
        ASSERT_TRUE(setup.Started());
        const TDialog box = WaitForDialog(setup.Id());
        ASSERT_TRUE(box.Wnd) << arguments << ": no help box";
        EXPECT_EQ(0u, testsupport::TopLevelWindows(setup.Id(), Id::FormClassName).size())
            << "no wizard, shown or hidden";
        EXPECT_EQ("Sarvello Word Processor - Setup", box.Title);
        for (const char* part : {"/S", "/D=folder", "/COMPONENTS=", "/ALLUSERS", "/CURRENTUSER",
                                 "/ASSOC=", "/LAUNCH", "/LOG=file", "License Agreement",
                                 "14\tnot enough disk space", "15\ta file could not be written"})
            EXPECT_NE(std::string::npos, box.Text.find(part)) << part;
        SendMessageA(box.Button(IDOK), BM_CLICK, 0, 0);
        EXPECT_EQ(0u, setup.WaitForExit()) << arguments;
    }
    ExpectNothingWritten("help");
}

// ---------------------------------------------------------------------------------------------

// The same choices through the wizard and through switches: every file with its content, both
// logs (stamps aside), the registry values and the shortcuts come out the same.
TEST_F(SilentSetup, SilentAndInteractiveRunsWithTheSameChoicesLeaveTheSame) {
    {
        TProcess setup(SetupPath(), {"TEMP=" + Temp, "TMP=" + Temp});
        ASSERT_TRUE(setup.Started());
        HWND form = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (form = FindTopLevel(setup.Id(), Id::FormClassName)); }));
        const auto ctl = [&](int id) { return FindById(form, id); };
        const auto onPage = [&](int page) {
            return IsWindowVisible(ctl(Id::FirstPage + page)) &&
                   Text(ctl(Id::TopLbl)) == ResConst::PageTitles[page];
        };
        const auto next = [&](int page) {
            Click(ctl(Id::NextBtn));
            return WaitUntil([&] { return onPage(page); });
        };
        const auto setTicked = [&](int id, bool ticked) {
            HWND box = ctl(id);
            if ((SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) != ticked) Click(box);
            return WaitUntil(
                [&] { return (SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED) == ticked; });
        };
        ASSERT_TRUE(next(1));
        ASSERT_TRUE(next(2));
        SendMessageA(ctl(Id::DestDirEdt), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Dest.c_str()));
        ASSERT_TRUE(next(3));
        // The hyphenation module left out: a click on row 2's check box.
        HWND rows = ctl(Id::SelCompLstBx);
        const int height = static_cast<int>(SendMessageA(rows, LB_GETITEMHEIGHT, 0, 0));
        const int top = static_cast<int>(SendMessageA(rows, LB_GETTOPINDEX, 0, 0));
        const LPARAM at = MAKELPARAM(8, (2 - top) * height + height / 2);
        PostMessageA(rows, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(rows, WM_LBUTTONUP, 0, at);
        ASSERT_TRUE(WaitUntil([&] { return SendMessageA(rows, ui::CheckListGetState, 2, 0) == 0; }));
        // Shortcuts for the current user only.
        ASSERT_TRUE(next(4));
        ASSERT_TRUE(setTicked(Id::InstallToAllChkBx, false));
        ASSERT_TRUE(next(6));
        ASSERT_TRUE(setTicked(Id::AssocChkBx1, true)); // RTF besides COD
        ASSERT_TRUE(next(7));
        ASSERT_TRUE(setTicked(Id::FinishChkBx, false));
        Click(ctl(Id::NextBtn));
        ASSERT_EQ(0u, setup.WaitForExit());
    }
    testsupport::EndProcessesOfImage(Dest + "\\mrv.exe");
    const TInstalled interactive = Snapshot(Dest);
    ASSERT_GT(interactive.Files.size(), 300u) << "the wizard installed next to nothing";
    ASSERT_EQ(Sz("AB"), interactive.Choices.at("EXTENSIONS"));
    ASSERT_FALSE(Exists(Dest + "\\Hyphenation.dat")) << "the wizard's choice did not take";

    CleanMachine();
    ASSERT_TRUE(CreateDirectoryA(Root.c_str(), nullptr));
    EXPECT_EQ(0u, Run("/S /COMPONENTS=1,3,4,5 /CURRENTUSER /ASSOC=AB /D=" + Dest));
    testsupport::EndProcessesOfImage(Dest + "\\mrv.exe");
    const TInstalled silent = Snapshot(Dest);

    EXPECT_EQ(interactive.Choices, silent.Choices);
    EXPECT_EQ(interactive.Uninstall, silent.Uninstall);
    EXPECT_EQ(interactive.Links, silent.Links);
    EXPECT_EQ(interactive.Files.size(), silent.Files.size());
    for (const auto& [path, content] : interactive.Files) {
        const auto it = silent.Files.find(path);
        if (it == silent.Files.end()) {
            ADD_FAILURE() << "only the interactive run left " << path;
            continue;
        }
        EXPECT_TRUE(content == it->second) << path << " differs";
    }
}

// Counts the visible top-level windows of a process: {process id, count}.
BOOL CALLBACK CountVisibleWindows(HWND wnd, LPARAM p) {
    auto* seen = reinterpret_cast<std::pair<DWORD, int>*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(wnd, &owner);
    if (owner == seen->first && IsWindowVisible(wnd)) ++seen->second;
    return TRUE;
}

// A file another program holds: retried a few times over a few seconds, then the installation is
// abandoned with its exit code; no window shows meanwhile; "Install.log" lists what was copied;
// the diagnostic log tells the error, each answer and the exit code.
TEST_F(SilentSetup, HeldFileIsRetriedThenAbandonedWithoutAWindowAndLogged) {
    const std::string held = Shared + "\\Public\\Basic.wmq"; // the last file copied
    ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, (Shared + "\\Public").c_str(), nullptr));
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    const std::string diag = Root + "\\setup diag.log";

    DWORD code = STILL_ACTIVE;
    int visibleWindows = 0, looks = 0;
    {
        TProcess setup(SetupPath(), {"TEMP=" + Temp, "TMP=" + Temp},
                       "/S \"/LOG=" + diag + "\" /D=" + Dest);
        ASSERT_TRUE(setup.Started());
        const DWORD pid = setup.Id();
        // Looked at from here, while it runs and retries.
        while ((code = setup.WaitForExit(50)) == STILL_ACTIVE && looks < 400) {
            ++looks;
            std::pair<DWORD, int> seen(pid, 0);
            EnumWindows(CountVisibleWindows, reinterpret_cast<LPARAM>(&seen));
            visibleWindows += seen.second;
        }
    }
    CloseHandle(holder);

    EXPECT_EQ(15u, code);
    EXPECT_GT(looks, 20) << "it did not wait before giving up";
    EXPECT_EQ(0, visibleWindows);

    const auto installLog = testsupport::CrLfLines(testsupport::ReadBytes(Dest + "\\Install.log"));
    EXPECT_TRUE(Contains(installLog, "File Copy: " + Dest + "\\mrv.exe"));
    EXPECT_TRUE(Contains(installLog, "File Copy: " + Dest + "\\Hyphenation.dat"));
    EXPECT_FALSE(Contains(installLog, "File Copy: " + held));
    EXPECT_EQ(Sz(Dest), Values(HKEY_CURRENT_USER, InstallKey)["MAINDIR"]) << "choices saved";
    EXPECT_FALSE(Exists(Shared + "\\Update.log")) << "the finish step never came";
    EXPECT_FALSE(Exists(Links[0])) << "nor the shortcuts";

    // UTF-8 with its byte-order mark; each line begins with the time of day, and what follows
    // is compared.
    std::string text = testsupport::ReadBytes(diag);
    EXPECT_EQ("\xEF\xBB\xBF", text.substr(0, 3));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    for (const std::string& line : testsupport::CrLfLines(text))
        lines.push_back(line.size() > 13 ? line.substr(13) : line);
    ASSERT_FALSE(lines.empty()) << "no diagnostic log";
    EXPECT_EQ(0u, lines.front().rfind("Command line: ", 0)) << lines.front();
    const auto count = [&](const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    EXPECT_EQ(1, count("Written: " + Dest + "\\mrv.exe"));
    const std::string cannot = "Cannot write " + held + ": error 32";
    EXPECT_EQ(6, std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                  return l.rfind(cannot, 0) == 0;
              })) << "the first attempt and five retries, each with the sharing violation";
    EXPECT_EQ(5, count("Answer: Retry"));
    EXPECT_EQ(1, count("Answer: Abort"));
    EXPECT_EQ("Exit code 15: a file could not be written", lines.back());
    EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                  return l.rfind("Choices: destination \"" + Dest + "\", components 0,1,2,3,4,5", 0) == 0;
              }));
}

} // namespace
