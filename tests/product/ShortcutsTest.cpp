// Shortcuts read back as real shell links, the association and launch command lines as the
// stand-in main program receives them, and portable mode leaving the desktop alone.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "ProductTestSupport.h"
#include "product/Associations.h"
#include "product/Shortcuts.h"
#include "util/InstallLog.h"
#include "util/ScopedWin.h"

#include "tests/support/TestImmutable.h"
#include "tests/support/TestProcesses.h"

using namespace product_test;

namespace {

// Holds what a saved shell link reads back as; Loaded stays false when the link object could not
// be made or the file could not be loaded, and the strings are then empty.
struct TLink {
    bool Loaded = false;
    std::string Target, WorkingFolder, Description;
};

// Reads the link the way the shell does: an in-process ShellLink object loads the file through its
// IPersistFile and gives back path, working folder and description, so a file holding "old" bytes
// reads as not loaded.
TLink ReadLink(const std::string& path) {
    TLink link;
    win::ComPtr<IShellLinkA> shell;
    win::ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                shell.put_void())) ||
        FAILED(shell->QueryInterface(IID_IPersistFile, file.put_void())))
        return link;
    // IPersistFile::Load takes a wide path; each byte becomes one wide character here.
    std::wstring wide(path.begin(), path.end());
    if (FAILED(file->Load(wide.c_str(), STGM_READ))) return link;
    char text[MAX_PATH * 2] = {};
    // SLGP_RAWPATH gives the target as stored, without expanding environment strings, so it
    // compares directly with dest_ + "\mrv.exe".
    shell->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
    link.Target = text;
    // Emptied before each read so a call that writes nothing leaves an empty field rather than the
    // previous field's text.
    text[0] = 0;
    shell->GetWorkingDirectory(text, sizeof text);
    link.WorkingFolder = text;
    text[0] = 0;
    shell->GetDescription(text, sizeof text);
    link.Description = text;
    link.Loaded = true;
    return link;
}

class ShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        map_ = TestShellFolderMap(tree_.Root());
        dest_ = tree_.Root() + "\\Program Files\\Sarvello";
        CreateDirectoryA((tree_.Root() + "\\Program Files").c_str(), nullptr);
        CreateDirectoryA(dest_.c_str(), nullptr);
        InstallStandIn(dest_);
        StartEmptyInstallLog();
        choices_.DestDir = dest_;
    }
    void TearDown() override {
        EndStandIns(dest_);
        DeleteProductKeys(); // a launched stand-in records its version there
    }
    // The link file's path in the folder mapped for csidl; map_.at throws for an unmapped csidl.
    std::string Link(int csidl) const { return map_.at(csidl) + "\\" + ShortcutFileName; }

    TTestTree tree_;
    std::map<int, std::string> map_;
    std::string dest_;
    TWizardChoices choices_;
};

TEST_F(ShortcutsTest, LinksGoToTheChosenScopeAndTheOtherScopesOnesAreDeleted) {
    const auto shell = MappedShellFolders(map_);
    struct Case {
        bool InstallToAll;
        int Programs, Desktop, OtherPrograms, OtherDesktop;
    };
    const Case cases[] = {
        {true, CsidlCommonPrograms, CsidlCommonDesktopDirectory, CsidlPrograms,
         CsidlDesktopDirectory},
        {false, CsidlPrograms, CsidlDesktopDirectory, CsidlCommonPrograms,
         CsidlCommonDesktopDirectory},
    };
    // The cases share one fixture: the second case writes "old" over the all-users links the first
    // one made, and must then delete them.
    for (const Case& c : cases) {
        // A link of the same name already in the other scope.
        WriteFileBytes(Link(c.OtherPrograms), "old");
        WriteFileBytes(Link(c.OtherDesktop), "old");
        choices_.InstallToAll = c.InstallToAll;
        // Also deletes a link of the same name in the other scope's folders; the deletions add no
        // log lines, as the expected list below shows.
        AssociateAndCreateShortcuts(choices_, shell);
        for (const int csidl : {c.Programs, c.Desktop}) {
            const TLink link = ReadLink(Link(csidl));
            ASSERT_TRUE(link.Loaded) << csidl;
            EXPECT_EQ(dest_ + "\\mrv.exe", link.Target);
            EXPECT_EQ(dest_, link.WorkingFolder);
            EXPECT_EQ(ShortcutDescription, link.Description);
        }
        EXPECT_FALSE(FileExists(Link(c.OtherPrograms))) << c.InstallToAll;
        EXPECT_FALSE(FileExists(Link(c.OtherDesktop))) << c.InstallToAll;
    }
    // Every link made is recorded, in the order made.
    const std::vector<std::string> expected = {
        "File Copy: " + Link(CsidlCommonPrograms),
        "File Copy: " + Link(CsidlCommonDesktopDirectory),
        "File Copy: " + Link(CsidlPrograms),
        "File Copy: " + Link(CsidlDesktopDirectory),
    };
    EXPECT_EQ(expected, InstallLogLines());
}

// With the default choices the links go to the all-users folders; the second run recreates them
// but adds no further "File Copy" lines.
TEST_F(ShortcutsTest, TwoInstallsRecordEachLinkOnce) {
    const auto shell = MappedShellFolders(map_);
    AssociateAndCreateShortcuts(choices_, shell);
    AssociateAndCreateShortcuts(choices_, shell);
    EXPECT_EQ((std::vector<std::string>{"File Copy: " + Link(CsidlCommonPrograms),
                                        "File Copy: " + Link(CsidlCommonDesktopDirectory)}),
              InstallLogLines());
}

TEST_F(ShortcutsTest, AnUnresolvedScopeFallsBackAndNoScopeMakesNoLink) {
    auto map = map_;
    // An empty mapping means the folder could not be resolved: the programs link falls back to the
    // current user's folder and overwrites the "old" file there, while the desktop link stays in
    // the all-users folder.
    map[CsidlCommonPrograms] = "";
    WriteFileBytes(Link(CsidlPrograms), "old");
    AssociateAndCreateShortcuts(choices_, MappedShellFolders(map));
    // The old current-user link was replaced by the new one.
    EXPECT_TRUE(ReadLink(Link(CsidlPrograms)).Loaded);
    EXPECT_TRUE(ReadLink(Link(CsidlCommonDesktopDirectory)).Loaded);

    // With every folder of both places unresolved no link is made and nothing is logged.
    map[CsidlPrograms] = "";
    map[CsidlCommonDesktopDirectory] = "";
    map[CsidlDesktopDirectory] = "";
    StartEmptyInstallLog();
    AssociateAndCreateShortcuts(choices_, MappedShellFolders(map));
    // The bare file name is checked relative to the current directory.
    EXPECT_FALSE(FileExists(ShortcutFileName));
    EXPECT_TRUE(InstallLogLines().empty());
}

// A standard user with "Install for anyone" ticked cannot write the all-users folders: the
// link of their own scope is all they have, and it stays.
TEST_F(ShortcutsTest, TheOtherScopesLinkStaysWhenTheChosenOneCannotBeSaved) {
    const auto shell = MappedShellFolders(map_);
    struct Case {
        bool InstallToAll;
        int Locked, Other;
    };
    // First case: all users chosen and the all-users programs folder locked, so the user's own
    // programs link must stay. Second: the user's desktop folder locked, so the all-users desktop
    // link stays.
    const Case cases[] = {
        {true, CsidlCommonPrograms, CsidlPrograms},
        {false, CsidlDesktopDirectory, CsidlCommonDesktopDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.InstallToAll);
        StartEmptyInstallLog();
        WriteFileBytes(Link(c.Other), "their link");
        DeleteFileA(Link(c.Locked).c_str());
        choices_.InstallToAll = c.InstallToAll;
        {
            testsupport::TImmutable locked(map_.at(c.Locked));
            if (!locked.Immutable) GTEST_SKIP() << "no way to make a folder unwritable here";
            AssociateAndCreateShortcuts(choices_, shell);
        }
        EXPECT_FALSE(FileExists(Link(c.Locked)));
        EXPECT_EQ("their link", ReadFileBytes(Link(c.Other)));
        // The place whose chosen folder could be written works as usual.
        const int places[2][2] = {{CsidlCommonPrograms, CsidlPrograms},
                                  {CsidlCommonDesktopDirectory, CsidlDesktopDirectory}};
        for (const auto& place : places) {
            // Skips the place holding the locked folder; in the first case only the desktop pair
            // is checked, with chosen being the all-users desktop.
            if (place[0] == c.Locked || place[1] == c.Locked) continue;
            const int chosen = c.InstallToAll ? place[0] : place[1];
            const int other = c.InstallToAll ? place[1] : place[0];
            EXPECT_TRUE(ReadLink(Link(chosen)).Loaded);
            EXPECT_FALSE(FileExists(Link(other)));
            // A single line: the link that could not be saved is not logged.
            EXPECT_EQ(std::vector<std::string>{"File Copy: " + Link(chosen)}, InstallLogLines());
        }
    }
}

TEST_F(ShortcutsTest, ALinkThatCannotBeSavedIsNotRecorded) {
    // The folder cannot be made: a file is in the way.
    const std::string blocker = tree_.Root() + "\\blocker";
    WriteFileBytes(blocker, "x");
    // Its folder cannot be created because a file named "blocker" is in the way; the call returns
    // false and logs nothing.
    EXPECT_FALSE(CreateShortcut(blocker + "\\Sarvello Word Processor.lnk", dest_ + "\\mrv.exe",
                                dest_, ShortcutDescription));
    EXPECT_TRUE(InstallLogLines().empty());
    EXPECT_TRUE(
        CreateShortcut(tree_.Root() + "\\new\\deeper\\x.lnk", dest_ + "\\mrv.exe", dest_, "d"));
    // Each missing folder is made and logged outermost first, with a trailing backslash, before
    // the link itself.
    EXPECT_EQ((std::vector<std::string>{"Made Dir: " + tree_.Root() + "\\new\\",
                                        "Made Dir: " + tree_.Root() + "\\new\\deeper\\",
                                        "File Copy: " + tree_.Root() + "\\new\\deeper\\x.lnk"}),
              InstallLogLines());
}

TEST_F(ShortcutsTest, TheMainProgramReceivesTheAssociationAndLaunchCommands) {
    const auto shell = MappedShellFolders(map_);
    const std::string program = "\"" + dest_ + "\\mrv.exe\"";
    // Ticked as "DA", the extensions come back stored as "AD".
    choices_.AssocChecked = AssocChecksFromExtensions("DA");
    AssociateAndCreateShortcuts(choices_, shell);
    EXPECT_EQ("AD", choices_.Extensions);
    // Returned only once the command was ready or had ended (the stand-in ends once it has
    // written its line): the registration is done before anything after it, read without
    // waiting.
    EXPECT_TRUE(testsupport::ProcessesOfImage(dest_ + "\\mrv.exe").empty());
    EXPECT_EQ(program + " -assoc mevo_rtf_docx\r\n", ReadFileBytes(dest_ + "\\mrv-commands.log"));
    EXPECT_EQ(std::vector<std::string>{program + " -assoc mevo_rtf_docx"},
              WaitForStandInLines(dest_, 1));
    EndStandIns(dest_);

    choices_.AssocChecked = AssocChecksFromExtensions("b");
    AssociateAndCreateShortcuts(choices_, shell);
    EXPECT_EQ("", choices_.Extensions);
    EXPECT_EQ(
        (std::vector<std::string>{program + " -assoc mevo_rtf_docx", program + " -assoc mevo"}),
        WaitForStandInLines(dest_, 2));
    EndStandIns(dest_);

    // The unticked launch must start nothing and the ticked one starts the program with no
    // arguments, so its bare quoted path becomes the third line.
    choices_.Launch = false;
    LaunchMainProgram(choices_);
    choices_.Launch = true;
    LaunchMainProgram(choices_);
    const auto lines = WaitForStandInLines(dest_, 3);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(program, lines[2]);
    EndStandIns(dest_);
    EXPECT_EQ(3u, WaitForStandInLines(dest_, 3).size()); // the unticked box started nothing
}

TEST(PortableShortcuts, PortableModeStartsNoAssociationAndMakesNoLinkButLaunches) {
    // The destination lies in a tree separate from the one holding the machine's shell folders.
    TTestTree tree('R');
    TTestTree machine;
    const auto map = TestShellFolderMap(machine.Root());
    const std::string dest = tree.Root() + "\\Sarvello";
    CreateDirectoryA(dest.c_str(), nullptr);
    InstallStandIn(dest);
    StartEmptyInstallLog();
    TWizardChoices choices;
    choices.DestDir = dest;
    choices.Extensions = "CD";
    choices.AssocChecked = {true, true, true, true};
    AssociateAndCreateShortcuts(choices, MappedShellFolders(map));
    // Extensions are left as given and no "-assoc" command is started.
    EXPECT_EQ("CD", choices.Extensions);
    for (const auto& [csidl, folder] : map)
        EXPECT_FALSE(FileExists(folder + "\\" + ShortcutFileName)) << csidl;
    LaunchMainProgram(choices);
    // Both would have been started before the launch; once the launch is recorded and every
    // stand-in has ended, its line is the only one.
    EXPECT_EQ(std::vector<std::string>{"\"" + dest + "\\mrv.exe\""}, WaitForStandInLines(dest, 1));
    EndStandIns(dest);
    EXPECT_EQ(1u, WaitForStandInLines(dest, 1).size());
    EXPECT_TRUE(InstallLogLines().empty());
    DeleteProductKeys();
}

} // namespace
