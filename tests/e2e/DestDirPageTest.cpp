// The destination page of the real setup, driven by the robot: what Next takes over from the
// edit, browsing with the folder list and the drive box, and drives attached and removed through
// Wine's mount manager while the wizard runs.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/WizardFixture.h"
#include "tests/support/MountManager.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"
#include "wizard/ControlIds.h"
#include "wizard/ResConst.h"

namespace {

using namespace robot;
using testsupport::TDriveType;
using testsupport::TMountedDrive;
namespace Id = WizardIds;



void MakeFolders(const std::string& path) {
    for (std::size_t at = 2; at != std::string::npos;) {
        at = path.find('\\', at + 1);
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    }
}

std::string ProgramFiles() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, path);
    return path;
}

std::string Lower(std::string s) {
    CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Another process's list texts come back whole only through the wide messages (Wine hands the
// narrow ones over as wide text).
std::string Narrow(const wchar_t* text) {
    char narrow[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

std::string Temp() {
    char buf[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, buf);
    return buf;
}

// The setup on its destination page; every question of the way there is passed.
class DestDirPage : public testing::Test {
  protected:
    void Start(const std::string& arguments = {}) {
        ASSERT_NO_FATAL_FAILURE(Launch(arguments));
        Next(1);
        Next(2);
    }
    // The setup on its welcome page, as soon as its window shows.
    void Launch(const std::string& arguments = {}) {
        e2e::DeleteTree(HKEY_CURRENT_USER, e2e::ProductKey);
        Setup = std::make_unique<TProcess>(SetupPath(), Env, arguments);
        ASSERT_TRUE(Setup->Started());
        ASSERT_TRUE(WaitUntil([&] {
            return (Form = FindTopLevel(Setup->Id(), Id::FormClassName)) != nullptr;
        })) << "the wizard did not show"
             << (FindTopLevel(Setup->Id(), "#32770") ? ": a message shows" : "");
    }
    void TearDown() override {
        Setup.reset();
        e2e::DeleteTree(HKEY_CURRENT_USER, e2e::ProductKey);
        e2e::DeleteFolderTree(TempFolder);
    }

    HWND Ctl(int id) const { return FindById(Form, id); }
    // The standard controls inside the folder list and the drive box carry their ids too.
    HWND ListBox() const { return GetDlgItem(Ctl(Id::DestDirLstBx), Id::DestDirLstBx); }
    HWND DriveBox() const { return GetDlgItem(Ctl(Id::DestDirCmbBx), Id::DestDirCmbBx); }
    bool OnPage(std::uint8_t page) const {
        return IsWindowVisible(Ctl(Id::FirstPage + page)) &&
               Text(Ctl(Id::TopLbl)) == ResConst::PageTitles[page];
    }
    void Move(int button, std::uint8_t page) {
        Click(Ctl(button));
        ASSERT_TRUE(WaitUntil([&] { return OnPage(page); })) << "page " << int(page);
    }
    void Next(std::uint8_t page) { Move(Id::NextBtn, page); }
    void Back(std::uint8_t page) { Move(Id::BackBtn, page); }

    std::string Edit() const { return Text(Ctl(Id::DestDirEdt)); }
    void Type(const std::string& text) {
        SendMessageA(Ctl(Id::DestDirEdt), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    bool EditBecomes(const std::string& text) {
        return WaitUntil([&] { return Edit() == text; }, 5000);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const HWND box = ListBox();
        const int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[MAX_PATH] = {};
            SendMessageW(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            rows.push_back(Narrow(text));
        }
        return rows;
    }
    // The open folder: the selected row.
    std::string OpenFolder() const {
        const int row = static_cast<int>(SendMessageA(ListBox(), LB_GETCURSEL, 0, 0));
        const auto rows = Rows();
        return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row] : std::string();
    }
    std::string ShownDrive() const {
        const HWND box = DriveBox();
        const LRESULT at = SendMessageA(box, CB_GETCURSEL, 0, 0);
        if (at < 0) return {};
        wchar_t text[MAX_PATH] = {};
        SendMessageW(box, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        return Narrow(text);
    }
    // A click on a row of the list, as the mouse gives it.
    void ClickRow(int row) {
        ASSERT_GE(row, 0);
        const HWND box = ListBox();
        SendMessageA(box, LB_SETTOPINDEX, row, 0); // scrolled into view, as the user would
        const int top = static_cast<int>(SendMessageA(box, LB_GETTOPINDEX, 0, 0));
        const LPARAM at = MAKELPARAM(60, (row - top) * 17 + 8);
        PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(box, WM_LBUTTONUP, 0, at);
    }
    int RowOf(const std::string& path) const {
        const auto rows = Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == path) return static_cast<int>(i);
        return -1;
    }
    // The user types a drive's letter in the drive box: its entry is chosen.
    void ChooseDrive(char letter) {
        PostMessageA(DriveBox(), WM_CHAR, static_cast<WPARAM>(letter | 0x20), 0);
    }

    std::string TempFolder = Temp() + "sarvello-e2e-dest-" + std::to_string(GetCurrentProcessId());
    std::vector<std::string> Env{"TEMP=" + TempFolder, "TMP=" + TempFolder};
    std::unique_ptr<TProcess> Setup;
    HWND Form = nullptr;

    void SetUp() override { CreateDirectoryA(TempFolder.c_str(), nullptr); }
};

TEST_F(DestDirPage, NextTakesOverATidiedAbsoluteFolder) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string pf = ProgramFiles();
    ASSERT_EQ("c: ", ShownDrive().substr(0, 3)) << "the list opened the Program Files drive";
    const struct {
        std::string typed, taken;
    } cases[] = {
        {"  D:\\Apps\\  ", "D:\\Apps"},
        {"D:\\", "D:\\Sarvello"},
        {"D:\\Tools", "D:\\Tools"},
        {pf, pf + "\\Sarvello"},
        {pf + "\\", pf + "\\Sarvello"},
        {Lower(pf), Lower(pf) + "\\Sarvello"},
        {"Apps", "c:\\Sarvello"},
        {"", "c:\\Sarvello"},
        {"   ", "c:\\Sarvello"},
        {"\\Tools", "c:\\Sarvello"},
        // Drive-relative: the folder below that drive's root, never its current folder.
        {"C:Apps", "C:\\Apps"},
        {"d:", "d:\\Sarvello"},
        {"\\\\server\\share\\Apps\\", "\\\\server\\share\\Apps"},
    };
    for (const auto& k : cases) {
        Type(k.typed);
        Next(3);
        Back(2);
        EXPECT_EQ(k.taken, Edit()) << "typed \"" << k.typed << "\"";
    }
}

TEST_F(DestDirPage, TheDestinationArgumentIsTidiedWhenPageTwoIsLeft) {
    const struct {
        std::string argument, shown, taken;
    } cases[] = {
        {"\"-d  D:\\Apps\\  \"", "  D:\\Apps\\  ", "D:\\Apps"},
        // Relative: nothing to open, so no drive is chosen; the Program Files drive takes it.
        {"-dApps", "Apps", "c:\\Sarvello"},
        {"-dC:Apps", "C:Apps", "C:\\Apps"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.argument);
        ASSERT_NO_FATAL_FAILURE(Start(k.argument));
        EXPECT_EQ(k.shown, Edit()) << "the argument is shown as given";
        Next(3);
        Back(2);
        EXPECT_EQ(k.taken, Edit()) << k.argument;
        Setup.reset();
    }
}

TEST_F(DestDirPage, InstallsIntoTheTidiedFolderAndSavesIt) {
    const std::string root = "R:\\sarvello-e2e-dest-" + std::to_string(GetCurrentProcessId());
    e2e::DeleteFolderTree(root);
    ASSERT_NO_FATAL_FAILURE(Start());
    Type("  " + root + "\\Sarvello\\ ");
    Next(3);
    Next(4);
    Next(5);
    // Portable (a removable drive): the finish page follows the copying.
    ASSERT_TRUE(WaitUntil([&] { return OnPage(7); }, 60000));
    const HWND launch = Ctl(Id::FinishChkBx);
    if (SendMessageA(launch, BM_GETCHECK, 0, 0) == BST_CHECKED) Click(launch);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageA(launch, BM_GETCHECK, 0, 0) != BST_CHECKED; }));
    Click(Ctl(Id::NextBtn));
    EXPECT_EQ(0u, Setup->WaitForExit());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "\\Sarvello\\mrv.exe").c_str()));
    char saved[MAX_PATH] = {};
    DWORD size = sizeof saved - 1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Install", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryValueExA(key, "MAINDIR", nullptr, nullptr, reinterpret_cast<BYTE*>(saved), &size);
        RegCloseKey(key);
    }
    EXPECT_EQ(root + "\\Sarvello", std::string(saved));
    e2e::DeleteFolderTree(root);
}

TEST_F(DestDirPage, BrowsingWithTheListAndTheDriveBox) {
    const std::string pid = std::to_string(GetCurrentProcessId());
    const std::string base = "F:\\sarvello-e2e-dest-" + pid;
    const std::string pf = ProgramFiles();
    const std::string product = pf + "\\Sarvello";
    const bool productExisted = GetFileAttributesA(product.c_str()) != INVALID_FILE_ATTRIBUTES;
    ASSERT_FALSE(productExisted) << "a Sarvello folder in Program Files is left from elsewhere";
    MakeFolders(base + "\\Same\\Deep");
    MakeFolders("R:\\sarvello-e2e-dest-" + pid + "\\Same\\Deep");

    // A destination that is not there: the list opens its nearest existing folder, the edit
    // keeps the whole text.
    const std::string missing = base + "\\Same\\Not\\There";
    ASSERT_NO_FATAL_FAILURE(Start("\"-d" + missing + "\""));
    EXPECT_EQ(missing, Edit());
    EXPECT_EQ(base + "\\Same", OpenFolder());
    EXPECT_EQ("f: ", ShownDrive());

    // A subfolder's row: its path as it is. The root row: the drive's product folder.
    ClickRow(RowOf(base + "\\Same\\Deep"));
    EXPECT_TRUE(EditBecomes(base + "\\Same\\Deep")) << Edit();
    ClickRow(0);
    EXPECT_TRUE(EditBecomes("F:\\Sarvello")) << Edit();
    ClickRow(RowOf("F:\\sarvello-e2e-dest-" + pid));
    EXPECT_TRUE(EditBecomes(base)) << Edit();
    ClickRow(RowOf(base + "\\Same"));
    EXPECT_TRUE(EditBecomes(base + "\\Same")) << Edit();

    // Another drive: the same path when it is there, else the drive's root.
    ChooseDrive('r');
    EXPECT_TRUE(EditBecomes("r:\\sarvello-e2e-dest-" + pid + "\\Same")) << Edit();
    ChooseDrive('f');
    EXPECT_TRUE(EditBecomes("f:\\sarvello-e2e-dest-" + pid + "\\Same")) << Edit();
    ChooseDrive('n');
    EXPECT_TRUE(EditBecomes("n:\\Sarvello")) << Edit();
    EXPECT_EQ("n:\\", OpenFolder());

    // The Program Files drive: Program Files itself while it holds no product folder, the
    // product folder once it does; the edit names the product folder both times.
    ChooseDrive(pf[0]);
    EXPECT_TRUE(EditBecomes(product)) << Edit();
    EXPECT_EQ(pf, OpenFolder());
    ChooseDrive('f');
    EXPECT_TRUE(EditBecomes("f:\\Sarvello")) << Edit();
    MakeFolders(product);
    ChooseDrive(pf[0]);
    EXPECT_TRUE(EditBecomes(product)) << Edit();
    EXPECT_EQ(product, OpenFolder());

    Setup.reset();
    RemoveDirectoryA(product.c_str());
    e2e::DeleteFolderTree(base);
    e2e::DeleteFolderTree("R:\\sarvello-e2e-dest-" + pid);
}

// A network path as the destination: the list shows the rows above its share, "\\\\" and
// "\\\\server", which name no folder to install into. Choosing them leaves the edit as it was;
// the typed rows that tidy to no share, and a share with "." and ".." and "/" in it, take the
// tidied absolute folder.
TEST_F(DestDirPage, TheRowsAboveAShareLeaveTheEditAlone) {
    const std::string given = "\\\\server\\share\\Apps";
    ASSERT_NO_FATAL_FAILURE(Start("-d" + given));
    EXPECT_EQ(given, Edit());
    const auto rows = Rows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ("\\\\", rows[0]);
    EXPECT_EQ("\\\\server", rows[1]);

    ClickRow(1);
    ASSERT_TRUE(WaitUntil([&] { return OpenFolder() == "\\\\server"; })) << OpenFolder();
    EXPECT_EQ(given, Edit());
    ClickRow(0);
    ASSERT_TRUE(WaitUntil([&] { return OpenFolder() == "\\\\"; })) << OpenFolder();
    EXPECT_EQ(given, Edit());
    Next(3);
    Back(2);
    EXPECT_EQ(given, Edit()) << "Next took another folder than the edit showed";

    const struct {
        std::string typed, taken;
    } cases[] = {
        {"\\\\", "c:\\Sarvello"},
        {"\\\\\\", "c:\\Sarvello"},
        {"//server/share/./Apps/../Docs/", "\\\\server\\share\\Docs"},
        {"C:\\.", "C:\\Sarvello"},
        {ProgramFiles() + "/", ProgramFiles() + "\\Sarvello"},
    };
    for (const auto& k : cases) {
        Type(k.typed);
        Next(3);
        Back(2);
        EXPECT_EQ(k.taken, Edit()) << "typed \"" << k.typed << "\"";
    }
}

// The folders drives are defined over; removed at the end.
class TDriveFolders {
  public:
    TDriveFolders() {
        char value[MAX_PATH] = {};
        const DWORD n = GetEnvironmentVariableA("SARVELLO_SCRATCH", value, MAX_PATH);
        Unix = (n > 0 && n < MAX_PATH ? std::string(value) : std::string("/tmp/sarvello-e2e")) +
               "/" + std::to_string(GetCurrentProcessId());
        Windows = testsupport::WinePath(Unix);
        MakeFolders(Windows + "\\stick");
        MakeFolders(Windows + "\\disk");
    }
    ~TDriveFolders() { e2e::DeleteFolderTree(Windows); }
    TDriveFolders(const TDriveFolders&) = delete;
    TDriveFolders& operator=(const TDriveFolders&) = delete;
    std::string Unix, Windows;
};

TEST_F(DestDirPage, AttachedStickIsProposedAndItsRemovalGoesBackToProgramFiles) {
    TDriveFolders folders;
    const std::string pf = ProgramFiles();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(pf + "\\Sarvello", Edit());
    const char stick = testsupport::FreeDriveLetter('C');
    const std::string stickRoot = std::string{static_cast<char>(stick | 0x20), ':', '\\'};
    {
        TMountedDrive drive(stick, folders.Unix + "/stick", TDriveType::Removable);
        ASSERT_TRUE(drive.Mounted());
        // Proposed at once: its root holds no Program Files folder, so its product folder.
        EXPECT_TRUE(EditBecomes(stickRoot + "Sarvello")) << Edit();
        EXPECT_EQ(stickRoot.substr(0, 2) + " ", ShownDrive()) << "no label";
        // Accepted: the installation becomes portable.
        Next(3);
        Next(4);
        ASSERT_TRUE(Ctl(Id::InstallToAllChkBx)) << "the ready page has no scope check box";
        EXPECT_FALSE(IsWindowVisible(Ctl(Id::InstallToAllChkBx))) << "portable: no such choice";

        // Removed while a later page shows: page 2 goes back to the Program Files drive.
        drive.Unmount();
        EXPECT_TRUE(EditBecomes(pf + "\\Sarvello")) << Edit();
        EXPECT_EQ("c: ", ShownDrive().substr(0, 3));
    }
    Back(3);
    Back(2);
    Next(3);
    Next(4);
    EXPECT_TRUE(IsWindowVisible(Ctl(Id::InstallToAllChkBx)));

    // Attached while a later page shows: page 2 follows, the destination taken stays.
    TMountedDrive again(stick, folders.Unix + "/stick", TDriveType::Removable);
    ASSERT_TRUE(again.Mounted());
    EXPECT_TRUE(EditBecomes(stickRoot + "Sarvello")) << Edit();
    Back(3);
    Next(4);
    EXPECT_TRUE(IsWindowVisible(Ctl(Id::InstallToAllChkBx)))
        << "the destination changed without Next on page 2";
}

// Both changes between two polls: the setup's window thread is held meanwhile, so that no poll
// falls between them.
using testsupport::THeldThread;

TEST_F(DestDirPage, ADriveGoneAndAnotherComeBetweenTwoPollsCompareAsMasks) {
    TDriveFolders folders;
    ASSERT_NO_FATAL_FAILURE(Start());
    const char low = testsupport::FreeDriveLetter('C');
    const char high = testsupport::FreeDriveLetter(low);
    const std::string lowRoot{static_cast<char>(low | 0x20), ':', '\\'};
    const std::string highRoot{static_cast<char>(high | 0x20), ':', '\\'};
    auto lowDrive = std::make_unique<TMountedDrive>(low, folders.Unix + "/stick",
                                                    TDriveType::Removable);
    ASSERT_TRUE(lowDrive->Mounted());
    ASSERT_TRUE(EditBecomes(lowRoot + "Sarvello")) << Edit();

    // The shown drive goes, a higher one comes: a larger mask, so the new drive is proposed.
    std::unique_ptr<TMountedDrive> highDrive;
    {
        THeldThread held(Form);
        ASSERT_TRUE(held.Held());
        lowDrive.reset();
        highDrive = std::make_unique<TMountedDrive>(high, folders.Unix + "/disk",
                                                    TDriveType::Fixed);
    }
    ASSERT_TRUE(highDrive->Mounted());
    EXPECT_TRUE(EditBecomes(highRoot + "Sarvello")) << Edit();

    // Another drive is shown; the higher one goes and the lower one comes: a smaller mask, a
    // vanished drive that is not the shown one, so nothing moves and no new drive is proposed.
    ChooseDrive('f');
    ASSERT_TRUE(EditBecomes("f:\\Sarvello")) << Edit();
    {
        THeldThread held(Form);
        highDrive.reset();
        lowDrive = std::make_unique<TMountedDrive>(low, folders.Unix + "/stick",
                                                   TDriveType::Removable);
    }
    ASSERT_TRUE(lowDrive->Mounted());
    // The list now names the new drive; the shown entry and the edit stay.
    ASSERT_TRUE(WaitUntil([&] {
        return SendMessageA(DriveBox(), CB_FINDSTRING, WPARAM(-1),
                            reinterpret_cast<LPARAM>(lowRoot.substr(0, 2).c_str())) >= 0;
    })) << "the drive box did not list the new drive";
    EXPECT_EQ("f: ", ShownDrive());
    EXPECT_EQ("f:\\Sarvello", Edit());
}

// A stick attached while the welcome page shows, held from the moment the window shows until
// the drive is there: the destination page, built when first needed (here, likely after the
// drive came), still proposes the drive that the wizard's construction did not see.
TEST_F(DestDirPage, AStickAttachedWhileTheWelcomePageShowsIsProposedOnPageTwo) {
    TDriveFolders folders;
    const char stick = testsupport::FreeDriveLetter('C');
    const std::string stickRoot = std::string{static_cast<char>(stick | 0x20), ':', '\\'};
    ASSERT_NO_FATAL_FAILURE(Launch());
    std::unique_ptr<TMountedDrive> drive;
    {
        THeldThread held(Form);
        ASSERT_TRUE(held.Held());
        drive = std::make_unique<TMountedDrive>(stick, folders.Unix + "/stick",
                                                TDriveType::Removable);
    }
    ASSERT_TRUE(drive->Mounted());
    Next(1);
    Next(2);
    EXPECT_TRUE(EditBecomes(stickRoot + "Sarvello")) << Edit();
}

} // namespace
