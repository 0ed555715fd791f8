// Saved choices and the uninstall entry in Wine's real registry. Every test here touches the
// product's fixed keys, so they all live in this one executable and each starts and ends with
// those keys deleted.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProductTestSupport.h"
#include "product/Choices.h"
#include "product/Registry.h"
#include "util/InstUtils.h"

namespace {

// The Internal key is built below this parent path; the last-run version is read from there, apart
// from the choice values read at ProductKeyPath.
constexpr const char* ParentKeyPath = "Software\\Sarvello Word Processor";
const std::string InternalKey = std::string(ParentKeyPath) + "\\Internal";
// Used only by the TRegistry test. RegDeleteKeyA removes a key only when it has no subkeys, so
// that test deletes its own Sub key before teardown removes this one.
const std::string ScratchKey = "Software\\Sarvello Product Choices Test";

// Any failure to open for reading counts as absent, not only a missing key; the handle is closed
// at once.
bool KeyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Gives 0 both for a missing key and for one without values; the RegQueryInfoKeyA result is not
// checked, so a failed query also leaves 0.
DWORD ValueCount(HKEY root, const std::string& path) {
    win::UniqueRegKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return 0;
    DWORD values = 0;
    RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                     nullptr, nullptr, nullptr, nullptr);
    return values;
}

// Exists is set only once both queries succeed; Data keeps the stored bytes as they are,
// terminator included.
struct TRawValue {
    bool Exists = false;
    DWORD Type = REG_NONE;
    std::string Data;
};

TRawValue RawValue(HKEY root, const std::string& path, const std::string& name) {
    TRawValue v;
    win::UniqueRegKey key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return v;
    // The first query passes no buffer and only learns the size; the second fills the buffer and
    // puts the length it actually wrote back in size, which the second resize trims to.
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &v.Type, nullptr, &size) !=
        ERROR_SUCCESS)
        return v;
    v.Data.resize(size);
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &v.Type,
                         reinterpret_cast<BYTE*>(v.Data.data()), &size) != ERROR_SUCCESS)
        return v;
    v.Data.resize(size);
    v.Exists = true;
    return v;
}

// Creates the key path when it is missing and stores data byte for byte. A string needs its
// terminator added by the caller through Sz, and the type need not match the bytes, which lets
// tests store odd types and sizes. A failed ASSERT here ends only this helper.
void SetRaw(HKEY root, const std::string& path, const std::string& name, DWORD type,
            const std::string& data) {
    win::UniqueRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, key.put(), nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.get(), name.c_str(), 0, type,
                                            reinterpret_cast<const BYTE*>(data.data()),
                                            static_cast<DWORD>(data.size())));
}

// The four in-memory bytes of v, which on little-endian Windows are what a REG_DWORD value holds;
// for example, Dword(1) is one byte 1 followed by three zero bytes.
std::string Dword(std::uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
// Adds the single zero byte that REG_SZ data carries, so Sz("") is one byte and differs from empty
// data.
std::string Sz(const std::string& s) {
    return s + std::string(1, '\0');
}

// What a console program writes to its standard output, once it has ended.
std::string OutputOf(const std::string& commandLine) {
    // Both ends start inheritable. The read end is then made private, so only the write end
    // reaches the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    win::UniqueHandle readEnd, writeEnd;
    if (!CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 0)) return {};
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Standard output and standard error share one pipe, so the result holds both, interleaved.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION info{};
    // CreateProcessA may write into the command-line buffer, so it gets a writable copy.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
        return {};
    win::UniqueHandle process(info.hProcess), thread(info.hThread);
    writeEnd.reset(); // the pipe ends when the child's copy closes
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    // Reading before waiting keeps a child that fills the pipe from blocking. The loop stops when
    // ReadFile fails once every write end is closed, or when it returns zero bytes.
    while (ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    // The wait is bounded and its result ignored; whatever output was read is returned.
    WaitForSingleObject(process.get(), 30000);
    return output;
}

void DeleteTestKeys() {
    product_test::DeleteProductKeys();
    RegDeleteKeyA(HKEY_CURRENT_USER, ScratchKey.c_str());
}

class ChoicesTest : public ::testing::Test {
  protected:
    // Deleting first clears values that an aborted earlier run left behind. The assert then makes
    // sure every test starts with no product key.
    void SetUp() override {
        DeleteTestKeys();
        ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, ProductKeyPath));
        // An existing folder for "MAINDIR" to name.
        folder_ = "C:\\sarvello-choices-test";
        // A failure because the folder already exists is fine, since only its existence is
        // asserted.
        CreateDirectoryA(folder_.c_str(), nullptr);
        ASSERT_TRUE(FolderExists(folder_));
    }
    void TearDown() override {
        DeleteTestKeys();
        // RemoveDirectoryA removes only an empty folder. A test that already removed it makes this
        // call fail harmlessly.
        RemoveDirectoryA(folder_.c_str());
    }
    // The destination LoadChoices is expected to fall back to. The first test checks it is more
    // than the bare name, so the shell folder lookup returned a path.
    std::string DefaultDest() const { return JoinPath(GetShellFolder(0x26), "Sarvello"); }

    std::string folder_;
};

// Each field starts at a non-default value, so the checks prove LoadChoices assigns every one of
// them.
TEST_F(ChoicesTest, FirstRunGivesTheDefaultsAndCreatesBothKeysEmpty) {
    TWizardChoices c;
    c.CompsMask = 0;
    c.Extensions = "x";
    c.InstallToAll = c.Launch = false;
    c.LastRunVersion = 0;
    LoadChoices(c, "setup.exe");
    EXPECT_NE("Sarvello", DefaultDest()); // the Program Files folder resolves
    EXPECT_EQ(DefaultDest(), c.DestDir);
    // 0x7FFFFFFF sets bits 0 through 30 and leaves bit 31 clear.
    EXPECT_EQ(0x7FFFFFFFu, c.CompsMask);
    // Index 0, the main program, is Grayed; the other five are Checked, matching mask bits 1 to 5
    // being set.
    EXPECT_EQ((std::array<std::uint8_t, 6>{Grayed, Checked, Checked, Checked, Checked, Checked}),
              c.CheckStates);
    EXPECT_TRUE(c.InstallToAll);
    EXPECT_EQ("B", c.Extensions);
    EXPECT_TRUE(c.Launch);
    EXPECT_EQ(2147483647, c.LastRunVersion);
    // Merely starting creates the keys and writes nothing.
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ProductKeyPath));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, InternalKey));
    EXPECT_EQ(0u, ValueCount(HKEY_CURRENT_USER, ProductKeyPath));
    EXPECT_EQ(0u, ValueCount(HKEY_CURRENT_USER, InternalKey));
}

TEST_F(ChoicesTest, SavedChoicesRoundTripWithTheirTypes) {
    TWizardChoices c;
    LoadChoices(c, "setup.exe");
    c.DestDir = folder_;
    c.Extensions = "";
    c.InstallToAll = false;
    SaveChoices(c, 0, true);
    // Bit 0 (the grayed main program) and bit 31 clear, bits 1..30 kept.
    EXPECT_EQ(2147483646u, c.CompsMask);
    EXPECT_EQ(Sz(folder_), RawValue(HKEY_CURRENT_USER, ProductKeyPath, "MAINDIR").Data);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ),
              RawValue(HKEY_CURRENT_USER, ProductKeyPath, "MAINDIR").Type);
    const TRawValue comps = RawValue(HKEY_CURRENT_USER, ProductKeyPath, "COMPS (1.6.6.2)");
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), comps.Type);
    // The mask is stored as a four-byte REG_DWORD under a name that carries a version in
    // parentheses, used as it stands.
    EXPECT_EQ(Dword(2147483646u), comps.Data);
    EXPECT_EQ(Dword(0), RawValue(HKEY_CURRENT_USER, ProductKeyPath, "INSTALLTOALL").Data);
    EXPECT_EQ(Dword(1), RawValue(HKEY_CURRENT_USER, ProductKeyPath, "LAUNCH").Data);
    EXPECT_EQ(Sz(""), RawValue(HKEY_CURRENT_USER, ProductKeyPath, "EXTENSIONS").Data);

    TWizardChoices next;
    LoadChoices(next, "setup.exe");
    EXPECT_EQ(folder_, next.DestDir);
    EXPECT_EQ(2147483646u, next.CompsMask);
    EXPECT_FALSE(next.InstallToAll);
    EXPECT_TRUE(next.Launch);
    EXPECT_EQ("", next.Extensions);
    next.CheckStates[2] = Unchecked; // the hyphenation module
    SaveChoices(next, 0, true);
    // Unchecking index 2 clears bit 2: 2147483646 minus 4 gives 2147483642.
    EXPECT_EQ(Dword(2147483642u),
              RawValue(HKEY_CURRENT_USER, ProductKeyPath, "COMPS (1.6.6.2)").Data);

    // A saved folder that no longer exists gives way to the default; the value stays.
    RemoveDirectoryA(folder_.c_str());
    TWizardChoices third;
    LoadChoices(third, "setup.exe");
    EXPECT_EQ(DefaultDest(), third.DestDir);
    EXPECT_EQ(Sz(folder_), RawValue(HKEY_CURRENT_USER, ProductKeyPath, "MAINDIR").Data);
    // The check states come from the saved mask 2147483642: bit 0 gives Grayed and the clear bit 2
    // gives Unchecked.
    EXPECT_EQ((std::array<std::uint8_t, 6>{Grayed, Checked, Unchecked, Checked, Checked, Checked}),
              third.CheckStates);
}

TEST_F(ChoicesTest, StoredValuesAreReadAsTheyStand) {
    struct Case {
        const char* Name;
        std::string Value;
        DWORD Type;
        std::string Data;
    };
    // Lower-case text stays as typed, and an empty REG_SZ with no bytes at all reads as an empty
    // string.
    const Case cases[] = {
        {"EXTENSIONS", "b", REG_SZ, Sz("b")},
        {"EXTENSIONS", "DA", REG_SZ, Sz("DA")},
        // Text ends at the first zero byte, whatever the type says.
        {"EXTENSIONS", "AB", REG_BINARY, std::string("AB\0CD", 5)},
        {"EXTENSIONS", "", REG_SZ, ""},
    };
    for (const Case& tc : cases) {
        SetRaw(HKEY_CURRENT_USER, ProductKeyPath, tc.Name, tc.Type, tc.Data);
        TWizardChoices c;
        LoadChoices(c, "setup.exe");
        EXPECT_EQ(tc.Value, c.Extensions) << tc.Value;
    }
    SetRaw(HKEY_CURRENT_USER, ProductKeyPath, "COMPS (1.6.6.2)", REG_DWORD, Dword(0));
    SetRaw(HKEY_CURRENT_USER, ProductKeyPath, "INSTALLTOALL", REG_DWORD, Dword(0));
    // Any non-zero LAUNCH reads as true, not only 1.
    SetRaw(HKEY_CURRENT_USER, ProductKeyPath, "LAUNCH", REG_DWORD, Dword(7));
    SetRaw(HKEY_CURRENT_USER, InternalKey, "LastRunVer", REG_DWORD, Dword(20003999));
    TWizardChoices c;
    LoadChoices(c, "setup.exe");
    EXPECT_EQ(0u, c.CompsMask);
    // A zero mask still leaves the main program Grayed; the other five entries are 0.
    EXPECT_EQ((std::array<std::uint8_t, 6>{Grayed, 0, 0, 0, 0, 0}), c.CheckStates);
    EXPECT_FALSE(c.InstallToAll);
    EXPECT_TRUE(c.Launch);
    EXPECT_EQ(20003999, c.LastRunVersion);
}

TEST_F(ChoicesTest, IntegerOfAnotherSizeReadsAsMissing) {
    // Lengths of 0, 1, 2 and 8 bytes, none of them 4. Each one must fall back to the default, even
    // all-zero data that would otherwise read as 0, and even 8 bytes typed REG_QWORD.
    const std::string sizes[] = {std::string(), std::string("\x05", 1), std::string(2, '\0'),
                                 std::string(8, '\0')};
    for (const std::string& data : sizes) {
        SetRaw(HKEY_CURRENT_USER, ProductKeyPath, "COMPS (1.6.6.2)", REG_BINARY, data);
        SetRaw(HKEY_CURRENT_USER, ProductKeyPath, "INSTALLTOALL", REG_BINARY, data);
        SetRaw(HKEY_CURRENT_USER, InternalKey, "LastRunVer", REG_QWORD, data);
        TWizardChoices c;
        c.CompsMask = 0;
        c.InstallToAll = false;
        c.LastRunVersion = 0;
        LoadChoices(c, "setup.exe");
        EXPECT_EQ(0x7FFFFFFFu, c.CompsMask) << data.size();
        EXPECT_TRUE(c.InstallToAll) << data.size();
        EXPECT_EQ(2147483647, c.LastRunVersion) << data.size();
    }
}

// The saved folder exists, so it is what remains when no argument applies. -d takes the rest of
// its argument unchanged, and that folder need not exist. Upper-case -D is ignored. A bare -d
// gives an empty destination. A quoted argument with spaces counts whole, and the first -d wins
// over a later one. 400 characters are kept in full, and a 2000-character argument without -d
// changes nothing.
TEST_F(ChoicesTest, DashDArgumentReplacesTheSavedFolder) {
    SetRaw(HKEY_CURRENT_USER, ProductKeyPath, "MAINDIR", REG_SZ, Sz(folder_));
    struct Case {
        std::string CommandLine;
        std::string Dest;
    };
    const Case cases[] = {
        {"setup.exe -dE:\\Apps\\Sarvello", "E:\\Apps\\Sarvello"},
        {"setup.exe -DE:\\Apps", folder_},
        {"setup.exe -d", ""},
        {"\"C:\\x y\\setup.exe\" \"-dC:\\My Programs\\Sarvello\" -dX:\\",
         "C:\\My Programs\\Sarvello"},
        {"setup.exe \"-dC:\\" + std::string(400, 'L') + "\"", "C:\\" + std::string(400, 'L')},
        {"setup.exe " + std::string(2000, 'z'), folder_},
    };
    for (const Case& tc : cases) {
        TWizardChoices c;
        LoadChoices(c, tc.CommandLine);
        // The substr keeps failure messages short for the very long command lines.
        EXPECT_EQ(tc.Dest, c.DestDir) << tc.CommandLine.substr(0, 60);
    }
}

TEST_F(ChoicesTest, UninstallEntryOutsidePortableModeOnly) {
    TWizardChoices c;
    LoadChoices(c, "setup.exe");
    c.DestDir = "C:\\Program Files\\Sarvello";
    // 5,242,881 bytes are expected as EstimatedSize 5,121, one more than the 5,120 whole
    // kilobytes.
    SaveChoices(c, 5 * 1024 * 1024 + 1, true);
    struct Expected {
        const char* Name;
        DWORD Type;
        std::string Data;
    };
    const Expected values[] = {
        {"DisplayName", REG_SZ, Sz("Sarvello Word Processor")},
        {"UninstallString", REG_SZ, Sz("\"C:\\Program Files\\Sarvello\\mrv.exe\" -ui")},
        {"DisplayVersion", REG_SZ, Sz("2.0.5.0")},
        {"DisplayIcon", REG_SZ, Sz("C:\\Program Files\\Sarvello\\mrv.exe")},
        {"InstallLocation", REG_SZ, Sz("C:\\Program Files\\Sarvello")},
        {"EstimatedSize", REG_DWORD, Dword(5 * 1024 + 1)},
        {"NoModify", REG_DWORD, Dword(1)},
        {"NoRepair", REG_DWORD, Dword(1)},
    };
    for (const Expected& e : values) {
        const TRawValue v = RawValue(HKEY_LOCAL_MACHINE, UninstallKeyPath, e.Name);
        EXPECT_TRUE(v.Exists) << e.Name;
        EXPECT_EQ(e.Type, v.Type) << e.Name;
        EXPECT_EQ(e.Data, v.Data) << e.Name;
    }

    // What the system's own tool (and so the list of installed programs) sees.
    const std::string shown =
        OutputOf(std::string("reg.exe query \"HKLM\\") + UninstallKeyPath + "\"");
    // reg.exe reads the key on its own, so this checks the values outside the process's own API
    // calls.
    EXPECT_NE(std::string::npos, shown.find("\"C:\\Program Files\\Sarvello\\mrv.exe\" -ui"))
        << shown;
    EXPECT_NE(std::string::npos, shown.find("Sarvello Word Processor")) << shown;
    EXPECT_NE(std::string::npos, shown.find("2.0.5.0")) << shown;

    // A portable destination (R: is a removable drive) writes the choices but no entry.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyPath);
    c.DestDir = "R:\\sarvello-choices-test";
    // The entry was deleted just before, so its absence afterwards comes from this save alone.
    SaveChoices(c, 1000, true);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKeyPath));
    EXPECT_EQ(Sz("R:\\sarvello-choices-test"),
              RawValue(HKEY_CURRENT_USER, ProductKeyPath, "MAINDIR").Data);
}

// A fresh object has HKEY_CURRENT_USER as root and no open key. Reads then give their defaults and
// writes are dropped.
TEST_F(ChoicesTest, RegistryObjectOpensFromRootOrBelowAndCreates) {
    TRegistry reg;
    EXPECT_EQ(HKEY_CURRENT_USER, reg.RootKey());
    EXPECT_EQ(nullptr, reg.CurrentKey());
    EXPECT_FALSE(reg.ValueExists("v"));
    EXPECT_EQ(42, reg.ReadInteger("v", 42));
    reg.WriteString("v", "nowhere"); // no open key: nothing happens

    ASSERT_TRUE(reg.OpenKey(ScratchKey));
    // A path without a leading backslash opens below the current key, and missing keys are
    // created.
    ASSERT_TRUE(reg.OpenKey("Sub")); // below the open key
    reg.WriteInteger("n", -5);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, ScratchKey + "\\Sub"));
    EXPECT_EQ(-5, reg.ReadInteger("n", 0));
    ASSERT_TRUE(reg.OpenKey("\\" + ScratchKey)); // from the root
    reg.WriteString("s", "text");
    EXPECT_EQ(Sz("text"), RawValue(HKEY_CURRENT_USER, ScratchKey, "s").Data);
    // -5 is stored as the four bytes of its unsigned 32-bit pattern, so WriteInteger writes a
    // DWORD.
    EXPECT_EQ(Dword(static_cast<std::uint32_t>(-5)),
              RawValue(HKEY_CURRENT_USER, ScratchKey + "\\Sub", "n").Data);

    reg.SetRootKey(HKEY_LOCAL_MACHINE); // closes the open key
    EXPECT_EQ(nullptr, reg.CurrentKey());
    // With no key open after the root change, ReadString gives an empty string.
    EXPECT_EQ("", reg.ReadString("s"));
    RegDeleteKeyA(HKEY_CURRENT_USER, (ScratchKey + "\\Sub").c_str());
}

} // namespace
