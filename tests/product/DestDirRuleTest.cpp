// The destination's tidying, for a typed, a picked and a given (/D=, -d) destination alike: every
// row gives its expected folder, tidying that again changes nothing, and it is an absolute
// product folder below a drive or a share.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "product/DestDirRule.h"
#include "util/InstUtils.h"

namespace {

// CharLowerBuffA lowers in place using the ANSI code page. It is used for an all-lower-case
// spelling of Program Files.
std::string Lower(std::string s) {
    CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Splits at every backslash from offset from. Doubled or trailing backslashes give empty names;
// for example, Names("C:\\A\\\\B", 3) gives A, an empty name and B.
std::vector<std::string> Names(const std::string& path, std::size_t from) {
    std::vector<std::string> names;
    std::size_t at = from;
    for (std::size_t end; (end = path.find('\\', at)) != std::string::npos; at = end + 1)
        names.push_back(path.substr(at, end - at));
    names.push_back(path.substr(at));
    return names;
}

// "" when the folder is an absolute product folder, else what it is not.
std::string WhyNotAProductFolder(const std::string& folder, const std::string& programFiles) {
    if (folder.find('/') != std::string::npos) return "a forward slash";
    std::size_t namesFrom;
    // A drive root needs a letter, a colon and a backslash, so "c:" alone falls through to the
    // relative case.
    if (folder.size() >= 3 && IsCharAlphaA(folder[0]) && folder[1] == ':' && folder[2] == '\\') {
        namesFrom = 3;
    } else if (folder.rfind("\\\\", 0) == 0) {
        const auto parts = Names(folder, 2);
        if (parts.size() < 3 || parts[0].empty() || parts[1].empty()) return "no \\\\server\\share";
        namesFrom = 2 + parts[0].size() + 1 + parts[1].size() + 1;
    } else {
        return "no drive or share: relative";
    }
    // Nothing follows the root, so no product folder is named.
    if (namesFrom >= folder.size()) return "a drive or share root";
    for (const std::string& name : Names(folder, namesFrom)) {
        if (name.empty()) return "an empty name";
        if (name == "." || name == "..") return "a \".\" or \"..\" name";
        if (name.back() == '.' || name.back() == ' ') return "a name Windows would shorten";
    }
    // Case is ignored because the rows also pass a lower-cased Program Files.
    if (EqualNoCase(folder, programFiles)) return "Program Files itself";
    return {};
}

TEST(DestDirRule, EveryTextBecomesAnAbsoluteProductFolderThatStaysAsItIs) {
    const std::string pf = GetShellFolder(CSIDL_PROGRAM_FILES);
    // Rows build a drive-relative spelling from the first two characters, so Program Files must
    // have the "X:\\" form with something after it.
    ASSERT_EQ(':', pf.size() > 3 ? pf[1] : 0) << "Program Files: " << pf;
    const std::string pfName = pf.substr(pf.find_last_of('\\') + 1);
    const std::string utf8Name =
        "\xE3\x82\xBD\xE8\xA1\xA8"; // UTF-8 text whose bytes hold 0x5C nowhere
    const struct {
        std::string typed, taken;
    } rows[] = {
        // What the page always gave.
        {"  D:\\Apps\\  ", "D:\\Apps"},
        {"D:\\", "D:\\Sarvello"},
        {"D:\\Tools", "D:\\Tools"},
        {pf, pf + "\\Sarvello"},
        {pf + "\\", pf + "\\Sarvello"},
        {Lower(pf), Lower(pf) + "\\Sarvello"},
        {"Apps", "c:\\Sarvello"},
        {"", "c:\\Sarvello"},
        {"   ", "c:\\Sarvello"},
        {"\\Tools", "c:\\Sarvello"},
        {"C:Apps", "C:\\Apps"},
        {"d:", "d:\\Sarvello"},
        {"\\\\server\\share\\Apps\\", "\\\\server\\share\\Apps"},
        // No share, so no root: relative.
        {"\\\\", "c:\\Sarvello"},
        {"\\\\\\", "c:\\Sarvello"},
        {"\\\\server", "c:\\Sarvello"},
        {"\\\\server\\", "c:\\Sarvello"},
        {"\\\\.\\C:\\Apps", "c:\\Sarvello"},
        {"\\\\?\\C:\\Apps", "c:\\Sarvello"},
        {"1:\\Apps", "c:\\Sarvello"},
        // Roots in other spellings.
        {"C:/", "C:\\Sarvello"},
        {"C:\\.", "C:\\Sarvello"},
        {"C:\\Apps\\..", "C:\\Sarvello"},
        {"C:\\..\\..", "C:\\Sarvello"},
        {"\\\\server\\share", "\\\\server\\share\\Sarvello"},
        {"//server/share/", "\\\\server\\share\\Sarvello"},
        {"\\\\server\\share\\..", "\\\\server\\share\\Sarvello"},
        // Program Files in other spellings.
        {pf + "/", pf + "\\Sarvello"},
        {pf + "\\.", pf + "\\Sarvello"},
        {pf + "\\Sarvello\\..", pf + "\\Sarvello"},
        {pf.substr(0, 2) + "\\Windows\\..\\" + pfName, pf + "\\Sarvello"},
        // Folders in other spellings.
        {"C:\\A\\.\\B\\\\C/", "C:\\A\\B\\C"},
        {"C:/A/B", "C:\\A\\B"},
        {"//server/share/Apps", "\\\\server\\share\\Apps"},
        {"C:\\Apps.", "C:\\Apps"},
        {"C:\\Apps \\ \\", "C:\\Apps"},
        {"D:\\" + utf8Name + "\\" + utf8Name, "D:\\" + utf8Name + "\\" + utf8Name},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("typed \"" + row.typed + "\"");
        // Relative, empty or rootless text becomes the given drive letter plus "\\Sarvello".
        // Program Files in any spelling gets "\\Sarvello" appended.
        const std::string taken = TidyDestDir(row.typed, 'c', pf);
        EXPECT_EQ(row.taken, taken);
        // Tidying must be idempotent: a tidied folder passed again comes back unchanged.
        EXPECT_EQ(taken, TidyDestDir(taken, 'c', pf)) << "tidied again";
        EXPECT_EQ("", WhyNotAProductFolder(taken, pf)) << taken;
    }
}

TEST(DestDirRule, OnlyADriveOrAShareIsARoot) {
    // A bare drive with a colon counts as a root, but a server without a share does not.
    for (const char* folder : {"C:\\", "c:", "C:\\Apps", "\\\\server\\share", "\\\\s\\x\\y"})
        EXPECT_TRUE(HasDestDirRoot(folder)) << folder;
    for (const char* folder : {"", "\\", "\\\\", "\\\\server", "\\\\server\\", "Apps", "\\Apps"})
        EXPECT_FALSE(HasDestDirRoot(folder)) << folder;
}

} // namespace
