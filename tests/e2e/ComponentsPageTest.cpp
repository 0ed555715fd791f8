// The components page driven by the robot: the rows with their sizes and check boxes, flipping
// them by mouse and keyboard, the two disk-space figures and the Next button on a small real
// drive, the refresh when the user comes back from another program, and an installation that
// leaves two components out.
#include "tests/e2e/WizardFixture.h"

#include <oleacc.h>
#include <shlobj.h>

#include <array>
#include <fstream>
#include <numeric>

#include "tests/support/SampleProduct.h"
#include "tests/support/TestDrives.h"
#include "ui/CheckListBox.h"
#include "util/InstUtils.h"

namespace {

using namespace e2e;

// Each component's size on a drive of the cluster size, from the sample product's own list.
std::array<std::int64_t, 6> ExpectedSizes(std::int32_t cluster) {
    const auto sizes = testsupport::SampleComponentSizes(SARVELLO_TEST_MANIFEST, cluster);
    EXPECT_EQ(303, sizes.FileCount);
    EXPECT_EQ(0, sizes.Componentless) << "a file of no component";
    return sizes.Component;
}

std::int32_t ClusterSize(char drive) {
    return testsupport::DriveClusterSize(drive);
}

std::int64_t FreeBytes(char drive) {
    const char root[] = {drive, ':', '\\', 0};
    ULARGE_INTEGER forCaller{}, total{}, free{};
    return GetDiskFreeSpaceExA(root, &forCaller, &total, &free)
               ? static_cast<std::int64_t>(forCaller.QuadPart)
               : -1;
}

std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class ComponentsPage : public Wizard {
  protected:
    void TearDown() override {
        Wizard::TearDown();
        if (!Root.empty()) e2e::DeleteFolderTree(Root);
    }
    HWND List() const { return Ctl(Id::SelCompLstBx); }
    int State(int row) const {
        return static_cast<int>(SendMessageA(List(), ui::CheckListGetState, row, 0));
    }
    std::array<int, 6> States() const {
        std::array<int, 6> s{};
        for (int row = 0; row < 6; ++row)
            s[static_cast<std::size_t>(row)] = State(row);
        return s;
    }
    std::int64_t RowSize(int row) const {
        return static_cast<std::int32_t>(SendMessageA(List(), LB_GETITEMDATA, row, 0));
    }
    std::string Required() const { return Text(Ctl(Id::SelCompDiskSpaceReqLbl2)); }
    std::string Available() const { return Text(Ctl(Id::SelCompDiskSpaceAvailLbl2)); }
    bool NextEnabled() const { return IsWindowEnabled(Ctl(Id::NextBtn)) != FALSE; }

    // A press of the left button at x inside the row, as the mouse would give it.
    void ClickRow(int row, int x) {
        const int height = static_cast<int>(SendMessageA(List(), LB_GETITEMHEIGHT, 0, 0));
        const int top = static_cast<int>(SendMessageA(List(), LB_GETTOPINDEX, 0, 0));
        const LPARAM at = MAKELPARAM(x, (row - top) * height + height / 2);
        PostMessageA(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(List(), WM_LBUTTONUP, 0, at);
    }
    void ClickCheck(int row) { ClickRow(row, 8); }
    // Waits until the wizard has handled everything posted so far.
    void Settle() const { SendMessageA(List(), WM_NULL, 0, 0); }

    void BackAndNextAgain() {
        Click(Ctl(Id::BackBtn));
        ASSERT_TRUE(WaitUntil([&] { return OnPage(2); }));
        Click(Ctl(Id::NextBtn));
        ASSERT_TRUE(WaitUntil([&] { return OnPage(3); }));
        Settle();
    }

    std::string Root;
};

TEST_F(ComponentsPage, RowsShowTheComponentsAndFlipByClickAndSpaceButTheMainProgramStays) {
    Root = "F:\\sarvello-e2e-comps-" + std::to_string(GetCurrentProcessId());
    EnterComponentsPage(Root + "\\Sarvello");
    EXPECT_EQ(Id::SelCompLstBx, GetDlgCtrlID(FocusOf(Form)));

    ASSERT_EQ(6, SendMessageA(List(), LB_GETCOUNT, 0, 0));
    const auto expected = ExpectedSizes(ClusterSize('F'));
    for (int row = 0; row < 6; ++row) {
        // Between processes the text travels as Unicode, whatever the caller asks.
        wchar_t wide[64] = {};
        SendMessageW(List(), LB_GETTEXT, row, reinterpret_cast<LPARAM>(wide));
        char name[64] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, nullptr, nullptr);
        EXPECT_STREQ(ResConst::ComponentNames[static_cast<std::size_t>(row)], name);
        EXPECT_EQ(expected[static_cast<std::size_t>(row)], RowSize(row)) << name;
    }
    EXPECT_EQ(1, SendMessageA(List(), LB_GETCURSEL, 0, 0)) << "row 1 is selected";
    EXPECT_EQ((std::array<int, 6>{2, 1, 1, 1, 1, 1}), States()) << "nothing saved: all chosen";
    const std::int64_t all = std::accumulate(expected.begin(), expected.end(), std::int64_t{0});
    EXPECT_EQ(SizeText(all), Required());
    // Other tests write to F: meanwhile: the figure is there, not its exact value.
    EXPECT_NE("", Available());
    EXPECT_NE("unknown", Available());
    EXPECT_TRUE(NextEnabled());

    // The main program's row: neither a click in its box nor Space changes it or the figures.
    ClickCheck(0);
    Settle();
    EXPECT_EQ(2, State(0));
    ClickRow(0, 120); // on the name: selects the row, flips nothing
    Settle();
    ASSERT_EQ(0, SendMessageA(List(), LB_GETCURSEL, 0, 0));
    PressKey(Form, VK_SPACE);
    Settle();
    EXPECT_EQ(2, State(0));
    EXPECT_EQ(SizeText(all), Required());

    // Any other row: a click in its box, or Space on it, flips it, and the figure follows.
    ClickCheck(1);
    ASSERT_TRUE(WaitUntil([&] { return State(1) == 0; }));
    EXPECT_EQ(SizeText(all - expected[1]), Required());
    ClickRow(1, 120);
    Settle();
    EXPECT_EQ(0, State(1)) << "a click beside the box flips nothing";
    PressKey(Form, VK_SPACE);
    ASSERT_TRUE(WaitUntil([&] { return State(1) == 1; }));
    EXPECT_EQ(SizeText(all), Required());

    // Down the list by keyboard, Space on each: only the main program is left.
    // Keys are posted: a sent message can overtake them, so each step waits for its own effect.
    for (int row = 2; row < 6; ++row) {
        PressKey(Form, VK_DOWN);
        EXPECT_TRUE(WaitUntil([&] { return SendMessageA(List(), LB_GETCURSEL, 0, 0) == row; }))
            << "row " << row << " not selected; selected "
            << SendMessageA(List(), LB_GETCURSEL, 0, 0);
        PressKey(Form, VK_SPACE);
        EXPECT_TRUE(WaitUntil([&] { return State(row) == 0; })) << "row " << row << " not flipped";
    }
    ClickCheck(1);
    EXPECT_TRUE(WaitUntil([&] { return States() == std::array<int, 6>{2, 0, 0, 0, 0, 0}; }));
    EXPECT_EQ((std::array<int, 6>{2, 0, 0, 0, 0, 0}), States());
    EXPECT_EQ(SizeText(expected[0]), Required());

    // What a screen reader in another process learns: the rows' check states.
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        IAccessible* acc = nullptr;
        ASSERT_EQ(S_OK, AccessibleObjectFromWindow(List(), static_cast<DWORD>(OBJID_CLIENT),
                                                   IID_IAccessible, reinterpret_cast<void**>(&acc)));
        const LONG expectedChecks[] = {STATE_SYSTEM_MIXED, 0, 0, 0, 0, 0};
        for (LONG row = 0; row < 6; ++row) {
            VARIANT child, state;
            VariantInit(&child);
            VariantInit(&state);
            child.vt = VT_I4;
            child.lVal = row + 1;
            ASSERT_EQ(S_OK, acc->get_accState(child, &state)) << row;
            EXPECT_EQ(expectedChecks[row], state.lVal & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED))
                << row;
        }
        acc->Release();
        CoUninitialize();
    }

    // The choice lasts while the user goes back and forth.
    BackAndNextAgain();
    EXPECT_EQ((std::array<int, 6>{2, 0, 0, 0, 0, 0}), States());
}

// When the destination's drive cannot be asked, the page says so and leaves Next enabled:
// copying will offer its retry dialog for whatever cannot be written.
TEST_F(ComponentsPage, AnUnknownDriveShowsUnknownSpaceAndKeepsNextEnabled) {
    const char missing = testsupport::MissingDriveLetter();
    EnterComponentsPage(std::string(1, missing) + ":\\Sarvello");
    EXPECT_EQ("unknown", Available());
    EXPECT_TRUE(NextEnabled());
    const auto expected = ExpectedSizes(4096); // a drive that is not there counts 4 KB clusters
    EXPECT_EQ(SizeText(std::accumulate(expected.begin(), expected.end(), std::int64_t{0})),
              Required());
}

// The small drive T: (8 MiB) with its free space arranged by a file of the right size.
class ComponentsOnASmallDrive : public ComponentsPage {
  protected:
    void SetUp() override {
        if (GetFileAttributesA("T:\\.sarvello-small") == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "no small drive behind T: (./dev test mounts one when run as root)";
        Root = "T:\\sarvello-e2e-" + std::to_string(GetCurrentProcessId());
        e2e::DeleteFolderTree(Root);
        ASSERT_TRUE(CreateDirectoryA(Root.c_str(), nullptr));
        ComponentsPage::SetUp();
    }
    // Makes the drive's free space exactly bytes (a whole number of clusters).
    void ArrangeFreeSpace(std::int64_t bytes) {
        const std::string filler = Root + "\\filler.bin";
        DeleteFileA(filler.c_str());
        const std::int64_t fill = FreeBytes('T') - bytes;
        ASSERT_GE(fill, 0) << "the drive is too small for the test";
        HANDLE f = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, f);
        std::vector<char> block(static_cast<std::size_t>(fill));
        DWORD written = 0;
        const BOOL ok = WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &written,
                                  nullptr);
        CloseHandle(f);
        ASSERT_TRUE(ok && written == block.size());
        ASSERT_EQ(bytes, FreeBytes('T'));
    }
};

TEST_F(ComponentsOnASmallDrive, NextOnlyWhileTheCheckedComponentsFit) {
    EnterComponentsPage(Root + "\\Sarvello");
    const std::int32_t cluster = ClusterSize('T');
    std::array<std::int64_t, 6> size{};
    for (int row = 0; row < 6; ++row)
        size[static_cast<std::size_t>(row)] = RowSize(row);
    const std::int64_t all = std::accumulate(size.begin(), size.end(), std::int64_t{0});
    ASSERT_EQ(ExpectedSizes(cluster), size);
    ASSERT_LT(all, FreeBytes('T')) << "the drive must hold everything before it is filled";

    // Not everything fits: Next is disabled as soon as the page shows.
    ArrangeFreeSpace(all - size[4]);
    BackAndNextAgain();
    EXPECT_EQ(SizeText(all), Required());
    EXPECT_EQ(SizeText(all - size[4]), Available());
    EXPECT_FALSE(NextEnabled());
    // Leaving the clip library out makes it fit exactly: required equal to available.
    ClickCheck(4);
    ASSERT_TRUE(WaitUntil([&] { return State(4) == 0; }));
    EXPECT_EQ(SizeText(all - size[4]), Required());
    EXPECT_TRUE(NextEnabled());
    // One cluster less free, found on entering the page again: too little.
    ArrangeFreeSpace(all - size[4] - cluster);
    BackAndNextAgain();
    EXPECT_FALSE(NextEnabled());
    ClickCheck(5);
    ASSERT_TRUE(WaitUntil([&] { return State(5) == 0; }));
    EXPECT_TRUE(NextEnabled());
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
}

// Space freed by another program while the user was away shows when the setup is activated
// again, on the components page only.
TEST_F(ComponentsOnASmallDrive, ComingBackToTheSetupRefreshesTheFreeSpaceOnThisPageOnly) {
    EnterComponentsPage(Root + "\\Sarvello");
    std::int64_t all = 0;
    for (int row = 0; row < 6; ++row)
        all += RowSize(row);
    ArrangeFreeSpace(all - ClusterSize('T'));
    BackAndNextAgain();
    ASSERT_FALSE(NextEnabled());

    // Another program of the user's takes the foreground; the setup is activated again.
    const HWND other = CreateWindowExA(0, "STATIC", "another program", WS_POPUP | WS_VISIBLE, 0, 0,
                                       50, 50, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(other);
    auto switchAwayAndBack = [&](std::int64_t freeWhileAway) {
        SetForegroundWindow(other);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == other; }));
        ArrangeFreeSpace(freeWhileAway);
        SetForegroundWindow(Form);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == Form; }));
        Settle();
    };
    switchAwayAndBack(all);
    EXPECT_TRUE(WaitUntil([&] { return Available() == SizeText(all); }));
    EXPECT_TRUE(NextEnabled());

    // On the ready page the components page's figures stay as they were.
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
    switchAwayAndBack(all - 2 * ClusterSize('T'));
    Sleep(200);
    EXPECT_EQ(SizeText(all), Available());
    DestroyWindow(other);
}

// An installation without the hyphenation module and the clip library: none of their files is
// written or logged, and the choice is saved for the next run.
TEST_F(ComponentsPage, ComponentsLeftOutAreNeitherInstalledNorLoggedAndTheChoiceIsSaved) {
    Root = "F:\\sarvello-e2e-comps-" + std::to_string(GetCurrentProcessId());
    const std::string dest = Root + "\\Sarvello";
    const char* uninstallKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sarvello Word Processor";
    char appData[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, appData));
    const std::string shared = std::string(appData) + "\\Sarvello";
    // What an earlier run left there (one that timed out skips its cleaning) must not pass for
    // this run's files.
    e2e::DeleteFolderTree(shared);
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(shared.c_str()));

    EnterComponentsPage(dest);
    ClickCheck(2);
    ClickCheck(4);
    ASSERT_TRUE(WaitUntil([&] { return State(2) == 0 && State(4) == 0; }));
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
    Click(Ctl(Id::NextBtn));
    ExpectPage(6);
    Click(Ctl(Id::CancelBtn));
    AnswerQuit(mrAbort);
    EXPECT_EQ(0u, Setup->WaitForExit());

    const auto lines = LogLines(dest + "\\Install.log");
    ASSERT_FALSE(lines.empty()) << "no Install.log";
    bool mainProgram = false;
    for (const auto& line : lines) {
        EXPECT_EQ(std::string::npos, line.find("Hyphenation.dat")) << line;
        mainProgram |= line == "File Copy: " + dest + "\\mrv.exe";
    }
    EXPECT_TRUE(mainProgram);
    EXPECT_FALSE(FileExists(dest + "\\Hyphenation.dat"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesA((shared + "\\Public\\Clip Library").c_str()));
    EXPECT_TRUE(FileExists(shared + "\\Public\\Basic.wmq"));

    // Bits 0..5 from the rows (the grayed main program sets none), the others as they were.
    HKEY key = nullptr;
    DWORD mask = 0, size = sizeof mask;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, InstallKey, 0, KEY_READ, &key));
    RegQueryValueExA(key, "COMPS (1.6.6.2)", nullptr, nullptr, reinterpret_cast<BYTE*>(&mask),
                     &size);
    RegCloseKey(key);
    EXPECT_EQ(0x7FFFFFEAu, mask);

    for (const auto& line : lines)
        if (line.rfind("File Copy: ", 0) == 0) DeleteFileA(line.substr(11).c_str());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("Made Dir: ", 0) == 0) e2e::DeleteFolderTree(it->substr(10));
    e2e::DeleteFolderTree(shared);
    DeleteTree(HKEY_LOCAL_MACHINE, uninstallKey);
}

} // namespace
