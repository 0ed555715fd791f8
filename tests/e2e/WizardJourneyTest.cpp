// The setup driven end to end through its real window: the page flow with its buttons and
// titles, the close question, the licence refusal question, the running-instance message and
// the keyboard; and the refusal of an old Windows version.
#include "tests/e2e/WizardFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestWindows.h"
#include "tests/support/WizardLayoutTable.h"

#include <shlobj.h>

namespace {

using namespace e2e;

// A file of the sample product as the payload carries it, from the folder the generator wrote
// beside its list of files.
std::string ProductFileBytes(const std::string& name) {
    std::string folder = testsupport::WinePath(SARVELLO_TEST_MANIFEST);
    folder.resize(folder.find_last_of('\\') + 1);
    return testsupport::ReadBytes(folder + "product\\" + name);
}

// The file the test created empty to hold it has the payload's bytes: Retry wrote it.
void ExpectWrittenFromThePayload(const std::string& path, const std::string& name) {
    const std::string expected = ProductFileBytes(name);
    ASSERT_GT(expected.size(), 1000u) << "the sample product's " << name;
    const std::string written = testsupport::ReadBytes(path);
    EXPECT_EQ(expected.size(), written.size()) << path;
    EXPECT_TRUE(expected == written) << path << " is not the payload's " << name;
}

// ---------------------------------------------------------------------------------------------
// Old Windows: Wine answers GetVersionExA as the version set for the program's file name.

struct TOldWindows {
    const char* Version; // Wine's name
    const char* ExeName;
};

class OldWindows : public testing::TestWithParam<TOldWindows> {};

TEST_P(OldWindows, RefusesWithTheMessageOnlyAndExitsWithZero) {
    const auto& v = GetParam();
    TScratchFolder temp(std::string("sarvello-e2e-") + v.Version);
    const std::string exe = temp.Path + "\\" + v.ExeName;
    ASSERT_TRUE(CopyFileA(SetupPath().c_str(), exe.c_str(), FALSE)) << SetupPath();
    const std::string appKey = std::string("Software\\Wine\\AppDefaults\\") + v.ExeName;
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, appKey.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.Version),
                   static_cast<DWORD>(std::strlen(v.Version) + 1));
    RegCloseKey(key);
    DeleteTree(HKEY_CURRENT_USER, ProductKey);
    const auto filesBefore = temp.Files();

    DWORD exitCode = STILL_ACTIVE;
    TDialog box;
    {
        TProcess setup(exe, temp.Env());
        ASSERT_TRUE(setup.Started());
        box = WaitForDialog(setup.Id());
        ASSERT_TRUE(box.Wnd) << "no message box";
        EXPECT_EQ(0u, testsupport::TopLevelWindows(setup.Id(), Id::FormClassName).size())
            << "no wizard, shown or hidden";
        EXPECT_EQ(nullptr, GetWindow(box.Wnd, GW_OWNER));
        SendMessageA(box.Button(IDOK), BM_CLICK, 0, 0);
        exitCode = setup.WaitForExit();
    }
    DeleteTree(HKEY_CURRENT_USER, appKey.c_str());
    DeleteFileA(exe.c_str());

    EXPECT_EQ("This program requires Windows 2000 or later.", box.Text);
    EXPECT_EQ("Error", box.Title) << "the system's default caption";
    EXPECT_EQ(std::vector<std::string>{"OK"}, box.Buttons);
    EXPECT_EQ(0u, exitCode);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ProductKey));
    auto filesAfter = temp.Files();
    filesAfter.erase(std::remove(filesAfter.begin(), filesAfter.end(), v.ExeName),
                     filesAfter.end());
    EXPECT_EQ(filesBefore.size() - 1, filesAfter.size()) << "a temporary file appeared";
}

INSTANTIATE_TEST_SUITE_P(Setup, OldWindows,
                         testing::Values(TOldWindows{"nt40", "setup-nt40-e2e.exe"},
                                         TOldWindows{"win98", "setup-win98-e2e.exe"}),
                         [](const auto& p) { return std::string(p.param.Version); });

TEST_F(Wizard, FrameCaptionSizeAndWelcomeText) {
    EXPECT_EQ("Sarvello Word Processor - Setup", Text(Form));
    RECT client{};
    GetClientRect(Form, &client);
    EXPECT_EQ(492, client.right);
    EXPECT_EQ(351, client.bottom);
    const LONG style = GetWindowLongA(Form, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    RECT frame{}, work{};
    GetWindowRect(Form, &frame);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((work.left + work.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((work.top + work.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
    EXPECT_EQ("This program will install Sarvello Word Processor (version 2.0.5.0) on your "
              "computer.\r\r\r\r\rClick Next to continue. Click Cancel to quit Setup.",
              WithoutLineFeeds(Text(Ctl(Id::WelcomeLbl))));
    EXPECT_EQ("Sarvello Word Processor 2.0.5.0 has been successfully installed on your "
              "system.\r\rClick Finish to exit this Setup.",
              WithoutLineFeeds(Text(Ctl(Id::FinishLbl))));
    EXPECT_EQ(BST_CHECKED, SendMessageA(Ctl(Id::LicenseChkBx), BM_GETCHECK, 0, 0));
    ExpectPage(0);

    // The close question on the welcome page: No keeps the wizard, Abort ends it with 0.
    PostMessageA(Form, WM_SYSCOMMAND, SC_CLOSE, 0);
    AnswerQuit(mrNo);
    ExpectPage(0);
    PostMessageA(Form, WM_SYSCOMMAND, SC_CLOSE, 0);
    AnswerQuit(mrAbort);
    EXPECT_EQ(0u, Setup->WaitForExit());
    // Closed before copying: nothing is saved; only the keys the wizard opened remain, empty.
    EXPECT_EQ(0u, ValueCount(InstallKey));
    EXPECT_TRUE(Temp.Files().empty()) << "a temporary file was left behind";
}

// At another display scale (./dev test runs this again at 144 dots per inch) every length is
// the layout's scaled, within the pixel that rounding at each level of parents may cost.
int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

TEST_F(Wizard, EveryControlWhereTheLayoutPutsIt) {
    ASSERT_EQ(testsupport::ExpectedDpi(), ScreenDpi()) << "the display is not at the run's scale";
    testsupport::ExpectWizardLayout(Form, testsupport::ExpectedDpi());
}

// A user who presses Next as soon as the welcome page shows, three times without waiting,
// before the wizard has had a moment to build the pages it has not shown yet: every page
// entered is whole, with the controls, texts and states it shows to anyone.
// The wizard's thread is held from before its window shows (it is made hidden, well before) until
// the clicks wait in its queue, where they come before anything it does while it waits for
// input: the pages they enter are not built when they arrive.
class FastUser : public Wizard {
  protected:
    void SetUp() override {
        DeleteTree(HKEY_CURRENT_USER, ProductKey);
        // A hold that comes only once the wizard has begun to build pages ahead shows nothing:
        // the setup is started again.
        for (int attempt = 0; attempt < 5 && !Held; ++attempt) {
            Setup = std::make_unique<TProcess>(SetupPath(), Temp.Env());
            ASSERT_TRUE(Setup->Started());
            Form = nullptr;
            // Looked for without a pause, shown or hidden, with its buttons made.
            for (const DWORD start = GetTickCount(); !Form && GetTickCount() - start < 15000;) {
                const auto forms = testsupport::TopLevelWindows(Setup->Id(), Id::FormClassName);
                if (!forms.empty() && FindById(forms[0], Id::NextBtn)) Form = forms[0];
            }
            ASSERT_TRUE(Form) << "the wizard was not made";
            auto held = std::make_unique<testsupport::THeldThread>(Form);
            ASSERT_TRUE(held->Held()) << "the wizard's thread could not be held";
            if (!Ctl(Id::LicenseMemo) && !Ctl(Id::DestDirEdt) && !Ctl(Id::SelCompLstBx)) {
                Held = std::move(held);
            } else {
                held.reset();
                Setup.reset();
            }
        }
        ASSERT_TRUE(Held) << "the wizard had always built pages ahead before it was held";
    }
    void TearDown() override {
        Held.reset();
        Wizard::TearDown();
    }
    std::unique_ptr<testsupport::THeldThread> Held;
};

TEST_F(FastUser, NeverMeetsAHalfBuiltPage) {
    // Held: the pages the clicks enter have none of their controls yet.
    for (const int id : {Id::LicenseMemo, Id::LicenseChkBx, Id::DestDirEdt, Id::SelCompLstBx,
                         Id::SelCompDiskSpaceReqLbl2})
        ASSERT_EQ(nullptr, Ctl(id)) << "control " << id << " was built before the clicks";
    const HWND next = Ctl(Id::NextBtn);
    for (int i = 0; i < 3; ++i)
        PostMessageA(next, BM_CLICK, 0, 0);
    Held.reset();
    ExpectPage(3);
    EXPECT_EQ(6, SendMessageA(Ctl(Id::SelCompLstBx), LB_GETCOUNT, 0, 0));
    EXPECT_FALSE(Text(Ctl(Id::SelCompDiskSpaceReqLbl2)).empty());
    // The pages passed on the way, as they showed.
    EXPECT_NE(std::string::npos, Text(Ctl(Id::LicenseMemo)).find("LICENCE AGREEMENT"))
        << "the licence text is shown";
    EXPECT_TRUE(Ticked(Ctl(Id::LicenseChkBx)));
    EXPECT_FALSE(Text(Ctl(Id::DestDirEdt)).empty());
    // And back again: the same pages, not built twice.
    Click(Ctl(Id::BackBtn));
    ExpectPage(2);
    Click(Ctl(Id::BackBtn));
    ExpectPage(1);
    EXPECT_EQ(1, [&] {
        int memos = 0;
        for (HWND w = FindWindowExA(Ctl(Id::FirstPage + 1), nullptr, "Edit", nullptr); w;
             w = FindWindowExA(Ctl(Id::FirstPage + 1), w, "Edit", nullptr))
            ++memos;
        return memos;
    }());
}

// A window of the installed main program, as far as the setup can tell.
class TRunningMainProgram {
  public:
    TRunningMainProgram() {
        Wnd = CreateWindowExA(0, "STATIC", "mrv", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        SetPropA(Wnd, "1.x Veridune", reinterpret_cast<HANDLE>(1));
    }
    ~TRunningMainProgram() {
        RemovePropA(Wnd, "1.x Veridune");
        DestroyWindow(Wnd);
    }
    TRunningMainProgram(const TRunningMainProgram&) = delete;
    TRunningMainProgram& operator=(const TRunningMainProgram&) = delete;

  private:
    HWND Wnd;
};

TEST_F(Wizard, EveryReachablePageWithItsButtonsQuestionsAndKeys) {
    ExpectPage(0);
    {
        TRunningMainProgram mainProgram;
        Click(Ctl(Id::NextBtn));
        Answer(ExpectDialog("Information", WizardTexts::RunningInstance, {"OK"}), mrOk);
        ExpectPage(0, false);
    }
    Click(Ctl(Id::NextBtn));
    ExpectPage(1);
    Click(Ctl(Id::BackBtn));
    ExpectPage(0);
    PressKey(Form, VK_RETURN); // Enter presses Next
    ExpectPage(1);
    // In the licence text Esc and Enter still act for the form.
    ASSERT_EQ(Id::LicenseMemo, GetDlgCtrlID(FocusOf(Form)));
    PressKey(Form, VK_ESCAPE);
    Answer(ExpectDialog("Confirm", WizardTexts::QuitQuestion, {"&No", "&Abort"}), mrNo);
    ExpectPage(1);
    ASSERT_TRUE(WaitUntil([&] { return GetDlgCtrlID(FocusOf(Form)) == Id::LicenseMemo; }));
    PressKey(Form, VK_RETURN);
    ExpectPage(2);
    Click(Ctl(Id::BackBtn));
    ExpectPage(1);

    // Refusing the licence: No keeps page 1 as it was.
    HWND accept = Ctl(Id::LicenseChkBx);
    Click(accept);
    ASSERT_TRUE(WaitUntil([&] { return !Ticked(accept); }));
    Click(Ctl(Id::NextBtn));
    Answer(ExpectDialog("Information", WizardTexts::LicenseRefusal, {"&Yes", "&No"}), mrNo);
    ExpectPage(1, false);
    EXPECT_FALSE(Ticked(accept));
    PressAlt(Form, 'a'); // "I &accept..."
    ASSERT_TRUE(WaitUntil([&] { return Ticked(accept); }));
    Click(Ctl(Id::NextBtn));
    ExpectPage(2);
    EXPECT_FALSE(Text(Ctl(Id::DestDirEdt)).empty()) << "the destination edit holds DestDir";

    PressAlt(Form, 'b'); // "< &Back"
    ExpectPage(1);
    PressAlt(Form, 'n'); // "&Next >"
    ExpectPage(2);
    Click(Ctl(Id::NextBtn));
    ExpectPage(3);
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
    EXPECT_TRUE(IsWindowVisible(Ctl(Id::InstallToAllChkBx))) << "not portable";
    Click(Ctl(Id::BackBtn));
    ExpectPage(3);
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
    {
        TRunningMainProgram mainProgram;
        Click(Ctl(Id::NextBtn));
        Answer(ExpectDialog("Information", WizardTexts::RunningInstance, {"OK"}), mrOk);
        ExpectPage(4);
    }
    // Esc asks the close question; Esc in the question answers No.
    PressKey(Form, VK_ESCAPE);
    TDialog question = ExpectDialog("Confirm", WizardTexts::QuitQuestion, {"&No", "&Abort"});
    PressKey(question.Wnd, VK_ESCAPE);
    WaitGone(question);
    ExpectPage(4);

    Click(Ctl(Id::CancelBtn));
    AnswerQuit(mrAbort);
    EXPECT_EQ(0u, Setup->WaitForExit());
    EXPECT_EQ(0u, ValueCount(InstallKey)) << "nothing is saved before copying starts";
    EXPECT_TRUE(Temp.Files().empty()) << "the licence's temporary copy was left behind";
}

// A whole installation onto the removable test drive R: (portable mode): the installing page
// held by a file that another program keeps open, Retry, then the finish page.
TEST_F(Wizard, PortableInstallationToTheFinishPage) {
    const std::string root = "R:\\sarvello-e2e-" + std::to_string(GetCurrentProcessId());
    const std::string dest = root + "\\Sarvello";
    // The first file of the installation is held.
    HANDLE held = PrepareDestinationWithHeldFile(root, "mrv.exe");
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    Click(Ctl(Id::NextBtn));
    ExpectPage(1);
    EXPECT_FALSE(Text(Ctl(Id::LicenseMemo)).empty()) << "the licence text is shown";
    Click(Ctl(Id::NextBtn));
    ExpectPage(2);
    SendMessageA(Ctl(Id::DestDirEdt), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dest.c_str()));
    Click(Ctl(Id::NextBtn));
    ExpectPage(3);
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
    ASSERT_TRUE(Ctl(Id::InstallToAllChkBx)) << "the ready page has no scope check box";
    EXPECT_FALSE(IsWindowVisible(Ctl(Id::InstallToAllChkBx))) << "portable: no such choice";
    Click(Ctl(Id::NextBtn));

    // The worker's question comes through the wizard while the installing page shows.
    TDialog retry = WaitForDialog(Setup->Id());
    ASSERT_TRUE(retry.Wnd) << "no question about the held file";
    EXPECT_EQ(Form, GetWindow(retry.Wnd, GW_OWNER));
    EXPECT_EQ((std::vector<std::string>{"&Abort", "&Retry", "&Ignore"}), retry.Buttons);
    EXPECT_NE(std::string::npos, retry.Text.find("mrv.exe")) << retry.Text;
    ExpectPage(5);
    RECT word{}, name{};
    GetWindowRect(Ctl(Id::InstallingLbl), &word);
    GetWindowRect(Ctl(Id::InstallingLbl2), &name);
    EXPECT_GT(name.left, word.right) << "the component's name runs into \"Installing\"";
    CloseHandle(held);
    Answer(retry, mrRetry);

    // Portable: the associations page is skipped.
    ExpectPage(7);
    HWND launch = Ctl(Id::FinishChkBx);
    if (!Ticked(launch)) Click(launch);
    ASSERT_TRUE(WaitUntil([&] { return Ticked(launch); }));
    // Cancel is disabled here, so Esc asks nothing: the accelerator pressed after it still
    // reaches the page (a question would have taken the keyboard).
    PressKey(Form, VK_ESCAPE);
    PressAlt(Form, 'l'); // "&Launch Sarvello Word Processor"
    ASSERT_TRUE(WaitUntil([&] { return !Ticked(launch); }));
    EXPECT_EQ(nullptr, FindTopLevel(Setup->Id(), "#32770")) << "no question on Esc";
    PressAlt(Form, 'f'); // "&Finish"
    EXPECT_EQ(0u, Setup->WaitForExit());

    ExpectWrittenFromThePayload(dest + "\\mrv.exe", "mrv.exe");
    EXPECT_TRUE(FileExists(dest + "\\License.txt"));
    EXPECT_FALSE(FileExists(dest + "\\Install.log")) << "portable: no install log";
    EXPECT_EQ(dest, ReadString(InstallKey, "MAINDIR")) << "the choices are saved";
    EXPECT_TRUE(Temp.Files().empty());
    DeleteFolderTree(root);
}

// Enter pressed twice on the ready page: the first starts copying, the second must press
// nothing on the installing page (Next is disabled there, and Cancel must not have the
// keyboard). The last file of the installation is held, so the page stays until it is freed.
TEST_F(Wizard, EnterTwiceOnTheReadyPageOnlyStartsCopying) {
    const std::string root = "R:\\sarvello-e2e-enter-" + std::to_string(GetCurrentProcessId());
    const std::string dest = root + "\\Sarvello";
    HANDLE held = PrepareDestinationWithHeldFile(root, "Basic.wmq");
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    EnterComponentsPage(dest);
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
    PressKey(Form, VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return OnPage(5); }));
    // The worker is still on its way to the held file: the keyboard is the wizard's.
    const HWND focus = FocusOf(Form);
    ASSERT_TRUE(focus == Form || IsChild(Form, focus)) << "a dialog came first";
    EXPECT_EQ(Form, focus);
    PressKey(Form, VK_RETURN);

    // The only question is the worker's about the held file, never the close question.
    TDialog retry = WaitForDialog(Setup->Id());
    ASSERT_TRUE(retry.Wnd);
    EXPECT_EQ((std::vector<std::string>{"&Abort", "&Retry", "&Ignore"}), retry.Buttons);
    EXPECT_NE(std::string::npos, retry.Text.find("Basic.wmq")) << retry.Text;
    CloseHandle(held);
    Answer(retry, mrRetry);
    ExpectPage(7);
    HWND launch = Ctl(Id::FinishChkBx);
    if (Ticked(launch)) Click(launch);
    ASSERT_TRUE(WaitUntil([&] { return !Ticked(launch); }));
    Click(Ctl(Id::NextBtn));
    EXPECT_EQ(0u, Setup->WaitForExit());
    ExpectWrittenFromThePayload(dest + "\\Basic.wmq", "Basic.wmq");
    DeleteFolderTree(root);
}

// An ordinary installation onto the fixed test drive F:, abandoned on the associations page:
// copying has started, so the choices, the uninstall entry and "Install.log" are saved.
TEST_F(Wizard, OrdinaryInstallationClosedOnTheAssociationsPage) {
    const std::string root = "F:\\sarvello-e2e-" + std::to_string(GetCurrentProcessId());
    const std::string dest = root + "\\Sarvello";
    const char* uninstallKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Sarvello Word Processor";
    DeleteFolderTree(root);
    // An entry left by an earlier run (one that timed out skips its cleaning) must not pass for
    // this run's.
    DeleteTree(HKEY_LOCAL_MACHINE, uninstallKey);
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, uninstallKey));
    // The product's shared data folder: what this run creates there goes again at the end.
    char appData[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, appData));
    const std::string shared = std::string(appData) + "\\Sarvello";
    const bool sharedExisted = GetFileAttributesA(shared.c_str()) != INVALID_FILE_ATTRIBUTES;

    EnterComponentsPage(dest);
    Click(Ctl(Id::NextBtn));
    ExpectPage(4);
    EXPECT_TRUE(IsWindowVisible(Ctl(Id::InstallToAllChkBx)));
    Click(Ctl(Id::NextBtn));

    // The worker copies, the status timer sees the end and shows the associations page with
    // the boxes of the saved letters (none saved yet: the product's default, COD).
    ExpectPage(6);
    EXPECT_EQ(Id::AssocChkBx1, GetDlgCtrlID(FocusOf(Form)));
    const bool expected[4] = {false, true, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], Ticked(Ctl(Id::AssocChkBx1 + i))) << i;
    Click(Ctl(Id::CancelBtn));
    AnswerQuit(mrAbort);
    EXPECT_EQ(0u, Setup->WaitForExit());

    // Saved at exit because copying had started.
    const std::string log = dest + "\\Install.log";
    std::vector<std::string> lines;
    {
        HANDLE f = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, f) << "no Install.log";
        std::string text(1 << 20, '\0');
        DWORD got = 0;
        ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
        CloseHandle(f);
        text.resize(got);
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            lines.push_back(text.substr(at, end - at));
    }
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(), "File Copy: " + dest + "\\mrv.exe"));
    EXPECT_EQ(dest, ReadString(InstallKey, "MAINDIR"));
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey, 0, KEY_READ, &key))
        << "the uninstall entry";
    if (key) RegCloseKey(key);

    // Take everything away again by the log: files first, then the folders it made, newest
    // first (with whatever this run put into them).
    for (const auto& line : lines)
        if (line.rfind("File Copy: ", 0) == 0) DeleteFileA(line.substr(11).c_str());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("Made Dir: ", 0) == 0) DeleteFolderTree(it->substr(10));
    DeleteFolderTree(root);
    if (!sharedExisted) DeleteFolderTree(shared);
    DeleteTree(HKEY_LOCAL_MACHINE, uninstallKey);
}

} // namespace
