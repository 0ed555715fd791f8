#include "ProductTestSupport.h"

#include <gtest/gtest.h>

#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/Ole.h"
#include "util/ScopedWin.h"

namespace product_test {

namespace {

class TShellEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        StartUpShell();
        StartOle();
    }
    void TearDown() override { ShutDownShell(); }
};
// Registering from a static initializer makes the environment's SetUp run once before any test,
// and gtest owns and deletes the object.
const auto* const ShellEnvironment = ::testing::AddGlobalTestEnvironment(new TShellEnvironment);

} // namespace

// The folder is named after the running test, or "tree" outside one, with each '/' of a
// parameterised name replaced. Any folder an earlier run left behind is deleted first, so each
// test starts empty.
TTestTree::TTestTree(char drive) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "tree";
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string base = std::string(1, drive) + ":\\sarvello-product-test";
    CreateDirectoryA(base.c_str(), nullptr);
    root_ = base + "\\" + name;
    DeleteFolderTree(root_);
    CreateDirectoryA(root_.c_str(), nullptr);
}

TTestTree::~TTestTree() {
    DeleteFolderTree(root_);
    // The shared base goes too when this was the last tree in it.
    RemoveDirectoryA(root_.substr(0, root_.find_last_of('\\')).c_str());
}

// The map is moved into the lambda, so the lookup outlives the caller's map; ids not in it fall
// through to the real GetShellFolder.
TShellFolderLookup MappedShellFolders(std::map<int, std::string> folders) {
    return [folders = std::move(folders)](int csidl) {
        const auto it = folders.find(csidl);
        return it != folders.end() ? it->second : GetShellFolder(csidl);
    };
}

std::map<int, std::string> TestShellFolderMap(const std::string& root) {
    std::map<int, std::string> map;
    for (const int csidl :
         {CsidlCommonAppData, CsidlPersonal, CsidlProgramFiles, CsidlCommonPrograms,
          CsidlCommonDesktopDirectory, CsidlPrograms, CsidlDesktopDirectory}) {
        const std::string folder = root + "\\csidl" + std::to_string(csidl);
        CreateDirectoryA(folder.c_str(), nullptr);
        map[csidl] = folder;
    }
    return map;
}

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExistsOnDisk(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns "<missing>" when the file cannot be opened, which WaitForStandInLines checks for. A
// short read is trimmed to the bytes actually read.
std::string ReadFileBytes(const std::string& path) {
    win::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    if (!file) return "<missing>";
    std::string bytes(GetFileSize(file.get(), nullptr), '\0');
    DWORD got = 0;
    if (!bytes.empty())
        ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    return bytes;
}

// CREATE_ALWAYS truncates an existing file. A failed ASSERT here returns only from this helper,
// not from the calling test.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
    win::UniqueFile file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << path;
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ASSERT_EQ(bytes.size(), written);
}

void StartEmptyInstallLog() {
    PrepareInstallLog("");
    InstallLogSuspendCount = 0;
}

std::vector<std::string> InstallLogLines() {
    return InstallLog ? *InstallLog : std::vector<std::string>();
}

std::string WindowsPathOfUnixFile(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

} // namespace product_test

#include "product/Choices.h"
#include "tests/support/TestProcesses.h"
#include "util/TextLines.h"

namespace product_test {

void InstallStandIn(const std::string& folder) {
    ASSERT_TRUE(CopyFileA(WindowsPathOfUnixFile(SARVELLO_TEST_MRV).c_str(),
                          (folder + "\\mrv.exe").c_str(), FALSE))
        << folder;
}

// Polls at most 300 times, 50 ms apart (about 15 seconds). If fewer than count lines arrived, it
// returns whatever was read last.
std::vector<std::string> WaitForStandInLines(const std::string& folder, std::size_t count) {
    std::vector<std::string> lines;
    // A generous bound for a loaded machine; the loop ends as soon as the lines are there.
    for (int i = 0; i < 300; ++i) {
        const std::string text = ReadFileBytes(folder + "\\mrv-commands.log");
        lines = text == "<missing>" ? std::vector<std::string>() : SplitLines(text);
        if (lines.size() >= count) break;
        Sleep(50);
    }
    return lines;
}

void EndStandIns(const std::string& folder) {
    testsupport::EndProcessesOfImage(folder + "\\mrv.exe");
}

// The "Internal" subkey goes before its parent because RegDeleteKeyA cannot delete a key that
// still has subkeys. Missing keys just make a call fail, which is ignored.
void DeleteProductKeys() {
    RegDeleteKeyA(HKEY_CURRENT_USER, ProductKeyPath);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor\\Internal");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Sarvello Word Processor");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyPath);
}

} // namespace product_test
