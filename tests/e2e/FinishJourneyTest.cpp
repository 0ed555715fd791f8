// An ordinary first installation driven through every page to Finish, and everything it leaves
// behind checked against the sample product it came from: "Install.log" line by line,
// "Update.log", the shortcuts read back as shell links, the command lines the stand-in main
// program received, and the registry. Then the finish step abandoned without a word while
// another program holds "Update.log", and done again once it lets go; and a portable
// installation whose drive looks fixed once copying has started.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/Robot.h"
#include "tests/support/MountManager.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestProcesses.h"
#include "ui/MessageDialog.h"
#include "wizard/ControlIds.h"
#include "wizard/ResConst.h"

namespace {

using namespace robot;
namespace Id = WizardIds;

std::string SampleManifest; // "size name" per line, from the sample product generator

const char* const ProductKey = "Software\\Sarvello Word Processor";
const char* const InstallKey = "Software\\Sarvello Word Processor\\Install";
const char* const InternalKey = "Software\\Sarvello Word Processor\\Internal";
const char* const UninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sarvello Word Processor";
const char* const LinkName = "Sarvello Word Processor.lnk";
const char* const LinkDescription =
    "Compact, fast-loading, but still powerful and efficient word processor.";

// --- what the test reads ---------------------------------------------------------------------

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = {};
    return SHGetFolderPathA(nullptr, csidl, nullptr, 0, path) == S_OK ? path : "";
}

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}


void DeleteFolderTree(const std::string& folder) {
    std::vector<std::string> entries;
    testsupport::ListTree(folder, entries);
    // Deepest first: a folder's entries come after it in the listing.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (!DeleteFileA(it->c_str())) RemoveDirectoryA(it->c_str());
    RemoveDirectoryA(folder.c_str());
}

void DeleteKeyTree(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[256];
    for (;;) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        DeleteKeyTree(key, name);
    }
    RegCloseKey(key);
    RegDeleteKeyA(root, path.c_str());
}

struct TValue {
    bool Exists = false;
    DWORD Type = 0;
    std::string Data;
};

TValue ReadValue(HKEY root, const char* path, const char* name) {
    TValue v;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &v.Type, nullptr, &size) == ERROR_SUCCESS) {
        v.Data.resize(size);
        v.Exists = RegQueryValueExA(key, name, nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(v.Data.data()), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return v;
}

std::string Sz(const std::string& text) {
    return text + '\0';
}
std::string Dword(DWORD n) {
    return std::string(reinterpret_cast<const char*>(&n), 4);
}

struct TLink {
    bool Loaded = false;
    std::string Target, WorkingFolder, Description, Arguments;
};

// Read back by the system's own shell link object.
TLink ReadLink(const std::string& path) {
    TLink link;
    IShellLinkA* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell))))
        return link;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        const std::wstring wide(path.begin(), path.end());
        if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
            char text[MAX_PATH * 2] = {};
            shell->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
            link.Target = text;
            text[0] = 0;
            shell->GetWorkingDirectory(text, sizeof text);
            link.WorkingFolder = text;
            text[0] = 0;
            shell->GetDescription(text, sizeof text);
            link.Description = text;
            text[0] = 0;
            shell->GetArguments(text, sizeof text);
            link.Arguments = text;
            link.Loaded = true;
        }
        file->Release();
    }
    shell->Release();
    return link;
}

// --- what the sample product says ------------------------------------------------------------

struct TProductFile {
    std::string Name;
    std::int64_t Size;
};

std::vector<TProductFile> ProductFiles() {
    std::vector<TProductFile> files;
    std::ifstream in(SampleManifest);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        files.push_back({line.substr(blank + 1), std::stoll(line.substr(0, blank))});
    }
    return files;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The product's files that land in the shared public folder, as the list of shared files names
// them: the spell checker (with the British copy of the one cache), the templates, the clip
// library and the sound scheme. Files that may be changed by their users carry "\t!".
std::vector<std::string> SharedFileLines(const std::string& publicFolder) {
    std::vector<std::string> lines;
    const std::string spell = publicFolder + "Spellcheck\\";
    for (const char* name : {"English (American).dvk", "English (American).cache",
                             "English (British).dvk", "English (British).cache", "userdicen.tlx"})
        lines.push_back(spell + name + "\t!");
    for (const char* name : {"english.zlx", "us.zlx", "uk.zlx"})
        lines.push_back(spell + name);
    for (const TProductFile& f : ProductFiles())
        if (StartsWith(f.Name, "Templates\\") || StartsWith(f.Name, "Clip Library\\"))
            lines.push_back(publicFolder + f.Name + "\t!");
    lines.push_back(publicFolder + "Basic.wmq");
    // The order of "Update.log": the user locale's, case aside.
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a.data(),
                              static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size())) == CSTR_LESS_THAN;
    });
    return lines;
}

std::string StampLine(const std::string& stampBytes) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string line = "*";
    for (const unsigned char b : stampBytes) {
        line += Hex[b >> 4];
        line += Hex[b & 15];
    }
    return line;
}

// --- the journey -----------------------------------------------------------------------------

bool Ticked(HWND box) {
    return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

class FinishJourney : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SampleManifest.empty()) << "no --manifest= given";
        Root = "F:\\sarvello-finish-" + std::to_string(GetCurrentProcessId());
        Dest = Root + "\\Sarvello";
        CommonAppData = ShellFolder(CSIDL_COMMON_APPDATA);
        Shared = CommonAppData + "\\Sarvello\\";
        for (const int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                                CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY}) {
            const std::string folder = ShellFolder(csidl);
            ASSERT_FALSE(folder.empty()) << csidl;
            Links.push_back(folder + "\\" + LinkName);
        }
        Temp = std::string(getenv("TEMP") ? getenv("TEMP") : "C:\\windows\\temp") +
               "\\sarvello-finish-" + std::to_string(GetCurrentProcessId());
        CleanMachine();
        ASSERT_TRUE(CreateDirectoryA(Root.c_str(), nullptr));
        CreateDirectoryA(Temp.c_str(), nullptr);
        Setup = std::make_unique<TProcess>(SetupPath(),
                                           std::vector<std::string>{"TEMP=" + Temp, "TMP=" + Temp});
        ASSERT_TRUE(Setup->Started());
        ASSERT_TRUE(WaitUntil([&] {
            return (Form = FindTopLevel(Setup->Id(), Id::FormClassName)) != nullptr;
        })) << "the wizard did not show";
    }
    void TearDown() override {
        Setup.reset();
        testsupport::EndProcessesOfImage(Dest + "\\mrv.exe");
        CleanMachine();
        DeleteFolderTree(Temp);
    }
    // A first installation finds nothing of the product, and the test leaves nothing of it.
    void CleanMachine() {
        DeleteKeyTree(HKEY_CURRENT_USER, ProductKey);
        DeleteKeyTree(HKEY_LOCAL_MACHINE, UninstallKey);
        DeleteFolderTree(Root);
        DeleteFolderTree(Shared);
        for (const std::string& link : Links)
            DeleteFileA(link.c_str());
    }

    HWND Ctl(int id) const { return FindById(Form, id); }
    bool OnPage(std::uint8_t page) const {
        return IsWindowVisible(Ctl(Id::FirstPage + page)) &&
               Text(Ctl(Id::TopLbl)) == ResConst::PageTitles[page];
    }
    void Next(std::uint8_t expectedPage) {
        Click(Ctl(Id::NextBtn));
        ASSERT_TRUE(WaitUntil([&] { return OnPage(expectedPage); }))
            << "page " << int(expectedPage) << " did not show";
    }
    void SetTicked(int id, bool ticked) {
        HWND box = Ctl(id);
        if (Ticked(box) != ticked) Click(box);
        ASSERT_TRUE(WaitUntil([&] { return Ticked(box) == ticked; })) << id;
    }
    // Welcome to the finish page: the destination typed in, every component kept, for anyone,
    // the DOCX box ticked besides the COD box of a first run.
    void WalkToTheFinishPage(bool launch) {
        Next(1);
        Next(2);
        SendMessageA(Ctl(Id::DestDirEdt), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Dest.c_str()));
        Next(3);
        Next(4);
        ASSERT_TRUE(Ticked(Ctl(Id::InstallToAllChkBx)));
        Next(6); // the installing page passes on by itself once copying has ended
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i == 1, Ticked(Ctl(Id::AssocChkBx1 + i))) << i;
        SetTicked(Id::AssocChkBx1 + 3, true);
        Next(7);
        SetTicked(Id::FinishChkBx, launch);
    }
    // The stand-in's own record of every command line it was started with.
    std::vector<std::string> CommandLines(std::size_t atLeast) const {
        std::vector<std::string> lines;
        WaitUntil([&] {
            lines = testsupport::CrLfLines(testsupport::ReadBytes(Dest + "\\mrv-commands.log"));
            if (lines.size() == 1 && lines[0] == "<unterminated><missing>") lines.clear();
            return lines.size() >= atLeast;
        });
        return lines;
    }
    std::size_t RunningStandIns() const {
        return testsupport::ProcessesOfImage(Dest + "\\mrv.exe").size();
    }
    std::string Quoted(const std::string& program) const { return "\"" + program + "\""; }

    std::string Root, Dest, CommonAppData, Shared, Temp;
    std::vector<std::string> Links; // all users: Programs, desktop; then the current user's
    std::unique_ptr<TProcess> Setup;
    HWND Form = nullptr;
};

class FinishJourneyLaunch : public FinishJourney, public testing::WithParamInterface<bool> {};

TEST_P(FinishJourneyLaunch, AnOrdinaryFirstInstallationLeavesExactlyWhatItShould) {
    const bool launch = GetParam();
    WalkToTheFinishPage(launch);
    if (HasFatalFailure()) return;
    Click(Ctl(Id::NextBtn)); // Finish
    ASSERT_EQ(0u, Setup->WaitForExit());
    const std::string program = Dest + "\\mrv.exe";

    // The command lines the main program received: the chosen document types, then the launch.
    std::vector<std::string> expectedCommands = {Quoted(program) + " -assoc mevo_cod_docx"};
    if (launch) expectedCommands.push_back(Quoted(program));
    EXPECT_EQ(expectedCommands, CommandLines(expectedCommands.size()));
    if (launch) {
        // The launched program is still running: its window is open.
        EXPECT_EQ(1u, RunningStandIns());
        testsupport::EndProcessesOfImage(program);
        EXPECT_EQ(Dword(20005000), ReadValue(HKEY_CURRENT_USER, InternalKey, "LastRunVer").Data);
    } else {
        EXPECT_TRUE(WaitUntil([&] { return RunningStandIns() == 0; }));
        EXPECT_EQ(expectedCommands, CommandLines(expectedCommands.size()));
        EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, InternalKey, "LastRunVer").Exists);
    }

    // "Install.log": what this installation made, in the order made. The shared files (but for
    // the sound scheme) are no part of it; nor are the setup's own small files.
    const std::vector<std::string> expectedLog = {
        "Made Dir: " + Shared + "Hidden\\",
        "Made Dir: " + Dest + "\\",
        "File Copy: " + Dest + "\\mrv.exe",
        "File Copy: " + Dest + "\\License.txt",
        "File Copy: " + Dest + "\\Hyphenation.dat",
        "File Copy: " + Shared + "Public\\Basic.wmq",
        "File Copy: " + Links[0],
        "File Copy: " + Links[1],
    };
    EXPECT_EQ(expectedLog, testsupport::CrLfLines(testsupport::ReadBytes(Dest + "\\Install.log")));

    // "Update.log": one group under this installation's stamp, every shared file once, sorted.
    const std::string stamp = testsupport::ReadBytes(Shared + "Hidden\\install_stamp");
    ASSERT_EQ(8u, stamp.size());
    std::vector<std::string> expectedUpdate = SharedFileLines(Shared + "Public\\");
    EXPECT_EQ(8u + 19 + 273 + 1, expectedUpdate.size());
    expectedUpdate.insert(expectedUpdate.begin(), StampLine(stamp));
    EXPECT_EQ(expectedUpdate, testsupport::CrLfLines(testsupport::ReadBytes(Shared + "Update.log")));
    // Every listed file is there.
    for (std::size_t i = 1; i < expectedUpdate.size(); ++i) {
        std::string path = expectedUpdate[i];
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "\t!") == 0)
            path.resize(path.size() - 2);
        EXPECT_TRUE(FileExists(path)) << path;
    }

    // The shortcuts for anyone, and none for the current user alone.
    for (int i = 0; i < 2; ++i) {
        const TLink link = ReadLink(Links[i]);
        ASSERT_TRUE(link.Loaded) << Links[i];
        EXPECT_EQ(program, link.Target);
        EXPECT_EQ(Dest, link.WorkingFolder);
        EXPECT_EQ(LinkDescription, link.Description);
        EXPECT_EQ("", link.Arguments);
    }
    EXPECT_FALSE(FileExists(Links[2]));
    EXPECT_FALSE(FileExists(Links[3]));

    // The choices for the next run, and the entry in the list of installed programs.
    std::int64_t productBytes = 0;
    for (const TProductFile& f : ProductFiles())
        productBytes += f.Size;
    const struct {
        HKEY Root;
        const char* Key;
        const char* Name;
        DWORD Type;
        std::string Data;
    } values[] = {
        {HKEY_CURRENT_USER, InstallKey, "MAINDIR", REG_SZ, Sz(Dest)},
        {HKEY_CURRENT_USER, InstallKey, "COMPS (1.6.6.2)", REG_DWORD, Dword(2147483646)},
        {HKEY_CURRENT_USER, InstallKey, "INSTALLTOALL", REG_DWORD, Dword(1)},
        {HKEY_CURRENT_USER, InstallKey, "EXTENSIONS", REG_SZ, Sz("BD")},
        {HKEY_CURRENT_USER, InstallKey, "LAUNCH", REG_DWORD, Dword(launch ? 1 : 0)},
        {HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", REG_SZ, Sz("Sarvello Word Processor")},
        {HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString", REG_SZ,
         Sz(Quoted(program) + " -ui")},
        // Every component is installed: the whole product, in KB rounded up.
        {HKEY_LOCAL_MACHINE, UninstallKey, "EstimatedSize", REG_DWORD,
         Dword(static_cast<DWORD>((productBytes + 1023) / 1024))},
    };
    for (const auto& v : values) {
        const TValue got = ReadValue(v.Root, v.Key, v.Name);
        EXPECT_TRUE(got.Exists) << v.Name;
        EXPECT_EQ(v.Type, got.Type) << v.Name;
        EXPECT_EQ(v.Data, got.Data) << v.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(Setup, FinishJourneyLaunch, testing::Values(true, false),
                         [](const auto& p) { return p.param ? "Launched" : "NotLaunched"; });

// "Update.log" held by another program: Finish ends the step without a message, the wizard stays
// on the finish page and nothing is launched; once the file is free, Finish again completes.
TEST_F(FinishJourney, AHeldUpdateLogAbandonsTheFinishStepSilentlyUntilItIsFree) {
    WalkToTheFinishPage(true);
    if (HasFatalFailure()) return;
    const std::string program = Dest + "\\mrv.exe";
    // The association command has come and gone.
    ASSERT_EQ(1u, CommandLines(1).size());
    ASSERT_TRUE(WaitUntil([&] { return RunningStandIns() == 0; }));

    HANDLE held = CreateFileA((Shared + "Update.log").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    // Sent, not posted: it returns once the wizard has handled the press.
    SendMessageA(Ctl(Id::NextBtn), BM_CLICK, 0, 0);
    EXPECT_TRUE(OnPage(7));
    EXPECT_EQ(nullptr, FindTopLevel(Setup->Id(), "#32770")) << "a message was shown";
    EXPECT_EQ(0u, RunningStandIns()) << "the main program was launched";
    EXPECT_EQ(STILL_ACTIVE, Setup->WaitForExit(0));
    CloseHandle(held);
    EXPECT_EQ("", testsupport::ReadBytes(Shared + "Update.log"));

    Click(Ctl(Id::NextBtn));
    ASSERT_EQ(0u, Setup->WaitForExit());
    EXPECT_EQ((std::vector<std::string>{Quoted(program) + " -assoc mevo_cod_docx", Quoted(program)}),
              CommandLines(2));
    const std::vector<std::string> update = testsupport::CrLfLines(testsupport::ReadBytes(Shared + "Update.log"));
    ASSERT_FALSE(update.empty());
    EXPECT_EQ(StampLine(testsupport::ReadBytes(Shared + "Hidden\\install_stamp")), update[0]);
    EXPECT_EQ(1 + SharedFileLines(Shared + "Public\\").size(), update.size());
}

// A stick pulled and put back while a question holds the copy, and now taken for a fixed drive:
// the installation began as a portable one and ends as one, with nothing registered, linked or
// shared for files on a stick.
TEST_F(FinishJourney, PortableModeDecidedWhenCopyingStartsHoldsToTheEnd) {
    using testsupport::TDriveType;
    const char letter = testsupport::FreeDriveLetter();
    const std::string stick = Root + "\\stick";
    ASSERT_TRUE(CreateDirectoryA(stick.c_str(), nullptr));
    const std::string unixStick = testsupport::UnixPath(stick);
    auto mounted = std::make_unique<testsupport::TMountedDrive>(letter, unixStick,
                                                                TDriveType::Removable);
    ASSERT_TRUE(mounted->Mounted());
    const std::string drive = std::string(1, letter) + ":\\";
    ASSERT_EQ(static_cast<UINT>(DRIVE_REMOVABLE), GetDriveTypeA(drive.c_str()));
    const std::string dest = drive + "Sarvello";
    ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
    // The first file of the installation, held: its question keeps the copy waiting.
    HANDLE held = CreateFileA((dest + "\\mrv.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    Next(1);
    Next(2);
    SendMessageA(Ctl(Id::DestDirEdt), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dest.c_str()));
    Next(3);
    Next(4);
    ASSERT_TRUE(Ctl(Id::InstallToAllChkBx)) << "the ready page has no scope check box";
    EXPECT_FALSE(IsWindowVisible(Ctl(Id::InstallToAllChkBx))) << "portable: no such choice";
    Click(Ctl(Id::NextBtn));
    TDialog retry = WaitForDialog(Setup->Id());
    ASSERT_TRUE(retry.Wnd) << "no question about the held file";

    mounted->Unmount();
    mounted = std::make_unique<testsupport::TMountedDrive>(letter, unixStick, TDriveType::Fixed);
    ASSERT_TRUE(mounted->Mounted());
    ASSERT_EQ(static_cast<UINT>(DRIVE_FIXED), GetDriveTypeA(drive.c_str()));
    CloseHandle(held);
    Click(retry.Button(mrRetry));

    // Portable to the end: no associations page, Finish.
    ASSERT_TRUE(WaitUntil([&] { return OnPage(7) || OnPage(6); }));
    ASSERT_TRUE(OnPage(7)) << "the associations page of an ordinary installation";
    SetTicked(Id::FinishChkBx, false);
    Click(Ctl(Id::NextBtn));
    ASSERT_EQ(0u, Setup->WaitForExit());

    // The test made mrv.exe empty to hold it: after Retry it has the payload's bytes.
    const std::string product = SampleManifest.substr(0, SampleManifest.find_last_of('\\') + 1) +
                                "product\\mrv.exe";
    const std::string expected = testsupport::ReadBytes(product);
    ASSERT_GT(expected.size(), 1000u) << product;
    const std::string written = testsupport::ReadBytes(dest + "\\mrv.exe");
    EXPECT_EQ(expected.size(), written.size());
    EXPECT_TRUE(expected == written) << "mrv.exe is not the payload's";
    EXPECT_TRUE(FileExists(dest + "\\Basic.wmq")) << "the shared files stay on the stick";
    EXPECT_FALSE(FileExists(dest + "\\Install.log"));
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName").Exists);
    for (const std::string& link : Links)
        EXPECT_FALSE(FileExists(link)) << link;
    EXPECT_FALSE(FileExists(Shared + "Update.log"));
    // The setup would start the stand-in without waiting: it writes its line only once it runs.
    // A launched one never ends by itself, so it is ended before the log is read.
    const std::string program = dest + "\\mrv.exe";
    WaitUntil([&] { return testsupport::ProcessesOfImage(program).empty(); });
    testsupport::EndProcessesOfImage(program);
    EXPECT_FALSE(FileExists(dest + "\\mrv-commands.log")) << "no association command, no launch";
    EXPECT_EQ(Sz(dest), ReadValue(HKEY_CURRENT_USER, InstallKey, "MAINDIR").Data);
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--setup=", 8) == 0) robot::SetSetupPath(argv[i] + 8);
        if (std::strncmp(argv[i], "--manifest=", 11) == 0)
            SampleManifest = testsupport::WinePath(argv[i] + 11);
    }
    if (robot::SetupPath().empty()) {
        std::fprintf(stderr, "usage: %s --setup=SETUP.EXE --manifest=SAMPLE-MANIFEST\n", argv[0]);
        return 2;
    }
    // The shell link object of the read-back.
    OleInitialize(nullptr);
    const int result = RUN_ALL_TESTS();
    OleUninitialize();
    return result;
}
