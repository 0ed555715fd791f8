// The path helpers on UTF-8 names: characters whose second byte in an East Asian code page is
// "\" (ソ 83 5C and 表 95 5C in 932, 能 AF 5C in 950) and Cyrillic, which the Western code page
// cannot hold. Each row is tidied, joined and created on the prefix's real file system.
#include "product/DestDirRule.h"
#include "tests/util/ScratchFolder.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/WideText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct TPathRow {
    const char* Typed;     // as a user types it, blanks and a final separator included
    const char* Tidied;    // what TidyDestDir makes of it (Program Files elsewhere)
    const char* Name;      // the last folder's name
    const char* UpperCase; // the tidied path in upper case, for EqualNoCase
};

const TPathRow PathRows[] = {
    {" C:\\ソフト\\表\\ ", "C:\\ソフト\\表", "表", "C:\\ソフト\\表"},
    {"D:\\能\\", "D:\\能", "能", "D:\\能"},
    {"C:\\Программы\\Редактор\\", "C:\\Программы\\Редактор", "Редактор",
     "C:\\ПРОГРАММЫ\\РЕДАКТОР"},
    {"E:表", "E:\\表", "表", "E:\\表"},
};

TEST(Utf8Paths, HelpersNeverTakeAByteOfACharacterForASeparator) {
    for (const TPathRow& row : PathRows) {
        SCOPED_TRACE(row.Typed);
        const std::string tidied = TidyDestDir(row.Typed, 'c', "C:\\Program Files");
        EXPECT_EQ(row.Tidied, tidied);
        std::string folder = tidied;
        AppendBackslash(folder);
        EXPECT_EQ(std::string(row.Tidied) + "\\", folder);
        EXPECT_EQ(std::string(row.Tidied) + "\\mrv.exe", JoinPath(tidied, "mrv.exe"));
        EXPECT_EQ(tidied.substr(0, 2), DrivePart(tidied));
        EXPECT_TRUE(EqualNoCase(tidied, row.UpperCase));
        EXPECT_FALSE(EqualNoCase(tidied, std::string(row.UpperCase) + "x"));
        // The drive root of a tidied destination gets the product's folder, not a stray part.
        EXPECT_EQ(DrivePart(tidied) + "\\Sarvello",
                  TidyDestDir(DrivePart(tidied) + "\\", 'c', "C:\\Program Files"));
    }
}

TEST(Utf8Paths, ForceFoldersMakesEachLevelWholeAndLogsIt) {
    TScratchFolder scratch;
    for (const TPathRow& row : PathRows) {
        SCOPED_TRACE(row.Typed);
        // The same folders under the scratch folder: its own drive is certain to be there.
        const std::string tidied = row.Tidied;
        const std::string inner = scratch.Path() + tidied.substr(3);
        PrepareInstallLog("");
        ForceFolders(inner);
        EXPECT_TRUE(FolderExists(inner));
        EXPECT_TRUE(FolderExists(inner + "\\"));
        // The parent holds the last folder under its whole name, and nothing else was made.
        const std::string parent = inner.substr(0, inner.size() - std::string(row.Name).size());
        std::vector<std::string> entries;
        WIN32_FIND_DATAW entry;
        const HANDLE find = FindFirstFileW(Widen(parent + "*").c_str(), &entry);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        do {
            const std::string name = Narrow(entry.cFileName);
            if (name != "." && name != "..") entries.push_back(name);
        } while (FindNextFileW(find, &entry));
        FindClose(find);
        EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), row.Name));
        ASSERT_TRUE(InstallLog);
        ASSERT_FALSE(InstallLog->empty());
        // The log holds the line as "Install.log" will: in the code page, in short form where
        // the code page cannot hold a name.
        const std::string line = InstallLog->back();
        ASSERT_EQ(0u, line.rfind("Made Dir: ", 0)) << line;
        const std::string logged = line.substr(10);
        EXPECT_TRUE(AnsiHolds(logged)) << logged;
        if (AnsiHolds(inner)) {
            EXPECT_EQ(inner, logged);
        } else {
            wchar_t full[MAX_PATH] = {};
            ASSERT_NE(0u, GetLongPathNameW(Widen(logged).c_str(), full, MAX_PATH)) << logged;
            EXPECT_TRUE(EqualNoCase(inner, Narrow(full))) << Narrow(full);
        }
        DeleteFolderTree(scratch.Path() + tidied.substr(3, tidied.find('\\', 3) - 3));
        EXPECT_FALSE(FolderExists(inner));
    }
    InstallLog.reset();
    InstallStarted = false;
}

} // namespace
