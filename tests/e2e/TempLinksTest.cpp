// Links planted in the user's temporary folder under the names of the setup's leftovers: the
// setup, elevated, removes its leftovers at every exit and must never reach through a link into
// folders it did not make, nor write its licence copy through one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/WizardFixture.h"
#include "tests/support/TestFiles.h"
#include "wizard/ControlIds.h"

namespace {

using namespace robot;
namespace Id = WizardIds;

bool IsFolderLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// What the links lead to lies beside the setup's temporary folder: a full folder (two files
// and a subfolder) and an empty one. The setup's temporary folder (TEMP of the setup) holds a
// link to each, named as the setup names its leftovers, and a link to nothing under the name of
// the licence's first temporary copy.
class TempLinks : public testing::Test {
  protected:
    void SetUp() override {
        const std::string base =
            e2e::TempRoot() + "sarvello-e2e-links-" + std::to_string(GetCurrentProcessId());
        e2e::DeleteFolderTree(base); // holds no link: those are removed as links at the end
        Temp = base + "\\Temp";
        Full = base + "\\Full";
        Empty = base + "\\Empty";
        // Where the link to nothing leads: a folder where files can be made but not removed,
        // so that a file written through the link stays to be seen even after the setup has
        // deleted its temporary copy (Wine's DeleteFileA on a link removes what it leads to).
        Sink = base + "\\Sink";
        Nowhere = Sink + "\\Nowhere.txt";
        for (const std::string& folder : {base, Temp, Full, Full + "\\Sub", Empty, Sink})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        for (const char* name : {"\\one.txt", "\\two.txt", "\\Sub\\three.txt"})
            ASSERT_TRUE(Write(Full + name));
        Links = {Temp + "\\~SarvelloWordProcessorSetupCache",
                 Temp + "\\~SarvelloWordProcessorSetupEmpty"};
        ASSERT_TRUE(testsupport::MakeUnixLink(Full, Links[0]));
        ASSERT_TRUE(testsupport::MakeUnixLink(Empty, Links[1]));
        Dangling = Temp + "\\~SarvelloWordProcessorSetup0.tmp";
        ASSERT_TRUE(
            testsupport::MakeUnixLink(testsupport::UnixPath(Sink) + "/Nowhere.txt", Dangling));
        Base = base;
        for (const std::string& link : Links)
            ASSERT_TRUE(IsFolderLink(link)) << "not seen as a link: " << link;
        e2e::DeleteTree(HKEY_CURRENT_USER, e2e::ProductKey);
    }
    void TearDown() override {
        Setup.reset();
        for (const std::string& link : Links)
            testsupport::RemoveUnixLink(link);
        if (!Dangling.empty()) testsupport::RemoveUnixLink(Dangling);
        if (SinkAppendOnly)
            testsupport::RunUnixShell("chattr -a '" + testsupport::UnixPath(Sink) + "'", Base);
        for (const std::string& link : Links)
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(link.c_str()))
                << "a link was not removed; the clean-up would follow it";
        if (!Base.empty()) e2e::DeleteFolderTree(Base);
        e2e::DeleteTree(HKEY_CURRENT_USER, e2e::ProductKey);
    }
    static bool Write(const std::string& path) {
        const HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        WriteFile(f, "kept", 4, &written, nullptr);
        CloseHandle(f);
        return written == 4;
    }
    // Both folders with what they held, both links still links.
    void ExpectEverythingBehindTheLinksKept(const std::string& after) {
        std::vector<std::string> entries;
        testsupport::ListTree(Full, entries);
        EXPECT_EQ((std::vector<std::string>{Full + "\\Sub", Full + "\\Sub\\three.txt",
                                            Full + "\\one.txt", Full + "\\two.txt"}),
                  Sorted(entries))
            << after;
        EXPECT_EQ("kept", testsupport::ReadBytes(Full + "\\Sub\\three.txt")) << after;
        const DWORD empty = GetFileAttributesA(Empty.c_str());
        EXPECT_TRUE(empty != INVALID_FILE_ATTRIBUTES && (empty & FILE_ATTRIBUTE_DIRECTORY))
            << after << ": the empty folder is gone";
        for (const std::string& link : Links)
            EXPECT_TRUE(IsFolderLink(link)) << after << ": " << link;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<std::string> Env() const { return {"TEMP=" + Temp, "TMP=" + Temp}; }

    std::string Base, Temp, Full, Empty, Sink, Nowhere, Dangling;
    bool SinkAppendOnly = false;
    std::vector<std::string> Links;
    std::unique_ptr<TProcess> Setup;
};

TEST_F(TempLinks, ASilentInstallationLeavesThemAndNamesThem) {
    // On the removable drive: portable, so nothing is registered that would outlive the test.
    const std::string root = "R:\\sarvello-e2e-links-" + std::to_string(GetCurrentProcessId());
    const std::string dest = root + "\\Sarvello";
    e2e::DeleteFolderTree(root);
    const std::string log = Base + "\\setup.log";
    Setup = std::make_unique<TProcess>(SetupPath(), Env(), "/S /LOG=" + log + " /D=" + dest);
    ASSERT_TRUE(Setup->Started());
    EXPECT_EQ(0u, Setup->WaitForExit(60000));
    EXPECT_TRUE(e2e::FileExists(dest + "\\mrv.exe")) << "not installed";
    ExpectEverythingBehindTheLinksKept("after a silent installation");
    const std::string written = testsupport::ReadBytes(log);
    for (const std::string& link : Links)
        EXPECT_NE(std::string::npos, written.find(link + "\r\n")) << "not named: " << link;
    e2e::DeleteFolderTree(root);
}

TEST_F(TempLinks, ACancelledWizardLeavesThemAndWritesNoLicenceThroughALink) {
    SinkAppendOnly =
        testsupport::RunUnixShell("chattr +a '" + testsupport::UnixPath(Sink) + "'", Base);
    if (!SinkAppendOnly) GTEST_SKIP() << "no way to make a folder append-only here (chattr +a)";
    Setup = std::make_unique<TProcess>(SetupPath(), Env());
    ASSERT_TRUE(Setup->Started());
    HWND form = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (form = FindTopLevel(Setup->Id(), Id::FormClassName)); }));
    const auto onPage = [&](int page) {
        return IsWindowVisible(FindById(form, Id::FirstPage + page)) != FALSE;
    };
    // The licence is copied to a temporary file and read from there.
    Click(FindById(form, Id::NextBtn));
    ASSERT_TRUE(WaitUntil([&] { return onPage(1); }));
    ASSERT_TRUE(WaitUntil([&] { return !Text(FindById(form, Id::LicenseMemo)).empty(); }))
        << "the licence text is not shown";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Nowhere.c_str()))
        << "the licence copy was written through the link to nothing";

    Click(FindById(form, Id::CancelBtn));
    TDialog question = WaitForDialog(Setup->Id());
    ASSERT_TRUE(question.Wnd) << "no close question";
    Click(question.Button(mrAbort));
    EXPECT_EQ(0u, Setup->WaitForExit(30000));
    ExpectEverythingBehindTheLinksKept("after a cancelled wizard");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Nowhere.c_str()));
}

} // namespace
