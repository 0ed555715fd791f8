// The guard that makes an installation permanent once copying has started: it saves the choices
// and "Install.log" on every way out, an error included, registers an uninstall entry only for a
// main program that is there, and says when a step failed.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "product/Choices.h"
#include "product/FolderLayout.h"
#include "product/InstallResults.h"
#include "tests/product/ProductTestSupport.h"
#include "util/InstallLog.h"

namespace {

using namespace product_test;

bool KeyExists(HKEY root, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::string MainDir() {
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ProductKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    const LONG rc = RegQueryValueExA(key, "MAINDIR", nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? value : "<no value>";
}

class InstallResultsTest : public testing::Test {
  protected:
    void SetUp() override {
        DeleteProductKeys();
        Dest = Tree.Root() + "\\Sarvello";
        ASSERT_TRUE(CreateDirectoryA(Dest.c_str(), nullptr));
        Choices.DestDir = Dest;
        PrepareInstallLog(DestFilePath(Dest, "Install.log"));
        AddToInstallLog("File Copy: " + Dest + "\\License.txt");
    }
    void TearDown() override {
        DeleteProductKeys();
        InstallStarted = false;
    }
    TTestTree Tree;
    std::string Dest;
    TWizardChoices Choices;
};

// An error that ends the run after copying began: what was copied is still recorded, and the
// choices kept; the main program was never copied, so no uninstall entry offers to remove it.
TEST_F(InstallResultsTest, AnErrorAfterCopyingBeganStillSavesChoicesAndLog) {
    try {
        TInstallResults results(Choices, 1000);
        throw std::logic_error("after the first files");
    } catch (const std::logic_error&) {
    }
    EXPECT_EQ(Dest, MainDir());
    EXPECT_EQ("File Copy: " + Dest + "\\License.txt\r\n", ReadFileBytes(Dest + "\\Install.log"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKeyPath));
}

TEST_F(InstallResultsTest, UninstallEntryOnlyWithTheMainProgramInPlace) {
    WriteFileBytes(Dest + "\\mrv.exe", "MZ");
    TInstallResults results(Choices, 1000);
    EXPECT_TRUE(results.Save());
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKeyPath));
    EXPECT_TRUE(FileExists(Dest + "\\Install.log"));
}

// A folder where "Install.log" belongs: the choices are saved, the failure is reported, and a
// second save (the guard's end) neither repeats nor hides it.
TEST_F(InstallResultsTest, ALogThatCannotBeSavedIsReported) {
    ASSERT_TRUE(CreateDirectoryA((Dest + "\\Install.log").c_str(), nullptr));
    TInstallResults results(Choices, 1000);
    EXPECT_FALSE(results.Save());
    EXPECT_FALSE(results.Save());
    EXPECT_EQ(Dest, MainDir());
    EXPECT_TRUE(FolderExistsOnDisk(Dest + "\\Install.log"));
}

// Copying never began (the worker could not start): nothing is made permanent.
TEST_F(InstallResultsTest, NothingIsSavedWhenCopyingNeverBegan) {
    InstallStarted = false;
    {
        TInstallResults results(Choices, 1000);
    }
    EXPECT_EQ("<no key>", MainDir());
    EXPECT_FALSE(FileExists(Dest + "\\Install.log"));
}

} // namespace
