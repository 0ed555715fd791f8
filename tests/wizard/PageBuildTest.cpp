// The wizard's pages are built when first entered, or earlier while the wizard waits for input.
// Either way a page shows the controls, texts and states that the saved choices give it, and
// the states that the saved choices are read back from are the same as if every page had been
// built at once. The form runs in this process on the sample payload, without its modal loop:
// a page is built on entry unless the test builds all ahead, as the idle loop does.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/AttachFiles.h"
#include "engine/PayloadFormat.h"
#include "tests/support/MountManager.h"
#include "tests/support/TestFiles.h"
#include "ui/CheckListBox.h"
#include "ui/FormHelpers.h"
#include "util/Errors.h"
#include "wizard/MainDlg.h"
#include "wizard/WizardTexts.h"

namespace {

constexpr const char* InstallKey = "Software\\Sarvello Word Processor\\Install";

void WriteDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, InstallKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

bool Ticked(HWND box) {
    return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string WithoutLineFeeds(std::string s) {
    std::string out;
    for (const char c : s)
        if (c != '\n') out += c;
    return out;
}

// The dialog manager tabs through the form's children in their order: every sheet must come
// before the buttons, also one made long after them.
void ExpectSheetsBeforeButtons(const TMainDlgForm& form) {
    const auto& k = form.Controls;
    int position = 0, back = -1;
    std::array<int, 8> sheets{};
    sheets.fill(-1);
    for (HWND w = GetWindow(form.Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++position) {
        if (w == k.BackBtn) back = position;
        for (std::size_t i = 0; i < k.PgCtrl.size(); ++i)
            if (w == k.PgCtrl[i].Wnd) sheets[i] = position;
    }
    ASSERT_GE(back, 0);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        ASSERT_GE(sheets[i], 0) << "sheet " << i << " is not a child of the form";
        EXPECT_LT(sheets[i], back) << "sheet " << i << " comes after the buttons";
    }
}

struct TCase {
    const char* Label;
    bool Ahead;      // every page built before any is entered, as while the wizard waits
    DWORD Saved;     // INSTALLTOALL and LAUNCH as saved by an earlier run
    DWORD CompsMask; // the components chosen by an earlier run
};

class PageBuild : public testing::TestWithParam<TCase> {
  protected:
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey); }
    // The choices an earlier run left, as the case gives them.
    static void SaveChoices(const TCase& c) {
        WriteDword("INSTALLTOALL", c.Saved);
        WriteDword("LAUNCH", c.Saved);
        WriteDword("COMPS (1.6.6.2)", c.CompsMask);
    }
    TAttachedFiles Files;
};

TEST_P(PageBuild, FirstEnteredPagesShowTheSavedChoices) {
    const TCase& c = GetParam();
    SaveChoices(c);
    TMainDlgForm form(Files);
    const auto& k = form.Controls;
    // The construction builds the welcome page, nothing else.
    EXPECT_TRUE(k.WelcomeLbl);
    EXPECT_EQ(nullptr, form.DestDirPage.DestDirEdt) << "built when first needed";
    EXPECT_EQ(nullptr, k.LicenseMemo) << "built when first needed";
    for (std::size_t i = 1; i < k.PgCtrl.size(); ++i)
        EXPECT_EQ(nullptr, k.PgCtrl[i].Wnd) << "no sheet before its page: " << i;
    EXPECT_FALSE(form.AllPagesBuilt());
    if (c.Ahead) {
        while (form.BuildNextPage()) {
        }
        EXPECT_TRUE(form.AllPagesBuilt());
    }

    form.GoToPage(0, 1);
    ASSERT_TRUE(k.LicenseMemo);
    EXPECT_NE(std::string::npos, ui::GetText(k.LicenseMemo).find("LICENCE AGREEMENT"));
    EXPECT_TRUE(Ticked(k.LicenseChkBx));
    form.GoToPage(1, 2);
    // The destination in full; the drive box compares with the drives of the construction.
    EXPECT_EQ(form.Choices.DestDir, ui::GetText(form.DestDirPage.DestDirEdt));
    EXPECT_EQ(GetLogicalDrives(), form.DestDirPage.DestDirCmbBx->DriveMask());
    SetWindowTextA(form.DestDirPage.DestDirEdt, "F:\\sarvello-page-build\\Sarvello");
    form.GoToPage(2, 3);
    ASSERT_EQ(3, form.ActivePageTag());
    ASSERT_EQ(6u, form.RowComponents.size());
    const auto states = form.SelCompPage.CheckStates();
    EXPECT_EQ(ui::CheckGrayed, states[0]) << "the main program is always installed";
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_EQ((c.CompsMask >> i) & 1 ? ui::CheckChecked : ui::CheckUnchecked, states[i]) << i;
    form.GoToPage(3, 4);
    ASSERT_EQ(4, form.ActivePageTag());
    EXPECT_EQ(c.Saved != 0, Ticked(k.InstallToAllChkBx));

    // Pages 5 to 7 are not entered without copying: built on demand, as the idle loop would.
    form.BuildPage(5);
    form.BuildPage(6);
    form.BuildPage(7);
    EXPECT_EQ("", ui::GetText(k.InstallingLbl2));
    for (const HWND box : k.AssocChkBx)
        EXPECT_FALSE(Ticked(box)) << "ticked only when the associations page is entered";
    EXPECT_EQ("Sarvello Word Processor 2.0.5.0 has been successfully installed on your "
              "system.\r\rClick Finish to exit this Setup.",
              WithoutLineFeeds(ui::GetText(k.FinishLbl)));
    EXPECT_EQ(c.Saved != 0, Ticked(k.FinishChkBx));
    ExpectSheetsBeforeButtons(form);
}

// What is saved at the end is read from the boxes: a page never built reads as it would have
// shown, so that an installation abandoned before the last pages saves the earlier choices.
TEST_P(PageBuild, ChoicesReadFromPagesNeverShownAreTheSavedOnes) {
    const TCase& c = GetParam();
    SaveChoices(c);
    TMainDlgForm form(Files);
    if (c.Ahead) {
        while (form.BuildNextPage()) {
        }
    }
    const auto loaded = form.Choices;
    form.ReadChoicesFromControls();
    EXPECT_EQ(loaded.InstallToAll, form.Choices.InstallToAll);
    EXPECT_EQ(loaded.Launch, form.Choices.Launch);
    for (const bool ticked : form.Choices.AssocChecked)
        EXPECT_FALSE(ticked);
    EXPECT_EQ(ui::CheckGrayed, form.Choices.CheckStates[0]);
    for (std::size_t i = 1; i < form.Choices.CheckStates.size(); ++i)
        EXPECT_EQ(loaded.CheckStates[i], form.Choices.CheckStates[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, PageBuild,
    testing::Values(TCase{"OnEntrySavedOn", false, 1, 0x3F}, TCase{"OnEntrySavedOff", false, 0, 0x05},
                    TCase{"AheadSavedOn", true, 1, 0x3F}, TCase{"AheadSavedOff", true, 0, 0x05}),
    [](const auto& p) { return std::string(p.param.Label); });

// The window handles run out after `allowed` more windows on this thread: every later creation
// is refused, as when the system has none left.
class TWindowsRunOut {
  public:
    explicit TWindowsRunOut(int allowed) {
        Left = allowed;
        Hook = SetWindowsHookExA(WH_CBT, Veto, nullptr, GetCurrentThreadId());
    }
    ~TWindowsRunOut() {
        if (Hook) UnhookWindowsHookEx(Hook);
    }
    TWindowsRunOut(const TWindowsRunOut&) = delete;
    TWindowsRunOut& operator=(const TWindowsRunOut&) = delete;
    bool Hooked() const { return Hook != nullptr; }
    static inline int Refused = 0;

  private:
    static LRESULT CALLBACK Veto(int code, WPARAM wp, LPARAM lp) {
        if (code != HCBT_CREATEWND) return CallNextHookEx(nullptr, code, wp, lp);
        if (Left > 0) {
            --Left;
            return CallNextHookEx(nullptr, code, wp, lp);
        }
        ++Refused;
        return 1;
    }
    static inline int Left = 0;
    HHOOK Hook = nullptr;
};

class PageBuildFailure : public testing::Test {
  protected:
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey); }
    TAttachedFiles Files;
};

// Page 2's build fails halfway, once: its sheet and first controls are made, then no window
// can be made. The drive timer goes on firing meanwhile, and entering the page builds it whole.
TEST_F(PageBuildFailure, APageWhoseBuildFailedIsBuiltWholeOnEntry) {
    TMainDlgForm form(Files);
    form.GoToPage(0, 1);
    for (const int allowed : {0, 3, 5}) { // no sheet; sheet, label, edit; and the list
        SCOPED_TRACE("windows made before they ran out: " + std::to_string(allowed));
        {
            TWindowsRunOut runOut(allowed);
            ASSERT_TRUE(runOut.Hooked());
            EXPECT_THROW(form.BuildPage(2), EWindowNotCreated);
        }
        EXPECT_TRUE(form.Constructed);
        EXPECT_EQ(nullptr, form.Controls.PgCtrl[2].Wnd) << "a half-built sheet is left";
        EXPECT_EQ(nullptr, form.DestDirPage.DestDirCmbBx);
        // The drive timer, as it fires every second on every page.
        SendMessageA(form.Handle(), WM_TIMER, 2, 0);
    }

    form.GoToPage(1, 2);
    ASSERT_EQ(2, form.ActivePageTag());
    ASSERT_NE(nullptr, form.DestDirPage.DestDirCmbBx);
    // The form itself is never shown here: the sheet's own style says it is.
    EXPECT_TRUE(GetWindowLongA(form.Controls.PgCtrl[2].Wnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(form.Choices.DestDir, ui::GetText(form.DestDirPage.DestDirEdt));
    EXPECT_GT(form.DestDirPage.DestDirCmbBx->EntryCount(), 0);
    // One set of the page's controls: none left over from the failed builds.
    int edits = 0;
    for (HWND w = GetWindow(form.Controls.PgCtrl[2].Wnd, GW_CHILD); w;
         w = GetWindow(w, GW_HWNDNEXT))
        edits += GetDlgCtrlID(w) == GetDlgCtrlID(form.DestDirPage.DestDirEdt);
    EXPECT_EQ(1, edits);
    SendMessageA(form.Handle(), WM_TIMER, 2, 0);
}

bool Lists(const TDriveComboBox& box, char letter) {
    for (int i = 0; i < box.EntryCount(); ++i)
        if ((box.EntryText(i)[0] | 0x20) == (letter | 0x20)) return true;
    return false;
}

// A drive attached after the form's construction and removed before the first poll: page 2,
// built in between, lists it, and the first poll lets it go.
TEST_F(PageBuildFailure, ADriveGoneBeforeTheFirstPollIsNotListed) {
    char scratch[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("SARVELLO_SCRATCH", scratch, MAX_PATH);
    const std::string unix =
        (n > 0 && n < MAX_PATH ? std::string(scratch) : std::string("/tmp/sarvello-wizard")) +
        "-drive-" + std::to_string(GetCurrentProcessId());
    const std::string folder = testsupport::WinePath(unix);
    CreateDirectoryA(testsupport::WinePath(unix.substr(0, unix.rfind('/'))).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);

    TMainDlgForm form(Files);
    form.GoToPage(0, 1);
    const char letter = testsupport::FreeDriveLetter('C');
    auto drive = std::make_unique<testsupport::TMountedDrive>(letter, unix,
                                                              testsupport::TDriveType::Removable);
    ASSERT_TRUE(drive->Mounted());
    form.GoToPage(1, 2);
    ASSERT_NE(nullptr, form.DestDirPage.DestDirCmbBx);
    EXPECT_TRUE(Lists(*form.DestDirPage.DestDirCmbBx, letter)) << "the drive there at the build";
    drive->Unmount();
    ASSERT_FALSE(GetLogicalDrives() & (1u << ((letter | 0x20) - 'a')));

    SendMessageA(form.Handle(), WM_TIMER, 2, 0); // one poll
    EXPECT_FALSE(Lists(*form.DestDirPage.DestDirCmbBx, letter)) << "a drive that is gone";
    drive.reset();
    RemoveDirectoryA(folder.c_str());
}

// The wizard as start-up opens it: the payload held while the window is built and shown. The
// page-build timer's first tick lets the inflate begin and builds nothing; the inflate then ends
// with nobody joining it, and the ticks after it build the pages, one each.
TEST(PageBuildWhileWaiting, TheFirstTickReleasesTheInflateAndTheNextOnesBuildThePages) {
    RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey);
    TAttachedFiles files(InBackgroundHeld);
    TMainDlgForm form(files);
    const auto tick = [&] {
        SendMessageA(form.Handle(), WM_TIMER, TMainDlgForm::PageBuildTimerId, 0);
    };
    EXPECT_FALSE(files.LoadEnded()) << "held until the wizard waits for input";
    tick();
    EXPECT_EQ(nullptr, form.Controls.PgCtrl[1].Wnd) << "built before the inflate had ended";
    // Released by that tick alone. Nothing bounds the wait but the test's time limit: a slow
    // machine only makes it longer, a missing release never ends it.
    while (!files.LoadEnded())
        Sleep(10);
    for (std::size_t page = 1; page < form.Controls.PgCtrl.size(); ++page) {
        tick();
        EXPECT_NE(nullptr, form.Controls.PgCtrl[page].Wnd) << "page " << page;
    }
    EXPECT_TRUE(form.AllPagesBuilt());
    RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey);
}

// A payload found damaged only by its inflate: the tick that meets the failure stops the
// page-build timer, which would otherwise meet it again every millisecond while the setup
// reports it.
TEST(PageBuildWhileWaiting, AnInflateThatFailsStopsTheTicks) {
    RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey);
    std::string raw;
    Payload::AppendEntry(raw, "..\\outside.exe", 45000.5, "x", 1);
    const auto damaged = Payload::Deflate(raw);
    TAttachedFiles files(damaged.data(), damaged.size(), InBackgroundHeld);
    TMainDlgForm form(files);
    // Started as the shown wizard starts it, with a period that leaves the ticks to this test.
    ASSERT_NE(0u, SetTimer(form.Handle(), TMainDlgForm::PageBuildTimerId, 60'000, nullptr));
    SendMessageA(form.Handle(), WM_TIMER, TMainDlgForm::PageBuildTimerId, 0);
    while (!files.LoadEnded())
        Sleep(10);
    SendMessageA(form.Handle(), WM_TIMER, TMainDlgForm::PageBuildTimerId, 0);
    EXPECT_EQ(nullptr, form.Controls.PgCtrl[1].Wnd);
    EXPECT_THROW(files.WaitLoaded(), EPayloadDamaged);
    EXPECT_FALSE(KillTimer(form.Handle(), TMainDlgForm::PageBuildTimerId)) << "still ticking";
    RegDeleteKeyA(HKEY_CURRENT_USER, InstallKey);
}

} // namespace
