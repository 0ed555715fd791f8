// Queueing under Wine: the overwrite policy against real files and folders, the public list,
// pattern matching, full target paths and the sizes the wizard shows.
#include "install_test_support.h"

#include "engine/AttachFiles.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace installtest;

namespace {

const char* const Root = "queues";
const double Stored = Date(2024, 6, 15, 13, 37, 42);

// Each test gets an empty install log, its own scratch folder and an archive of nine entries built
// in memory, all dated Stored; TargetIsFullPath is a global, so it is cleared on both sides of
// every test.
class Queues : public testing::Test {
  protected:
    void SetUp() override {
        FreshInstallLog();
        TargetIsFullPath = false;
    }
    // The suspend count is reset too, because an assertion that fails between SuspendInstallLog
    // and ResumeInstallLog would leave it raised for the next test.
    void TearDown() override {
        TargetIsFullPath = false;
        InstallLogSuspendCount = 0;
    }
    // Lists one queue's target paths in queue order, so a test can compare a whole queue,
    // including its order and its emptiness.
    std::vector<std::string> Targets(std::uint8_t queue) const {
        std::vector<std::string> paths;
        for (const auto& item : Files->Queues[queue])
            paths.push_back(item->TargetPath);
        return paths;
    }
    TScratch Dir{Root};
    // Hyphenation.dat does not fill a whole number of 4096-byte clusters (182700 bytes needs 45,
    // that is 184320), Empty.dat has no bytes, and the two cache entries differ only in name and
    // data.
    std::unique_ptr<TAttachedFiles> Files = MakeArchive({
        {"mrv.exe", "MZ", Stored},
        {"Templates\\Letter.rtf", "l", Stored},
        {"Templates\\Faxes\\Fax 1.rtf", "f", Stored},
        {"TemplatesIndex.txt", "i", Stored},
        {"Clips\\a.txt", "a", Stored},
        {"Hyphenation.dat", std::string(182700, 'h'), Stored},
        {"Empty.dat", "", Stored},
        {"English (American).cache", "us", Stored},
        {"English (British).cache", "gb", Stored},
    });
};

TEST_F(Queues, TheOverwritePolicyDecidesWhatIsQueued) {
    enum Target { Missing, SameDate, TwoSecondsApart, Folder };
    struct Case {
        std::uint8_t Policy;
        Target At;
        bool Force;
        bool Queued;
    };
    // As the table reads: policy 0 queues only when no file is there, policy 1 also when the dates
    // differ, policy 2 always; ForceOverwrite queues a file with the same date under 0 and 1, and
    // a folder in the file's place is queued under every policy.
    const Case cases[] = {
        {0, Missing, false, true},          {0, SameDate, false, false},
        {0, TwoSecondsApart, false, false}, {0, Folder, false, true},
        {1, Missing, false, true},          {1, SameDate, false, false},
        {1, TwoSecondsApart, false, true},  {1, Folder, false, true},
        {2, Missing, false, true},          {2, SameDate, false, true},
        {2, TwoSecondsApart, false, true},  {2, Folder, false, true},
        {0, SameDate, true, true},          {1, SameDate, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "policy " << int(c.Policy) << " target " << c.At << " force " << c.Force);
        // The folder is rebuilt for each case, so a file or folder left by the previous case
        // cannot decide this one.
        const std::string folder = Dir / "t\\";
        DeleteFolderTree(folder);
        CreateDirectoryA(folder.c_str(), nullptr);
        const std::string target = folder + "mrv.exe";
        if (c.At == SameDate || c.At == TwoSecondsApart) {
            WriteAll(target, "old");
            // Dates are counted in days, so 2.0 / 86400 puts the existing file two seconds after
            // the stored date.
            SetLocalWriteDate(target, c.At == SameDate ? Stored : Stored + 2.0 / 86400);
        } else if (c.At == Folder) {
            CreateDirectoryA(target.c_str(), nullptr);
        }
        // Emptying queue 0 first leaves in it only what this case queued.
        Files->ClearQueue(0);
        Files->ForceOverwrite = c.Force;
        EXPECT_EQ(c.Queued, Files->QueueFiles("mrv.exe", folder, 0, c.Policy));
        EXPECT_EQ(c.Queued ? std::vector<std::string>{target} : std::vector<std::string>{},
                  Targets(0));
    }
    // The scratch folder is outside the public folder, so no case adds to the public list.
    EXPECT_TRUE(Files->PublicFiles.empty());
}

// A pattern ending in a backslash selects every entry below that folder, nested ones included;
// without the backslash "Templates" selects nothing at all, not even TemplatesIndex.txt.
TEST_F(Queues, PrefixesAndNamesIgnoreCaseAndAPrefixNeedsItsBackslash) {
    EXPECT_TRUE(Files->QueueFiles("Templates\\", Dir.Path, 1, 2));
    EXPECT_TRUE(Files->QueueFiles("templates\\", Dir.Path, 2, 2));
    EXPECT_FALSE(Files->QueueFiles("Templates", Dir.Path, 3, 2));
    // The target folder is given without its trailing backslash, yet the queued path still has one
    // between folder and name.
    EXPECT_TRUE(
        Files->QueueFiles("HYPHENATION.DAT", Dir.Path.substr(0, Dir.Path.size() - 1), 4, 2));
    const std::vector<std::string> templates = {Dir / "Templates\\Letter.rtf",
                                                Dir / "Templates\\Faxes\\Fax 1.rtf"};
    EXPECT_EQ(templates, Targets(1));
    EXPECT_EQ(templates, Targets(2));
    EXPECT_TRUE(Targets(3).empty());
    EXPECT_EQ(std::vector<std::string>{Dir / "Hyphenation.dat"}, Targets(4));
    EXPECT_FALSE(Files->QueueFiles("Nothing\\", Dir.Path, 5, 2));
    EXPECT_FALSE(Files->QueueFiles("nothing.txt", Dir.Path, 5, 2));
}

// LogEnabled is taken when the copy is queued, so a later ResumeInstallLog does not turn logging
// back on for the Clips copy.
TEST_F(Queues, QueuedCopiesRememberWhetherTheLogWasOn) {
    ASSERT_TRUE(Files->QueueFiles("mrv.exe", Dir.Path, 0, 2));
    SuspendInstallLog();
    ASSERT_TRUE(Files->QueueFiles("Clips\\", Dir.Path, 0, 2));
    ResumeInstallLog();
    ASSERT_EQ(2u, Files->Queues[0].size());
    EXPECT_TRUE(Files->Queues[0][0]->LogEnabled);
    EXPECT_FALSE(Files->Queues[0][1]->LogEnabled);
}

// With TargetIsFullPath the target is the file's own path rather than a folder, and the flag is
// cleared at once so later queuing goes by folder again.
TEST_F(Queues, AFullTargetPathWritesTheAmericanCacheUnderTheBritishName) {
    const std::string british = Dir / "Spell\\English (British).cache";
    TargetIsFullPath = true;
    ASSERT_TRUE(Files->QueueFiles("English (American).cache", british, 4, 2));
    TargetIsFullPath = false;
    ASSERT_EQ(1u, Files->Queues[4].size());
    const TFileToInstall& item = *Files->Queues[4][0];
    EXPECT_EQ("English (American).cache", item.AttachedFile->Name);
    EXPECT_EQ(british, item.TargetPath);
    // Extraction writes the American entry's data under the British name given as the target.
    ASSERT_TRUE(Files->ExtractFile(item.AttachedFile, "", item.TargetPath));
    EXPECT_EQ("us", ReadAll(british));
}

// Copies into the common application data folder are listed; under policy 0 the line ends in a tab
// and "!", forced or not, while policies 1 and 2 give the bare path; the folder match ignores
// case.
TEST_F(Queues, CopiesIntoThePublicFolderAreListedWithTheRequestedPolicy) {
    char common[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common));
    // A folder of this test's own below the public folder; nothing is written there.
    const std::string pub = std::string(common) + "\\Sarvello\\Public\\queues-test\\";
    std::string lower = pub;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    struct Case {
        const char* Name;
        std::string Target;
        std::uint8_t Policy;
        bool Force;
        std::vector<std::string> Lines;
    };
    const std::vector<Case> cases = {
        {"policy 0 forced", pub, 0, true, {pub + "mrv.exe\t!"}},
        {"policy 0", pub, 0, false, {pub + "mrv.exe\t!"}},
        {"policy 1", pub, 1, false, {pub + "mrv.exe"}},
        {"policy 2", pub, 2, false, {pub + "mrv.exe"}},
        {"other case", lower, 2, false, {lower + "mrv.exe"}},
        {"elsewhere", Dir.Path, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Files->PublicFiles.clear();
        Files->ForceOverwrite = c.Force;
        ASSERT_TRUE(Files->QueueFiles("mrv.exe", c.Target, 0, c.Policy));
        EXPECT_EQ(c.Lines, Files->PublicFiles);
    }
}

// Here the file is present with the stored date, so policies 0 and 1 queue nothing and list
// nothing; the parent folders are removed last, which fails while anything else is still in them.
TEST_F(Queues, ACopyThePolicyLeavesOutIsNotListed) {
    char common[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common));
    const std::string pub = std::string(common) + "\\Sarvello\\Public\\queues-test-present\\";
    ForceFolders(pub);
    WriteAll(pub + "mrv.exe", "old");
    SetLocalWriteDate(pub + "mrv.exe", Stored);
    EXPECT_FALSE(Files->QueueFiles("mrv.exe", pub, 0, 0));
    EXPECT_FALSE(Files->QueueFiles("mrv.exe", pub, 0, 1));
    EXPECT_TRUE(Files->PublicFiles.empty());
    DeleteFolderTree(pub);
    RemoveDirectoryA((std::string(common) + "\\Sarvello\\Public").c_str());
    RemoveDirectoryA((std::string(common) + "\\Sarvello").c_str());
}

// "Templates\\" selects two 1-byte files, and Hyphenation.dat queued into two queues is counted
// once per copy: 182700 + 1 + 1 + 182700.
TEST_F(Queues, TotalSizeCountsEveryQueuedCopyAndClearQueueEmptiesOneQueue) {
    EXPECT_EQ(0, Files->TotalSize());
    ASSERT_TRUE(Files->QueueFiles("Hyphenation.dat", Dir.Path, 0, 2));
    ASSERT_TRUE(Files->QueueFiles("Templates\\", Dir.Path, 3, 2));
    ASSERT_TRUE(Files->QueueFiles("Hyphenation.dat", Dir / "again", 5, 2)); // counts twice
    EXPECT_EQ(182700 + 1 + 1 + 182700, Files->TotalSize());
    Files->ClearQueue(3);
    EXPECT_TRUE(Files->Queues[3].empty());
    EXPECT_EQ(2 * 182700, Files->TotalSize());
    EXPECT_EQ(9u, Files->Files.size()); // the entries stay in the index
}

// Sizes are rounded up to clusters of drive C:, where the destination would go, so the test runs
// only where a cluster is 4096 bytes; patterns are split at CR, LF or CRLF, each pattern counts on
// its own, so three spellings of mrv.exe give three clusters, and empty lines count nothing.
TEST_F(Queues, ComponentSizeRoundsEachEntryToClusters) {
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &sectors, &bytes, &freeClusters, &clusters));
    if (sectors * bytes != 4096) GTEST_SKIP() << "drive C: has clusters of " << sectors * bytes;
    const std::string dest = Dir / "not yet created";
    struct Case {
        const char* Patterns;
        std::int32_t Size;
    };
    const Case cases[] = {
        {"Hyphenation.dat", 184320},
        {"Empty.dat", 0},
        {"mrv.exe\rTemplates\\", 3 * 4096},
        {"mrv.exe\nmrv.exe\r\n\rMRV.EXE", 3 * 4096}, // each pattern on its own; empty lines skipped
        {"Templates\\\r\nHyphenation.dat", 2 * 4096 + 184320},
        {"English (American).cache\rEnglish (American).cache", 2 * 4096},
        {"Missing.dat", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Patterns);
        EXPECT_EQ(c.Size, Files->ComponentSize(c.Patterns, dest));
    }
}

// Here sizes are plain byte counts, with no rounding, and names match whatever their case; a
// pattern that matches nothing adds 0.
TEST_F(Queues, EntriesSizeCountsWhatPatternsSelectIn64Bits) {
    struct Case {
        const char* Patterns;
        std::int64_t Size;
    };
    const Case cases[] = {
        {"Hyphenation.dat", 182700},
        {"mrv.exe\rTemplates\\", 2 + 1 + 1},
        {"English (American).cache\rENGLISH (BRITISH).CACHE", 2 + 2},
        {"Templates\\\r\nEmpty.dat\n\nMissing.dat", 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Patterns);
        EXPECT_EQ(c.Size, Files->EntriesSize(c.Patterns));
    }
    // Entries of a product larger than 2 GiB altogether (the index only, no such payload is
    // built): the sum goes on past the 32-bit range.
    for (const char* name : {"Big\\one.dat", "Big\\two.dat"}) {
        // Each entry claims 0x60000000 bytes, so the two together come to 3221225472, more than a
        // 32-bit signed int can hold.
        auto entry = std::make_unique<TAttachedFile>();
        entry->Name = name;
        entry->Size = 0x60000000;
        Files->Files.push_back(std::move(entry));
    }
    EXPECT_EQ(std::int64_t{2} * 0x60000000 + 182700, Files->EntriesSize("Big\\\rHyphenation.dat"));
}

} // namespace
