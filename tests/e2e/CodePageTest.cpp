// The setup on systems whose ANSI code page is not the Western one, and on a Western system whose
// user and destination are named outside it. Each row runs under the locale of its code page
// (CTest starts this program once per locale); a run whose code page has no row fails.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/Robot.h"
#include "tests/e2e/WizardFixture.h"
#include "tests/support/MountManager.h"
#include "tests/support/TestFiles.h"
#include "wizard/ControlIds.h"
#include "wizard/ResConst.h"

namespace {

using e2e::InstallKey;
using e2e::ProductKey;

std::wstring W(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}
std::string U(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                        nullptr, nullptr);
    return utf8;
}
// The code page's bytes of a text; empty when the code page cannot hold it.
std::string Ansi(const std::string& utf8) {
    const std::wstring wide = W(utf8);
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                      static_cast<int>(wide.size()), nullptr, 0, nullptr, &lost);
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        ansi.data(), n, nullptr, &lost);
    return lost ? std::string() : ansi;
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(W(folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = U(entry.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

void DeleteTree(const std::string& path) {
    for (const std::string& name : Entries(path)) {
        const std::string full = path + "\\" + name;
        if (GetFileAttributesW(W(full).c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            DeleteTree(full);
        else
            DeleteFileW(W(full).c_str());
    }
    RemoveDirectoryW(W(path).c_str());
}

std::string ReadAll(const std::string& path) {
    const HANDLE file = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    return lines;
}

std::string LongPath(const std::string& path) {
    wchar_t buffer[MAX_PATH * 2] = {};
    return GetLongPathNameW(W(path).c_str(), buffer, MAX_PATH * 2) ? U(buffer) : std::string();
}

std::string MainDir() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, W(InstallKey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    wchar_t value[MAX_PATH * 2] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(key, L"MAINDIR", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? U(value) : std::string();
}

std::string ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return SHGetFolderPathW(nullptr, csidl, nullptr, 0, path) == S_OK ? U(path) : std::string();
}

// The setup started through the wide call, as Explorer starts it, and waited for.
DWORD RunSetup(const std::string& arguments, const std::vector<std::string>& environment = {}) {
    std::wstring line = L"\"" + W(robot::SetupPath()) + L"\" " + W(arguments);
    line.push_back(L'\0');
    std::wstring block;
    if (!environment.empty()) {
        const LPWCH own = GetEnvironmentStringsW();
        for (const wchar_t* p = own; *p; p += wcslen(p) + 1) {
            const std::wstring entry = p;
            bool replaced = false;
            for (const std::string& e : environment)
                if (_wcsnicmp(entry.c_str(), W(e.substr(0, e.find('=') + 1)).c_str(),
                              e.find('=') + 1) == 0)
                    replaced = true;
            if (!replaced) block += entry + L'\0';
        }
        FreeEnvironmentStringsW(own);
        for (const std::string& e : environment)
            block += W(e) + L'\0';
        block += L'\0';
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                        environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                        environment.empty() ? nullptr : block.data(), nullptr, &startup, &process))
        return 0xFFFFFFFF;
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

struct TCodePageRow {
    UINT CodePage;
    const char* Parent; // made by the test only when it is not the drive
    const char* Dest;
    // The code page holds the destination: "Install.log" names it as it is. Otherwise in short
    // form, which names the same files.
    bool HeldByCodePage;
};

// ソ (83 5C) and 表 (95 5C) in 932, 功 (A5 5C) in 950: their second byte is "\".
const TCodePageRow CodePageRows[] = {
    {932, "C:\\ソフト", "C:\\ソフト\\表", true},
    {950, "C:\\軟體", "C:\\軟體\\功", true},
    {1252, "C:\\Программы", "C:\\Программы\\Sarvello", false},
};

const TCodePageRow* RowOfThisCodePage() {
    for (const TCodePageRow& row : CodePageRows)
        if (row.CodePage == GetACP()) return &row;
    return nullptr;
}

class CodePages : public testing::Test {
  protected:
    void SetUp() override {
        CoInitialize(nullptr);
        Row = RowOfThisCodePage();
        ASSERT_NE(nullptr, Row) << "no row for code page " << GetACP();
        Shared = ShellFolder(CSIDL_COMMON_APPDATA) + "\\Sarvello";
        Clean();
    }
    void TearDown() override {
        Clean();
        CoUninitialize();
    }
    void Clean() {
        e2e::DeleteTree(HKEY_CURRENT_USER, ProductKey);
        DeleteTree(Row->Parent);
        DeleteTree(Shared);
        for (const int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY})
            DeleteFileW(W(ShellFolder(csidl) + "\\Sarvello Word Processor.lnk").c_str());
    }
    const TCodePageRow* Row = nullptr;
    std::string Shared;
};

// "Install.log" in the code page, every line naming something that exists: the destination as
// it is where the code page holds it, else in short form.
void ExpectInstallLogOf(const TCodePageRow& row, const std::vector<std::string>& lines) {
    const std::string dest = row.Dest;
    ASSERT_FALSE(lines.empty());
    const std::string fileCopy = "File Copy: ";
    if (row.HeldByCodePage) {
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                         Ansi(fileCopy + dest + "\\mrv.exe")));
        // The folders as ForceFolders was given them: the destination's with its separator.
        EXPECT_NE(lines.end(),
                  std::find(lines.begin(), lines.end(), Ansi("Made Dir: " + dest + "\\")));
    } else {
        bool mainProgram = false;
        for (const std::string& line : lines) {
            EXPECT_FALSE(Ansi(line).empty()) << line; // ASCII: the short form
            EXPECT_EQ(std::string::npos, line.find('?')) << line;
            if (line.rfind(fileCopy, 0) == 0 && LongPath(line.substr(fileCopy.size())) ==
                                                    dest + "\\mrv.exe")
                mainProgram = true;
        }
        EXPECT_TRUE(mainProgram) << "no short-form line names " << dest << "\\mrv.exe";
    }
}

TEST_F(CodePages, SilentInstallPutsEveryFileInsideTheFolderAndLogsItInTheCodePage) {
    const std::string dest = Row->Dest;
    const std::string diagnostic = std::string("C:\\sarvello-codepage-") +
                                   std::to_string(GetCurrentProcessId()) + ".log";
    ASSERT_EQ(0u, RunSetup("/S \"/LOG=" + diagnostic + "\" /D=" + dest));

    // Everything inside the folder, nothing beside it, no folder cut at a trail byte.
    for (const char* name : {"mrv.exe", "License.txt", "Hyphenation.dat", "Install.log"})
        EXPECT_TRUE(Exists(dest + "\\" + name)) << name;
    EXPECT_EQ(std::vector<std::string>{dest.substr(std::string(Row->Parent).size() + 1)},
              Entries(Row->Parent));
    const std::vector<std::string> root = Entries("C:");
    for (const std::string& name : root)
        EXPECT_EQ(std::string::npos, name.find("mrv.exe")) << name;
    EXPECT_EQ(dest, MainDir());

    const std::vector<std::string> lines = Lines(ReadAll(dest + "\\Install.log"));
    ExpectInstallLogOf(*Row, lines);

    // The diagnostic log in UTF-8 names the destination in full.
    const std::string diag = ReadAll(diagnostic);
    DeleteFileW(W(diagnostic).c_str());
    EXPECT_EQ("\xEF\xBB\xBF", diag.substr(0, 3));
    EXPECT_NE(std::string::npos, diag.find("Written: " + dest + "\\mrv.exe"));

    // A reinstall keeps every line once.
    ASSERT_EQ(0u, RunSetup("/S /D=" + dest));
    std::vector<std::string> again = Lines(ReadAll(dest + "\\Install.log"));
    EXPECT_EQ(lines, again);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again.end(), std::adjacent_find(again.begin(), again.end()));
}

// The same destination typed into the destination page's edit, and picked in its folder list:
// Next takes over the whole name, whether the code page holds it or not.
class CodePageWizard : public CodePages {
  protected:
    void SetUp() override {
        CodePages::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(CreateDirectoryW(W(Row->Parent).c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(W(Row->Dest).c_str(), nullptr));
        Setup = std::make_unique<robot::TProcess>(robot::SetupPath());
        ASSERT_TRUE(Setup->Started());
        ASSERT_TRUE(robot::WaitUntil([&] {
            return (Form = robot::FindTopLevel(Setup->Id(), WizardIds::FormClassName)) != nullptr;
        })) << "the wizard did not show";
        Move(WizardIds::NextBtn, 1);
        Move(WizardIds::NextBtn, 2);
    }
    void TearDown() override {
        Setup.reset();
        CodePages::TearDown();
    }
    HWND Ctl(int id) const { return robot::FindById(Form, id); }
    void Move(int button, std::uint8_t page) {
        robot::Click(Ctl(button));
        ASSERT_TRUE(robot::WaitUntil([&] {
            return IsWindowVisible(Ctl(WizardIds::FirstPage + page)) &&
                   robot::Text(Ctl(WizardIds::TopLbl)) == ResConst::PageTitles[page];
        })) << "page " << int(page);
    }
    static std::string WindowText(HWND wnd) {
        wchar_t text[MAX_PATH] = {};
        SendMessageW(wnd, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text));
        return U(text);
    }
    std::string Edit() const { return WindowText(Ctl(WizardIds::DestDirEdt)); }
    HWND ListBox() const {
        return GetDlgItem(Ctl(WizardIds::DestDirLstBx), WizardIds::DestDirLstBx);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const int count = static_cast<int>(SendMessageW(ListBox(), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[MAX_PATH] = {};
            SendMessageW(ListBox(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            rows.push_back(U(text));
        }
        return rows;
    }
    // A click on the row that shows the path, as the mouse gives it.
    // The drive's row, the parent's row below it, then the destination's row, each taken into
    // the edit exactly.
    void PickThroughTheList(const std::string& dest) {
    ClickRowOf("C:\\");
    ASSERT_TRUE(robot::WaitUntil([&] { return Edit() == "C:\\Sarvello"; }, 5000)) << Edit();
    ClickRowOf(Row->Parent);
    ASSERT_TRUE(robot::WaitUntil([&] { return Edit() == Row->Parent; }, 5000)) << Edit();
    ClickRowOf(dest);
    ASSERT_TRUE(robot::WaitUntil([&] { return Edit() == dest; }, 5000)) << Edit();
    }

    void ClickRowOf(const std::string& path) {
        const std::vector<std::string> rows = Rows();
        const auto at = std::find(rows.begin(), rows.end(), path);
        std::string shown;
        for (const std::string& r : rows)
            shown += " [" + r + "]";
        ASSERT_NE(rows.end(), at) << "no row shows " << path << ":" << shown;
        const int row = static_cast<int>(at - rows.begin());
        const HWND box = ListBox();
        SendMessageW(box, LB_SETTOPINDEX, row, 0);
        const int top = static_cast<int>(SendMessageW(box, LB_GETTOPINDEX, 0, 0));
        const LPARAM point = MAKELPARAM(60, (row - top) * 17 + 8);
        PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW(box, WM_LBUTTONUP, 0, point);
    }
    // Types over the edit's whole text through the keyboard's path into the edit.
    void TypeOver(const std::string& text) {
        const HWND edit = Ctl(WizardIds::DestDirEdt);
        ASSERT_TRUE(robot::WaitUntil([&] { return robot::FocusOf(Form) == edit; }))
            << "the edit has not the keyboard";
        SendMessageW(edit, EM_SETSEL, 0, -1);
        robot::TypeText(Form, text);
        ASSERT_TRUE(robot::WaitUntil([&] { return Edit() == text; }, 5000)) << Edit();
    }
    std::unique_ptr<robot::TProcess> Setup;
    HWND Form = nullptr;
};

TEST_F(CodePageWizard, TypedAndPickedDestinationsAreTakenOverWhole) {
    const std::string dest = Row->Dest;
    // Typed, with the final separator that the page drops, over the whole proposed text.
    TypeOver(dest + "\\");
    Move(WizardIds::NextBtn, 3);
    Move(WizardIds::BackBtn, 2);
    EXPECT_EQ(dest, Edit());

    // Picked through the folder list.
    ASSERT_NO_FATAL_FAILURE(PickThroughTheList(dest));
    Move(WizardIds::NextBtn, 3);
    Move(WizardIds::BackBtn, 2);
    EXPECT_EQ(dest, Edit());
}

// Folders named in three scripts, of which a Western code page holds none: each listed under its
// own name, in the order of the user's locale without regard to case, and picked exactly.
TEST_F(CodePageWizard, FoldersInThreeScriptsAreListedSortedAndPickedExactly) {
    const std::string dest = Row->Dest;
    const std::vector<std::string> sorted = {"Αλφα", "Ωμέγα", "дача", "Дом", "鬼"};
    for (const char* name : {"鬼", "Дом", "Ωμέγα", "дача", "Αλφα"})
        ASSERT_TRUE(CreateDirectoryW(W(dest + "\\" + name).c_str(), nullptr)) << name;
    ASSERT_NO_FATAL_FAILURE(PickThroughTheList(dest));

    std::vector<std::string> subfolders;
    for (const std::string& name : sorted)
        subfolders.push_back(dest + "\\" + name);
    const std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), subfolders.size());
    EXPECT_EQ(subfolders, std::vector<std::string>(rows.end() - static_cast<std::ptrdiff_t>(
                                                                  subfolders.size()),
                                                   rows.end()));
    for (const std::string& name : {std::string("Ωμέγα"), std::string("鬼")}) {
        ClickRowOf(dest + "\\" + name);
        ASSERT_TRUE(robot::WaitUntil([&] { return Edit() == dest + "\\" + name; }, 5000))
            << Edit();
        ClickRowOf(dest);
        ASSERT_TRUE(robot::WaitUntil([&] { return Edit() == dest; }, 5000)) << Edit();
    }
}

// A drive whose label the code page cannot hold (Japanese on a Western system) is listed under its
// label, in the box's form: the letter and the label in the case of the letter, in brackets.
TEST_F(CodePageWizard, DriveLabelOutsideTheCodePageShowsInTheDriveBox) {
    const std::string folder = std::string("C:\\sarvello-label-") +
                               std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(W(folder).c_str(), nullptr));
    struct TRemove {
        std::string Folder;
        ~TRemove() { DeleteTree(Folder); }
    } remove{folder};
    const std::string label = "Daten 日本語";
    const HANDLE file = CreateFileW(W(folder + "\\.windows-label").c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, label.data(), static_cast<DWORD>(label.size()), &written, nullptr);
    CloseHandle(file);

    const char letter = testsupport::FreeDriveLetter('F');
    testsupport::TMountedDrive drive(letter, testsupport::UnixPath(folder),
                                     testsupport::TDriveType::Fixed);
    ASSERT_TRUE(drive.Mounted());
    const std::string expected = std::string{static_cast<char>(letter | 0x20)} + ": [daten 日本語]";
    const HWND box = GetDlgItem(Ctl(WizardIds::DestDirCmbBx), WizardIds::DestDirCmbBx);
    std::vector<std::string> entries;
    // The box follows the drives within a second or so.
    ASSERT_TRUE(robot::WaitUntil([&] {
        entries.clear();
        const int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[MAX_PATH] = {};
            SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            entries.push_back(U(text));
        }
        return std::find(entries.begin(), entries.end(), expected) != entries.end();
    })) << [&] {
        std::string shown;
        for (const std::string& e : entries)
            shown += " [" + e + "]";
        return "no entry " + expected + ":" + shown;
    }();
}

// A destination typed through the edit, letter by letter, is where the wizard installs.
TEST_F(CodePageWizard, TypedDestinationIsWhereTheWizardInstalls) {
    const std::string dest = Row->Dest;
    ASSERT_TRUE(RemoveDirectoryW(W(dest).c_str())) << "the setup makes the folder itself";
    TypeOver(dest);
    Move(WizardIds::NextBtn, 3);
    Move(WizardIds::NextBtn, 4);
    Move(WizardIds::NextBtn, 6); // through the copying, which moves on by itself
    Move(WizardIds::NextBtn, 7);
    const HWND launch = Ctl(WizardIds::FinishChkBx);
    if (SendMessageW(launch, BM_GETCHECK, 0, 0) == BST_CHECKED) robot::Click(launch);
    ASSERT_TRUE(robot::WaitUntil(
        [&] { return SendMessageW(launch, BM_GETCHECK, 0, 0) != BST_CHECKED; }));
    robot::Click(Ctl(WizardIds::NextBtn));
    EXPECT_EQ(0u, Setup->WaitForExit(60000));

    for (const char* name : {"mrv.exe", "License.txt", "Install.log"})
        EXPECT_TRUE(Exists(dest + "\\" + name)) << name;
    EXPECT_EQ(dest, MainDir());
    ExpectInstallLogOf(*Row, Lines(ReadAll(dest + "\\Install.log")));
}

// The user's folders named outside every code page of the rows: "Ł" is in 1252 only, "鬼" in
// 932 and 950 only. The shell reads them from the user's shell-folder values.
class UserFoldersOutsideTheCodePage : public CodePages {
  protected:
    void SetUp() override {
        CodePages::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Ansi(Home).empty()) << "the code page holds " << Home;
        for (const auto& [value, folder] : Folders) {
            Saved[value] = ReadShellFolderValue(value);
            CreateDirectoryW(W(Home).c_str(), nullptr);
            CreateDirectoryW(W(Home + "\\" + folder).c_str(), nullptr);
            WriteShellFolderValue(value, Home + "\\" + folder);
        }
    }
    void TearDown() override {
        for (const auto& [value, previous] : Saved)
            WriteShellFolderValue(value, previous);
        DeleteTree(Home);
        DeleteTree(Dest);
        CodePages::TearDown();
    }
    static std::string ReadShellFolderValue(const std::string& name) {
        HKEY key = nullptr;
        std::string value;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, UserShellFolders, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return value;
        wchar_t data[MAX_PATH * 2] = {};
        DWORD size = sizeof data - sizeof(wchar_t);
        if (RegQueryValueExW(key, W(name).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                             &size) == ERROR_SUCCESS)
            value = U(data);
        RegCloseKey(key);
        return value;
    }
    static void WriteShellFolderValue(const std::string& name, const std::string& value) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, UserShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        const std::wstring wide = W(value);
        if (value.empty())
            RegDeleteValueW(key, W(name).c_str());
        else
            RegSetValueExW(key, W(name).c_str(), 0, REG_EXPAND_SZ,
                           reinterpret_cast<const BYTE*>(wide.c_str()),
                           static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    static constexpr const wchar_t* UserShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const std::string Home = "C:\\users\\Łukasz-鬼";
    const std::string Dest = "C:\\sarvello-user-" + std::to_string(GetCurrentProcessId());
    const std::map<std::string, std::string> Folders = {
        {"Desktop", "Desktop"}, {"Programs", "Programs"}, {"AppData", "AppData"}};
    std::map<std::string, std::string> Saved;
};

TEST_F(UserFoldersOutsideTheCodePage, CurrentUserShortcutsAreMadeAndLoggedInShortForm) {
    const std::string temp = Home + "\\Temp";
    CreateDirectoryW(W(temp).c_str(), nullptr);
    const std::string leftover = temp + "\\~SarvelloWordProcessorSetup7.tmp";
    CloseHandle(CreateFileW(W(leftover).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr));
    ASSERT_TRUE(Exists(leftover));
    ASSERT_EQ(Home + "\\Desktop", ShellFolder(CSIDL_DESKTOPDIRECTORY)) << "the shell ignores it";
    const std::string diagnostic = Dest + ".log";
    ASSERT_EQ(0u, RunSetup("/S /CURRENTUSER \"/LOG=" + diagnostic + "\" /D=" + Dest,
                           {"TEMP=" + temp, "TMP=" + temp}));

    const std::string links[] = {Home + "\\Programs\\Sarvello Word Processor.lnk",
                                 Home + "\\Desktop\\Sarvello Word Processor.lnk"};
    const std::vector<std::string> lines = Lines(ReadAll(Dest + "\\Install.log"));
    const std::string diag = ReadAll(diagnostic);
    DeleteFileW(W(diagnostic).c_str());
    for (const std::string& link : links) {
        EXPECT_TRUE(Exists(link)) << link;
        bool logged = false;
        for (const std::string& line : lines) {
            EXPECT_FALSE(Ansi(line).empty()) << line; // the code page holds every line
            if (line.rfind("File Copy: ", 0) == 0 && LongPath(line.substr(11)) == link)
                logged = true;
        }
        EXPECT_TRUE(logged) << "no short-form line names " << link;
        EXPECT_NE(std::string::npos, diag.find(link)) << "the diagnostic log does not name "
                                                       << link;
    }
    // The Temp folder was found: the leftover of an earlier run there is gone.
    EXPECT_FALSE(Exists(leftover));
}

} // namespace
