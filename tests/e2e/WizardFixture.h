// What the end-to-end tests of the wizard share: the robot's fixture that starts the setup and
// finds its form, the table of what every page shows, and small helpers for the registry and
// the file system of the test prefix.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/Robot.h"
#include "ui/MessageDialog.h"
#include "wizard/ControlIds.h"
#include "wizard/ResConst.h"
#include "wizard/WizardTexts.h"

namespace e2e {

using namespace robot;
namespace Id = WizardIds;


inline constexpr const char* ProductKey = "Software\\Sarvello Word Processor";

inline std::string WithoutLineFeeds(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

inline bool KeyExists(HKEY root, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

inline void DeleteTree(HKEY root, const char* path) {
    // SHDeleteKey would do; this keeps the test free of shlwapi.
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char name[256];
    for (;;) {
        DWORD len = sizeof name;
        if (RegEnumKeyExA(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        DeleteTree(key, name);
    }
    RegCloseKey(key);
    RegDeleteKeyA(root, path);
}

inline DWORD ValueCount(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return values;
}

inline std::string ReadString(const char* path, const char* name) {
    char buf[MAX_PATH] = {};
    DWORD size = sizeof buf;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return buf;
}

inline void DeleteFolderTree(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
            const std::string path = folder + "\\" + fd.cFileName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteFolderTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

inline bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

inline constexpr const char* InstallKey = "Software\\Sarvello Word Processor\\Install";

inline std::string TempRoot() {
    char buf[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, buf);
    return buf;
}

// A private temporary folder for one setup run: what the setup leaves there is visible.
class TScratchFolder {
  public:
    explicit TScratchFolder(const std::string& name)
        : Path(TempRoot() + name + "-" + std::to_string(GetCurrentProcessId())) {
        CreateDirectoryA(Path.c_str(), nullptr);
    }
    ~TScratchFolder() {
        for (const auto& f : Files())
            DeleteFileA((Path + "\\" + f).c_str());
        RemoveDirectoryA(Path.c_str());
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((Path + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (std::strcmp(fd.cFileName, ".") && std::strcmp(fd.cFileName, ".."))
                names.push_back(fd.cFileName);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        return names;
    }
    std::vector<std::string> Env() const { return {"TEMP=" + Path, "TMP=" + Path}; }
    const std::string Path;
};

// ---------------------------------------------------------------------------------------------
// The wizard.

// The form itself holds the keyboard on the pages without a control to type into.
inline constexpr int FocusOnForm = -1;

struct TPageState {
    std::uint8_t Page;
    bool BackVisible, BackEnabled;
    const char* Next;
    bool NextEnabled, CancelEnabled;
    int Focus; // control id, or FocusOnForm
};

// Buttons, captions, states and the keyboard's place that every page shows when a move has
// entered it.
inline const TPageState Pages[] = {
    {0, false, true, "&Next >", true, true, FocusOnForm},
    {1, true, true, "&Next >", true, true, Id::LicenseMemo},
    {2, true, true, "&Next >", true, true, Id::DestDirEdt},
    {3, true, true, "&Next >", true, true, Id::SelCompLstBx},
    {4, true, true, "&Next >", true, true, Id::NextBtn},
    {5, true, false, "&Next >", false, true, FocusOnForm},
    {6, true, false, "&Next >", true, true, Id::AssocChkBx1},
    {7, true, false, "&Finish", true, false, FocusOnForm},
};

class Wizard : public testing::Test {
  protected:
    void SetUp() override {
        DeleteTree(HKEY_CURRENT_USER, ProductKey);
        Setup = std::make_unique<TProcess>(SetupPath(), Temp.Env());
        ASSERT_TRUE(Setup->Started());
        ASSERT_TRUE(WaitUntil([&] {
            return (Form = FindTopLevel(Setup->Id(), Id::FormClassName)) != nullptr;
        })) << "the wizard did not show";
        // The pages not shown yet are built while the wizard waits for input, the finish page
        // last: tests that read them before entering them wait for that (the fast user, who
        // does not, has a test of its own).
        if (WaitForAllPages) {
            ASSERT_TRUE(WaitUntil([&] { return Ctl(Id::FinishChkBx) != nullptr; }))
                << "the pages were not built while the wizard waited";
        }
    }
    void TearDown() override {
        Setup.reset();
        DeleteTree(HKEY_CURRENT_USER, ProductKey);
    }

    HWND Ctl(int id) const { return FindById(Form, id); }
    std::uint8_t ShownPage() const {
        for (std::uint8_t i = 0; i < 8; ++i)
            if (IsWindowVisible(Ctl(Id::FirstPage + i))) return i;
        return 255;
    }
    bool OnPage(std::uint8_t page) const {
        return ShownPage() == page && Text(Ctl(Id::TopLbl)) == ResConst::PageTitles[page];
    }
    // entered: a move has just entered the page, so the keyboard is where the page puts it (after
    // a refused move it stays where the user left it).
    void ExpectPage(std::uint8_t page, bool entered = true) {
        ASSERT_TRUE(WaitUntil([&] { return OnPage(page); }))
            << "expected page " << int(page) << ", shown " << int(ShownPage());
        const auto& s = Pages[page];
        HWND back = Ctl(Id::BackBtn), next = Ctl(Id::NextBtn), cancel = Ctl(Id::CancelBtn);
        EXPECT_EQ(ResConst::PageTitles[page], Text(Ctl(Id::TopLbl)));
        EXPECT_EQ(s.BackVisible, bool(IsWindowVisible(back))) << int(page);
        if (s.BackVisible) {
            EXPECT_EQ(s.BackEnabled, bool(IsWindowEnabled(back))) << int(page);
        }
        EXPECT_EQ("< &Back", Text(back));
        EXPECT_EQ(s.Next, Text(next)) << int(page);
        EXPECT_EQ(s.NextEnabled, bool(IsWindowEnabled(next))) << int(page);
        EXPECT_EQ("Cancel", Text(cancel));
        EXPECT_EQ(s.CancelEnabled, bool(IsWindowEnabled(cancel))) << int(page);
        for (std::uint8_t i = 0; i < 8; ++i)
            if (i != page) {
                EXPECT_FALSE(IsWindowVisible(Ctl(Id::FirstPage + i))) << int(i);
            }
        // A question of the wizard holds the keyboard while it shows.
        if (!entered || FindTopLevel(Setup->Id(), "#32770")) return;
        const HWND expectedFocus = s.Focus == FocusOnForm ? Form : Ctl(s.Focus);
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(Form) == expectedFocus; }, 2000))
            << "page " << int(page) << ": the keyboard is on control "
            << GetDlgCtrlID(FocusOf(Form));
    }
    // A question or message of the wizard: owned by the form, with the expected text.
    TDialog ExpectDialog(const char* title, const char* text,
                         const std::vector<std::string>& buttons) {
        TDialog d = WaitForDialog(Setup->Id());
        EXPECT_TRUE(d.Wnd) << "no dialog: " << text;
        if (!d.Wnd) return d;
        EXPECT_EQ(Form, GetWindow(d.Wnd, GW_OWNER));
        EXPECT_EQ(title, d.Title);
        EXPECT_EQ(text, WithoutLineFeeds(d.Text));
        EXPECT_EQ(buttons, d.Buttons);
        return d;
    }
    static void WaitGone(const TDialog& d) {
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(d.Wnd) || !IsWindowVisible(d.Wnd); }));
    }
    void Answer(const TDialog& d, int id) {
        if (!d.Wnd) return;
        Click(d.Button(id));
        WaitGone(d);
    }
    void AnswerQuit(int id) {
        Answer(ExpectDialog("Confirm", WizardTexts::QuitQuestion, {"&No", "&Abort"}), id);
    }
    // From the welcome page through the licence to the destination page, the destination typed
    // in, Next: the components page.
    void EnterComponentsPage(const std::string& dest) {
        for (std::uint8_t page = 1; page <= 2; ++page) {
            Click(Ctl(Id::NextBtn));
            ExpectPage(page);
        }
        SendMessageA(Ctl(Id::DestDirEdt), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dest.c_str()));
        Click(Ctl(Id::NextBtn));
        ExpectPage(3);
    }

    TScratchFolder Temp{"sarvello-e2e-wizard"};
    std::unique_ptr<TProcess> Setup;
    HWND Form = nullptr;
    bool WaitForAllPages = true;
};

// A fresh folder root\Sarvello for an installation, with the file name in it held open without
// sharing, as another program would: its copy fails until the handle is closed.
inline HANDLE PrepareDestinationWithHeldFile(const std::string& root, const std::string& name) {
    DeleteFolderTree(root);
    const std::string dest = root + "\\Sarvello";
    if (!CreateDirectoryA(root.c_str(), nullptr) || !CreateDirectoryA(dest.c_str(), nullptr))
        return INVALID_HANDLE_VALUE;
    return CreateFileA((dest + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline bool Ticked(HWND box) {
    return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace e2e
