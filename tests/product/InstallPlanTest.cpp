// The install plan against the build's sample payload: queues, targets, log states, the small
// files it writes, in ordinary and portable installs and reinstalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ProductTestSupport.h"
#include "engine/AttachFiles.h"
#include "product/InstallPlan.h"
#include "product/InstallStamp.h"
#include "util/DateTime.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/ScopedWin.h"

using namespace product_test;

namespace {

constexpr double PlanTime = 42760.0;

std::unique_ptr<TAttachedFiles> LoadSamplePayload() {
    const std::string bytes = ReadFileBytes(WindowsPathOfUnixFile(SARVELLO_TEST_PAYLOAD));
    return std::make_unique<TAttachedFiles>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size());
}

struct TQueued {
    std::string Name, Target;
    bool LogEnabled;
    bool operator==(const TQueued&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TQueued& q) {
    return os << q.Name << " -> " << q.Target << (q.LogEnabled ? "" : " (unlogged)");
}

std::vector<TQueued> Queue(const TAttachedFiles& files, int queue) {
    std::vector<TQueued> items;
    for (const auto& item : files.Queues[queue])
        items.push_back({item->AttachedFile->Name, item->TargetPath, item->LogEnabled});
    return items;
}

std::array<std::size_t, QueueCount> QueueSizes(const TAttachedFiles& files) {
    std::array<std::size_t, QueueCount> sizes{};
    for (int q = 0; q < QueueCount; ++q)
        sizes[q] = files.Queues[q].size();
    return sizes;
}

void ExtractEverythingQueued(TAttachedFiles& files) {
    for (const auto& queue : files.Queues)
        for (const auto& item : queue)
            ASSERT_TRUE(
                files.ExtractFile(item->AttachedFile, item->AttachedFile->Name, item->TargetPath))
                << item->TargetPath;
}

class InstallPlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files_ = LoadSamplePayload();
        map_ = TestShellFolderMap(machine_.Root());
        shell_ = MappedShellFolders(map_);
        base_ = map_.at(CsidlCommonAppData) + "\\Sarvello\\";
        dest_ = machine_.Root() + "\\Program Files\\Sarvello";
        choices_.DestDir = dest_;
        StartEmptyInstallLog();
    }
    void Plan() {
        BuildInstallPlan(choices_, *files_, shell_, [] { return PlanTime; });
        EXPECT_FALSE(TargetIsFullPath);
        EXPECT_EQ(0, InstallLogSuspendCount);
    }

    TTestTree machine_;
    std::unique_ptr<TAttachedFiles> files_;
    std::map<int, std::string> map_;
    TShellFolderLookup shell_;
    std::string base_, dest_;
    TWizardChoices choices_;
};

TEST_F(InstallPlanTest, MainProgramOnlyOnACleanMachine) {
    choices_.SelectedComponents = 0x01;
    Plan();
    EXPECT_EQ((std::vector<TQueued>{{"mrv.exe", dest_ + "\\mrv.exe", true},
                                    {"License.txt", dest_ + "\\License.txt", true}}),
              Queue(*files_, 0));
    EXPECT_EQ((std::array<std::size_t, QueueCount>{2, 0, 0, 0, 0, 0}), QueueSizes(*files_));
    EXPECT_TRUE(files_->ForceOverwrite);
    EXPECT_FALSE(FileExists(base_ + "Sarvello.ini"));
    // The stamp needs the hidden folder, and with it the shared one.
    EXPECT_EQ((std::vector<std::string>{"Made Dir: " + base_, "Made Dir: " + base_ + "Hidden\\"}),
              InstallLogLines());
    EXPECT_EQ(PlanTime, choices_.InstallStamp);
    EXPECT_EQ(std::string("\x00\x00\x00\x00\x00\xE1\xE4\x40", 8),
              ReadFileBytes(base_ + "Hidden\\install_stamp"));
}

double LocalClock() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return EncodeDateTime(
        {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds});
}

// Run in a zone hours away from UTC (the test's environment sets one), so that universal time
// taken for local time shows.
TEST_F(InstallPlanTest, TheStampIsTheLocalTimeOfTheInstallation) {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    ASSERT_GE(std::abs(zone.Bias), 60L) << "the test runs in a zone too close to UTC";
    choices_.SelectedComponents = 0x01;
    const double before = LocalClock();
    BuildInstallPlan(choices_, *files_, shell_);
    const double after = LocalClock();
    // Read in full, to the millisecond: taken during the installation, on the local clock.
    EXPECT_LE(before, choices_.InstallStamp);
    EXPECT_GE(after, choices_.InstallStamp);
    const std::string stampFile = base_ + "Hidden\\install_stamp";
    EXPECT_EQ(InstallStampBytes(choices_.InstallStamp), ReadFileBytes(stampFile));
    // The file system's own record of local time (2-second steps) agrees within a minute.
    EXPECT_NEAR(GetFileWriteDate(stampFile), choices_.InstallStamp, 1.0 / 24 / 60);
}

TEST_F(InstallPlanTest, AnOldMainProgramGetsTheClipLibraryAnyway) {
    struct Case {
        std::int32_t LastRun;
        std::size_t Clips;
    };
    const Case cases[] = {{20003999, 273}, {-1, 273}, {20004000, 0}, {2147483647, 0}};
    for (const Case& c : cases) {
        choices_.SelectedComponents = 0x01;
        choices_.LastRunVersion = c.LastRun;
        Plan();
        EXPECT_EQ(c.Clips, files_->Queues[4].size()) << c.LastRun;
    }
    choices_.LastRunVersion = 0;
    Plan();
    for (const auto& item : Queue(*files_, 4)) {
        EXPECT_EQ(base_ + "Public\\" + item.Name, item.Target);
        EXPECT_EQ(0, item.Name.compare(0, 13, "Clip Library\\")) << item.Name;
        EXPECT_FALSE(item.LogEnabled) << item.Name;
    }
}

TEST_F(InstallPlanTest, SpellCheckerFilesGoUnloggedWithTheBritishCache) {
    choices_.SelectedComponents = 0x03;
    Plan();
    const std::string spell = base_ + "Public\\Spellcheck\\";
    EXPECT_EQ((std::vector<TQueued>{
                  {"English (American).dvk", spell + "English (American).dvk", false},
                  {"English (American).cache", spell + "English (American).cache", false},
                  {"English (British).dvk", spell + "English (British).dvk", false},
                  {"English (American).cache", spell + "English (British).cache", false},
                  {"english.zlx", spell + "english.zlx", false},
                  {"us.zlx", spell + "us.zlx", false},
                  {"uk.zlx", spell + "uk.zlx", false},
                  {"userdicen.tlx", spell + "userdicen.tlx", false},
              }),
              Queue(*files_, 1));
    // The spell-checker folders were made while the log was suspended.
    EXPECT_TRUE(FolderExistsOnDisk(spell));
    EXPECT_EQ(std::vector<std::string>{"Made Dir: " + base_ + "Hidden\\"}, InstallLogLines());
}

TEST_F(InstallPlanTest, EveryComponentFillsItsQueue) {
    choices_.SelectedComponents = 0x3F;
    CreateDirectoryA((machine_.Root() + "\\Program Files").c_str(), nullptr);
    CreateDirectoryA(dest_.c_str(), nullptr);
    WriteFileBytes(dest_ + "\\Sarvello.chm", "legacy");
    WriteFileBytes(dest_ + "\\Sarvello.exe", "legacy");
    Plan();
    EXPECT_EQ((std::array<std::size_t, QueueCount>{2, 8, 1, 19, 273, 1}), QueueSizes(*files_));
    EXPECT_EQ((std::vector<TQueued>{{"Hyphenation.dat", dest_ + "\\Hyphenation.dat", true}}),
              Queue(*files_, 2));
    EXPECT_EQ((std::vector<TQueued>{{"Basic.wmq", base_ + "Public\\Basic.wmq", true}}),
              Queue(*files_, 5));
    for (const auto& item : Queue(*files_, 3)) {
        EXPECT_EQ(base_ + "Public\\" + item.Name, item.Target);
        EXPECT_FALSE(item.LogEnabled);
    }
    EXPECT_FALSE(FileExists(dest_ + "\\Sarvello.chm"));
    EXPECT_FALSE(FileExists(dest_ + "\\Sarvello.exe"));
    const std::string ini = ReadFileBytes(base_ + "Sarvello.ini");
    EXPECT_EQ(82u, ini.size());
    EXPECT_EQ("[\\Software\\Sarvello Word Processor\\Sounds\\General Settings]\r\n"
              "SoundScheme=Basic.wmq",
              ini);
}

TEST_F(InstallPlanTest, OrdinaryReinstallCopiesEverythingAgainAndRewritesTheSettings) {
    choices_.SelectedComponents = 0x3F;
    Plan();
    ExtractEverythingQueued(*files_);
    WriteFileBytes(base_ + "Sarvello.ini", "changed by the user");
    Plan();
    EXPECT_TRUE(files_->ForceOverwrite);
    EXPECT_EQ((std::array<std::size_t, QueueCount>{2, 8, 1, 19, 273, 1}), QueueSizes(*files_));
    EXPECT_EQ(SoundSettingsText, ReadFileBytes(base_ + "Sarvello.ini"));
    EXPECT_EQ(82u, ReadFileBytes(base_ + "Sarvello.ini").size());
}

TEST_F(InstallPlanTest, PortableReinstallKeepsWhatIsInPlace) {
    TTestTree drive('R');
    const std::string dest = drive.Root() + "\\Sarvello";
    choices_.DestDir = dest;
    choices_.SelectedComponents = 0x3F;
    Plan();
    EXPECT_FALSE(files_->ForceOverwrite);
    // Everything lands on the drive, the spell checker in its own folder.
    EXPECT_EQ((std::array<std::size_t, QueueCount>{2, 8, 1, 19, 273, 1}), QueueSizes(*files_));
    EXPECT_EQ(dest + "\\Spellcheck\\us.zlx", Queue(*files_, 1)[5].Target);
    EXPECT_EQ(dest + "\\Basic.wmq", Queue(*files_, 5)[0].Target);
    EXPECT_EQ(SoundSettingsText, ReadFileBytes(dest + "\\Sarvello.ini"));
    // No stamp in portable mode, and nothing on the machine.
    EXPECT_EQ(0.0, choices_.InstallStamp);
    EXPECT_FALSE(FileExists(dest + "\\install_stamp"));
    EXPECT_FALSE(FolderExistsOnDisk(base_));

    ExtractEverythingQueued(*files_);
    WriteFileBytes(dest + "\\Sarvello.ini", "changed by the user");
    // A program whose date differs is copied again; everything else is in place.
    WriteFileBytes(dest + "\\mrv.exe", "older program");
    Plan();
    EXPECT_EQ((std::array<std::size_t, QueueCount>{1, 0, 0, 0, 0, 0}), QueueSizes(*files_));
    EXPECT_EQ("mrv.exe", Queue(*files_, 0).at(0).Name);
    EXPECT_EQ("changed by the user", ReadFileBytes(dest + "\\Sarvello.ini"));
}

// The overwrite policy each file asks for: 0 copies it only when missing (what the user may have
// changed stays), 1 also when its date differs. Folder prefixes stand for every file in them.
struct TRequestedPolicy {
    const char* Target; // relative to the destination of a portable install
    int Policy;
};
const TRequestedPolicy RequestedPolicies[] = {
    {"mrv.exe", 1},
    {"License.txt", 1},
    {"Spellcheck\\English (American).dvk", 0},
    {"Spellcheck\\English (American).cache", 0},
    {"Spellcheck\\English (British).dvk", 0},
    {"Spellcheck\\English (British).cache", 0},
    {"Spellcheck\\english.zlx", 1},
    {"Spellcheck\\us.zlx", 1},
    {"Spellcheck\\uk.zlx", 1},
    {"Spellcheck\\userdicen.tlx", 0},
    {"Hyphenation.dat", 1},
    {"Templates\\", 0},
    {"Clip Library\\", 0},
    {"Basic.wmq", 1},
};

// A last-write date that no payload entry has.
void GiveAnotherDate(const std::string& path) {
    SYSTEMTIME st{};
    st.wYear = 2001, st.wMonth = 2, st.wDay = 3, st.wHour = 4;
    FILETIME local, utc;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    win::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << path;
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &utc));
}

// The row for a target below folder (which ends in a backslash); -1 when there is none.
int RequestedPolicy(const std::string& folder, const std::string& target) {
    if (target.compare(0, folder.size(), folder) != 0) return -1;
    const std::string rest = target.substr(folder.size());
    for (const TRequestedPolicy& row : RequestedPolicies) {
        const std::string t = row.Target;
        if (t.back() == '\\' ? rest.compare(0, t.size(), t) == 0 : rest == t) return row.Policy;
    }
    return -1;
}

// A portable reinstall over files whose dates all differ from the payload's copies again exactly
// the files that ask for policy 1.
TEST_F(InstallPlanTest, RequestedPoliciesDecideWhatAPortableReinstallCopiesAgain) {
    TTestTree drive('R');
    choices_.DestDir = drive.Root() + "\\Sarvello";
    const std::string dest = choices_.DestDir + "\\";
    choices_.SelectedComponents = 0x3F;
    Plan();
    ExtractEverythingQueued(*files_);
    std::vector<std::string> installed;
    for (const auto& queue : files_->Queues)
        for (const auto& item : queue)
            installed.push_back(item->TargetPath);
    for (const std::string& path : installed)
        GiveAnotherDate(path);

    Plan();
    std::vector<std::string> queued;
    for (const auto& queue : files_->Queues)
        for (const auto& item : queue)
            queued.push_back(item->TargetPath);
    std::vector<std::string> expected;
    for (const std::string& path : installed) {
        const int policy = RequestedPolicy(dest, path);
        ASSERT_NE(-1, policy) << "no requested policy for " << path;
        if (policy == 1) expected.push_back(path);
    }
    EXPECT_EQ(expected, queued);
    EXPECT_EQ(7u, queued.size());
}

// An ordinary install copies everything whatever was asked, but the list of shared files keeps
// the request: a file that asked for policy 0 carries the mark "\t!".
TEST_F(InstallPlanTest, TheSharedFilesListMarksTheFilesThatAskedToBeKept) {
    // The public prefix is the machine's own common application data folder.
    const std::string appData = GetShellFolder(CsidlCommonAppData);
    const std::string shared = appData + "\\Sarvello\\";
    const bool existed = FolderExistsOnDisk(shared);
    auto map = map_;
    map[CsidlCommonAppData] = appData;
    shell_ = MappedShellFolders(map);
    choices_.SelectedComponents = 0x3F;
    Plan();
    // Every shared file is listed once, and the mark follows the row.
    std::size_t listed = 0;
    for (const auto& queue : files_->Queues)
        for (const auto& item : queue) {
            const std::string& path = item->TargetPath;
            if (path.compare(0, shared.size() + 7, shared + "Public\\") != 0) continue;
            const int policy = RequestedPolicy(shared + "Public\\", path);
            ASSERT_NE(-1, policy) << "no requested policy for " << path;
            const std::string line = policy == 0 ? path + "\t!" : path;
            EXPECT_EQ(1, std::count(files_->PublicFiles.begin(), files_->PublicFiles.end(), line))
                << line;
            ++listed;
        }
    EXPECT_EQ(listed, files_->PublicFiles.size());
    EXPECT_EQ(8u + 19 + 273 + 1, listed);
    if (!existed) DeleteFolderTree(shared);
}

} // namespace
