// "Update.log" rewritten in the shared data folder of a test machine.
#include <gtest/gtest.h>

#include "ProductTestSupport.h"
#include "product/InstallStamp.h"
#include "product/UpdateLog.h"
#include "util/Errors.h"
#include "util/InstUtils.h"
#include "util/ScopedWin.h"
#include "util/TextLines.h"
#include "util/WideText.h"

#include "tests/support/TestFiles.h"

#include "UpdateLogReference.h"

using namespace product_test;

namespace {

std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

class UpdateLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        map_ = TestShellFolderMap(tree_.Root());
        shell_ = MappedShellFolders(map_);
        shared_ = map_.at(CsidlCommonAppData) + "\\Sarvello\\";
        pub_ = shared_ + "Public\\";
        choices_.DestDir = tree_.Root() + "\\Dest";
        StartEmptyInstallLog();
    }
    TTestTree tree_;
    std::map<int, std::string> map_;
    TShellFolderLookup shell_;
    std::string shared_, pub_;
    TWizardChoices choices_;
};

TEST_F(UpdateLogTest, FilesStayListedOnceUnderTheLatestStamp) {
    const std::string s1 = StampLine(42760.0), s2 = StampLine(42761.5), s3 = StampLine(42762.25);
    const std::string a = pub_ + "a.txt", b = pub_ + "B.txt", c = pub_ + "Templates\\c.rtf\t!";
    const std::string fax = pub_ + "Templates\\Faxes\\Fax 1.rtf\t!", wmq = pub_ + "Basic.wmq";
    using Lines = std::vector<std::string>;
    struct Case {
        const char* Name;
        const char* Earlier; // null: no file yet
        Lines EarlierLines;
        Lines Public;
        double Stamp;
        Lines Expected;
    };
    const Case cases[] = {
        {"first install", nullptr, {}, {fax, wmq}, 42760.0, {s1, wmq, fax}},
        {"some delivered again", "", {s1, a, b, c}, {b, a}, 42761.5, {s1, c, s2, a, b}},
        {"all delivered again", "", {s1, a, b}, {a, b}, 42761.5, {s2, a, b}},
        {"stamps in a row", "", {s1, s2, c}, {a}, 42762.25, {s1, c, s3, a}},
    };
    for (const Case& tc : cases) {
        DeleteFileA((shared_ + "Update.log").c_str());
        if (tc.Earlier) {
            CreateDirectoryA(shared_.c_str(), nullptr);
            WriteFileBytes(shared_ + "Update.log", CrLf(tc.EarlierLines));
        }
        Lines publicFiles = tc.Public;
        choices_.InstallStamp = tc.Stamp;
        WriteUpdateLog(choices_, publicFiles, shell_);
        EXPECT_EQ(CrLf(tc.Expected), ReadFileBytes(shared_ + "Update.log")) << tc.Name;
        // The public list stays sorted.
        Lines sorted = tc.Public;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& x, const std::string& y) {
            return CompareTextNoCase(x, y) < 0;
        });
        EXPECT_EQ(sorted, publicFiles) << tc.Name;
    }
}

// The user locale's comparison on hundreds of product-shaped lines, accented capitals among
// them: the file holds what the rule, applied step by step, gives.
TEST_F(UpdateLogTest, ManyGroupsGiveTheLinesOfThePlainRule) {
    namespace ref = update_log_reference;
    ref::Lines names = ref::ProductNames(pub_, 300);
    for (const char* accented : {"Modèles\\Été.rtf", "MODÈLES\\éTÉ.rtf", "Modèles\\Ecole.rtf",
                                 "Clip Library\\Æther.wmf", "Clip Library\\æTHER.WMF",
                                 "Clip Library\\Aether.wmf"})
        names.push_back(pub_ + accented);
    for (const ref::TMergeCase& c : ref::MergeCases(names, CompareTextNoCase)) {
        DeleteFileW(Widen(shared_ + "Update.log").c_str());
        if (c.Earlier) {
            ForceFolders(shared_);
            WriteFileBytes(shared_ + "Update.log", AnsiFromUtf8(CrLf(*c.Earlier)));
        }
        ref::Lines publicFiles = c.Public;
        choices_.InstallStamp = 42763.0;
        WriteUpdateLog(choices_, publicFiles, shell_);
        EXPECT_EQ("", ref::Difference(ref::SortedPlainly(c.Public, CompareTextNoCase), publicFiles))
            << c.Name;
        const std::string expected = CrLf(
            ref::MergedPlainly(c.Earlier, c.Public, StampLine(42763.0), CompareTextNoCase));
        // The file is in the system code page; the lines inside are UTF-8.
        const std::string written = Utf8FromAnsi(ReadFileBytes(shared_ + "Update.log"));
        EXPECT_EQ("", ref::Difference(SplitLines(expected), SplitLines(written))) << c.Name;
        EXPECT_TRUE(expected == written) << c.Name;
    }
}

// The installed program reads the file in the system's code page: a name the code page cannot
// hold is listed in its short form, and a later installation of the same file finds that line.
TEST_F(UpdateLogTest, AFileNamedOutsideTheCodePageIsListedOnceInShortForm) {
    const std::string folder = pub_ + "Шаблоны\\";
    const std::string file = folder + "Письмо.rtf";
    ASSERT_FALSE(AnsiHolds(file)) << "the code page holds " << file;
    ForceFolders(folder);
    WriteTextFile(file, "x");
    ASSERT_TRUE(FileExistsAt(file));
    for (const double stamp : {42760.0, 42761.5}) {
        choices_.InstallStamp = stamp;
        std::vector<std::string> publicFiles = {file + "\t!"};
        WriteUpdateLog(choices_, publicFiles, shell_);
    }
    const auto lines = testsupport::CrLfLines(testsupport::ReadBytes(shared_ + "Update.log"));
    ASSERT_EQ(2u, lines.size()) << CrLf(lines);
    EXPECT_EQ(StampLine(42761.5), lines[0]);
    const std::string line = lines[1];
    ASSERT_GT(line.size(), 2u);
    EXPECT_EQ("\t!", line.substr(line.size() - 2));
    const std::string listed = line.substr(0, line.size() - 2);
    EXPECT_TRUE(AnsiHolds(listed)) << listed;
    wchar_t full[MAX_PATH] = {};
    ASSERT_NE(0u, GetLongPathNameW(Widen(listed).c_str(), full, MAX_PATH)) << listed;
    EXPECT_TRUE(EqualNoCase(file, Narrow(full))) << Narrow(full);
}

TEST_F(UpdateLogTest, AnEmptyPublicListTouchesNothing) {
    std::vector<std::string> none;
    WriteUpdateLog(choices_, none, shell_);
    // Not even the shared data folder is looked for.
    EXPECT_FALSE(FolderExistsOnDisk(shared_));

    CreateDirectoryA(shared_.c_str(), nullptr);
    WriteFileBytes(shared_ + "Update.log", "*0000000000E1E440\r\nkept\r\n");
    WriteUpdateLog(choices_, none, shell_);
    EXPECT_EQ("*0000000000E1E440\r\nkept\r\n", ReadFileBytes(shared_ + "Update.log"));
}

TEST_F(UpdateLogTest, AFileThatCannotBeReadOrWrittenAbortsSilently) {
    std::vector<std::string> list = {pub_ + "a.txt"};
    CreateDirectoryA(shared_.c_str(), nullptr);
    // Held open by another program without sharing: neither readable nor writable.
    WriteFileBytes(shared_ + "Update.log", "old\r\n");
    {
        win::UniqueFile held(CreateFileA((shared_ + "Update.log").c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_THROW(WriteUpdateLog(choices_, list, shell_), EAbort);
    }
    EXPECT_EQ("old\r\n", ReadFileBytes(shared_ + "Update.log"));
    // A folder in the file's place.
    DeleteFileA((shared_ + "Update.log").c_str());
    CreateDirectoryA((shared_ + "Update.log").c_str(), nullptr);
    EXPECT_THROW(WriteUpdateLog(choices_, list, shell_), EAbort);
}

// Drive S: is a 2 MiB volume when the test harness could mount one; a full volume takes part of
// a write and reports success. "Update.log" is shared by every installation: a rewrite that
// runs out of room must leave the earlier groups as they were.
TEST(UpdateLogFullDisk, ARewriteThatDoesNotFitKeepsTheEarlierFile) {
    if (!FileExists("S:\\.sarvello-small")) GTEST_SKIP() << "no small volume behind S:";
    const std::string appData = "S:\\update-log-full";
    DeleteFolderTree(appData);
    ASSERT_TRUE(CreateDirectoryA(appData.c_str(), nullptr));
    auto map = TestShellFolderMap("S:\\update-log-full");
    const std::string shared = appData + "\\csidl" + std::to_string(CsidlCommonAppData) +
                               "\\Sarvello\\";
    const std::string pub = shared + "Public\\";
    ASSERT_TRUE(CreateDirectoryA(shared.c_str(), nullptr));
    StartEmptyInstallLog();

    // An earlier installation's group of many files, and a new one that lists others: the new
    // file is the old one and more.
    std::vector<std::string> earlier = {StampLine(42760.0)};
    for (int i = 0; i < 6000; ++i)
        earlier.push_back(pub + "Clip Library\\Earlier clip " + std::to_string(i) + ".txt");
    const std::string old = CrLf(earlier);
    WriteFileBytes(shared + "Update.log", old);
    std::vector<std::string> list;
    for (int i = 0; i < 200; ++i)
        list.push_back(pub + "Templates\\New template " + std::to_string(i) + ".rtf\t!");

    // Whatever room is left is taken.
    const std::string filler = appData + "\\filler.bin";
    {
        win::UniqueFile f(CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(f);
        const std::string block(64 * 1024, 'f');
        DWORD written = 0;
        while (WriteFile(f.get(), block.data(), static_cast<DWORD>(block.size()), &written,
                         nullptr) &&
               written == block.size()) {
        }
    }

    TWizardChoices choices;
    choices.DestDir = "C:\\Program Files\\Sarvello";
    choices.InstallStamp = 42761.5;
    std::vector<std::string> publicFiles = list;
    EXPECT_THROW(WriteUpdateLog(choices, publicFiles, MappedShellFolders(map)), EAbort);
    EXPECT_TRUE(ReadFileBytes(shared + "Update.log") == old) << "the earlier groups were lost";
    std::vector<std::string> left;
    testsupport::ListTree(shared.substr(0, shared.size() - 1), left);
    EXPECT_EQ(std::vector<std::string>{shared + "Update.log"}, left)
        << "nothing half-written stays behind";

    // Once there is room, Finish again writes the whole file.
    DeleteFileA(filler.c_str());
    publicFiles = list;
    WriteUpdateLog(choices, publicFiles, MappedShellFolders(map));
    std::vector<std::string> expected = earlier;
    expected.push_back(StampLine(42761.5));
    expected.insert(expected.end(), publicFiles.begin(), publicFiles.end());
    EXPECT_TRUE(ReadFileBytes(shared + "Update.log") == CrLf(expected));
    DeleteFolderTree(appData);
}

} // namespace
