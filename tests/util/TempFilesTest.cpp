// Temporary file names and their removal. Each test points this process's TMP and TEMP at a
// scratch folder: other test programs share the prefix's temporary folder, and DeleteTempFiles
// must not take their files.
#include "tests/support/TestFiles.h"
#include "tests/util/ScratchFolder.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class TempFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        Remember("TMP", savedTmp_, hadTmp_);
        Remember("TEMP", savedTemp_, hadTemp_);
        ASSERT_TRUE(MakeFolder(dir / "Temp"));
        UseTempFolder(dir / "Temp");
    }
    void TearDown() override {
        SetEnvironmentVariableA("TMP", hadTmp_ ? savedTmp_.c_str() : nullptr);
        SetEnvironmentVariableA("TEMP", hadTemp_ ? savedTemp_.c_str() : nullptr);
    }
    static void UseTempFolder(const std::string& folder) {
        SetEnvironmentVariableA("TMP", folder.c_str());
        SetEnvironmentVariableA("TEMP", folder.c_str());
    }
    static void Remember(const char* name, std::string& value, bool& had) {
        char buffer[MAX_PATH * 2];
        const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
        had = n > 0 && n < sizeof buffer;
        value.assign(buffer, had ? n : 0);
    }

    TScratchFolder dir;
    std::string savedTmp_, savedTemp_;
    bool hadTmp_ = false, hadTemp_ = false;
};

TEST_F(TempFilesTest, PrefixIsTheLettersOfTheSetupTitle) {
    EXPECT_EQ("~SarvelloWordProcessorSetup", TempFilePrefix());
}

TEST_F(TempFilesTest, TempFolderEndsInBackslashAndFallsBackToDocuments) {
    EXPECT_TRUE(EqualNoCase(dir / "Temp\\", GetTempFolder()));

    UseTempFolder(dir / "Gone");
    const std::string documents = GetShellFolder(0x05);
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(documents + "\\", GetTempFolder());
}

TEST_F(TempFilesTest, NewTempFileNameTakesTheFirstFreeNumber) {
    const std::string first = NewTempFileName();
    EXPECT_TRUE(EqualNoCase(dir / "Temp\\~SarvelloWordProcessorSetup0.tmp", first)) << first;
    EXPECT_FALSE(IsFile(first)); // named, not created

    WriteBytes(first, "licence");
    const std::string second = NewTempFileName();
    EXPECT_TRUE(EqualNoCase(dir / "Temp\\~SarvelloWordProcessorSetup1.tmp", second)) << second;

    // A folder of the next name is no file: the name stays free.
    ASSERT_TRUE(MakeFolder(second));
    EXPECT_EQ(second, NewTempFileName());
}

TEST_F(TempFilesTest, DeleteTempFilesTakesOnlyNamesBeginningWithThePrefix) {
    const std::string temp = dir / "Temp\\";
    WriteBytes(temp + "~SarvelloWordProcessorSetup0.tmp", "a");
    WriteBytes(temp + "~SarvelloWordProcessorSetup12.tmp", "b");
    ASSERT_TRUE(SetFileAttributesA((temp + "~SarvelloWordProcessorSetup12.tmp").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(MakeFolder(temp + "~SarvelloWordProcessorSetupData"));
    ASSERT_TRUE(MakeFolder(temp + "~SarvelloWordProcessorSetupData\\Sub"));
    WriteBytes(temp + "~SarvelloWordProcessorSetupData\\Sub\\x.txt", "x");
    // Left alone: another letter case, the prefix later in the name, an unrelated file.
    WriteBytes(temp + "~sarvelloWordProcessorSetup5.tmp", "c");
    WriteBytes(temp + "a~SarvelloWordProcessorSetup0.tmp", "d");
    WriteBytes(temp + "other.tmp", "e");
    WriteBytes(dir / "~SarvelloWordProcessorSetup0.tmp", "outside the temporary folder");

    DeleteTempFiles();

    const std::vector<std::string> left = {"a~SarvelloWordProcessorSetup0.tmp", "other.tmp",
                                           "~sarvelloWordProcessorSetup5.tmp"};
    EXPECT_EQ(left, FolderEntries(temp));
    EXPECT_TRUE(IsFile(dir / "~SarvelloWordProcessorSetup0.tmp"));
}

// Links made for a test, removed as links at its end (a clean-up that walked the tree would
// follow them into the folders they lead to).
class TLinks {
  public:
    TLinks() = default;
    TLinks(const TLinks&) = delete;
    TLinks& operator=(const TLinks&) = delete;
    ~TLinks() {
        for (const std::string& link : links_)
            testsupport::RemoveUnixLink(link);
    }
    bool Make(const std::string& target, const std::string& link) {
        links_.push_back(link);
        return testsupport::MakeUnixLink(target, link);
    }

  private:
    std::vector<std::string> links_;
};

bool IsFolderLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The setup runs elevated and the temporary folder is the user's: a link there, named like the
// setup's leftovers or inside one of them, leads to folders the setup never made.
TEST_F(TempFilesTest, LinksAreNeitherEnteredNorRemoved) {
    const std::string temp = dir / "Temp\\";
    const std::string full = dir / "Full", empty = dir / "Empty";
    ASSERT_TRUE(MakeFolder(full));
    ASSERT_TRUE(MakeFolder(full + "\\Sub"));
    WriteBytes(full + "\\one.txt", "1");
    WriteBytes(full + "\\two.txt", "2");
    WriteBytes(full + "\\Sub\\three.txt", "3");
    ASSERT_TRUE(MakeFolder(empty));
    ASSERT_TRUE(MakeFolder(temp + "~SarvelloWordProcessorSetupData"));
    WriteBytes(temp + "~SarvelloWordProcessorSetupData\\own.txt", "ours");
    const std::string links[] = {temp + "~SarvelloWordProcessorSetupCache",
                                 temp + "~SarvelloWordProcessorSetupEmpty",
                                 temp + "~SarvelloWordProcessorSetupData\\Inner"};
    TLinks made;
    ASSERT_TRUE(made.Make(full, links[0]));
    ASSERT_TRUE(made.Make(empty, links[1]));
    ASSERT_TRUE(made.Make(full, links[2]));
    for (const std::string& link : links)
        ASSERT_TRUE(IsFolderLink(link)) << "not seen as a link: " << link;
    const std::string log = dir / "diagnostic.log";
    ASSERT_TRUE(OpenDiagnosticLog(log));

    DeleteTempFiles();
    CloseDiagnosticLog();

    EXPECT_EQ((std::vector<std::string>{"Sub", "one.txt", "two.txt"}), FolderEntries(full + "\\"));
    EXPECT_EQ(std::vector<std::string>{"three.txt"}, FolderEntries(full + "\\Sub\\"));
    EXPECT_TRUE(IsFolder(empty));
    const std::string written = ReadBytes(log);
    for (const std::string& link : links) {
        EXPECT_TRUE(IsFolderLink(link)) << "the link itself is gone: " << link;
        EXPECT_NE(std::string::npos, written.find(link + "\r\n")) << "not named: " << link;
    }
    // What is ours around the link goes.
    EXPECT_EQ(std::vector<std::string>{"Inner"},
              FolderEntries(temp + "~SarvelloWordProcessorSetupData\\"));
}

} // namespace
