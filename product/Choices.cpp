#include "product/Choices.h"

#include <algorithm>

#include "product/CommandLine.h"
#include "product/Registry.h"
#include "util/DiagnosticLog.h"
#include "util/InstUtils.h"

void LoadChoices(TWizardChoices& choices, const std::string& commandLine,
                 const TShellFolderLookup& shellFolder) {
    TRegistry reg;
    reg.OpenKey(ProductKeyPath);
    choices.DestDir = reg.ValueExists("MAINDIR") ? reg.ReadString("MAINDIR") : std::string();
    if (choices.DestDir.empty() || !FolderExists(choices.DestDir))
        choices.DestDir = JoinPath(shellFolder(CsidlProgramFiles), "Sarvello");
    // An explicit destination wins and is taken as given; the destination page checks it.
    if (const auto argument = DestDirArgument(commandLine)) choices.DestDir = *argument;

    choices.CompsMask = static_cast<std::uint32_t>(
        reg.ReadInteger("COMPS (1.6.6.2)", static_cast<std::int32_t>(DefaultCompsMask)));
    choices.CheckStates = CheckStatesFromMask(choices.CompsMask);
    choices.InstallToAll = reg.ReadBool("INSTALLTOALL", true);
    choices.Extensions = reg.ValueExists("EXTENSIONS") ? reg.ReadString("EXTENSIONS") : "B";
    choices.Launch = reg.ReadBool("LAUNCH", true);

    reg.OpenKey(InternalKeyPath);
    choices.LastRunVersion = reg.ReadInteger("LastRunVer", MissingLastRunVersion);
}

namespace {

constexpr const char* ProductName = "Sarvello Word Processor";
constexpr const char* ProductVersion = "2.0.5.0";

// The registry writes of one key, each failure told with the value's full name.
class TToldWrites {
  public:
    TToldWrites(TRegistry& reg, const char* rootName, const char* path)
        : Reg(reg), KeyName(std::string(rootName) + "\\" + path) {
        if (!Reg.OpenKey(path)) {
            DiagnosticFailure("opening registry key " + KeyName,
                              static_cast<unsigned long>(Reg.OpenError()));
            Ok = false;
        }
    }
    void String(const char* name, const std::string& value) {
        Told(name, Reg.WriteString(name, value));
    }
    void Integer(const char* name, std::int32_t value) { Told(name, Reg.WriteInteger(name, value)); }
    void Bool(const char* name, bool value) { Told(name, Reg.WriteBool(name, value)); }
    bool Ok = true;

  private:
    void Told(const char* name, long rc) {
        // A key that could not be opened was told once; its values would only repeat it.
        if (rc == ERROR_SUCCESS || !Reg.CurrentKey()) return;
        DiagnosticFailure("writing registry value " + KeyName + "\\" + name,
                          static_cast<unsigned long>(rc));
        Ok = false;
    }
    TRegistry& Reg;
    std::string KeyName;
};

bool WriteUninstallEntry(TRegistry& reg, const std::string& destDir, std::int64_t installedBytes) {
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    TToldWrites entry(reg, "HKEY_LOCAL_MACHINE", UninstallKeyPath);
    const std::string program = DestFilePath(destDir, "mrv.exe");
    entry.String("DisplayName", ProductName);
    entry.String("UninstallString", '"' + program + "\" -ui");
    // What the list of installed programs shows besides the name, and what admins expect.
    entry.String("DisplayVersion", ProductVersion);
    entry.String("DisplayIcon", program);
    entry.String("InstallLocation", destDir);
    // KB rounded up, as an unsigned 32-bit number (beyond 4 TiB it stays at its largest).
    const std::int64_t kb =
        std::min<std::int64_t>(installedBytes > 0 ? (installedBytes + 1023) / 1024 : 0, 0xFFFFFFFF);
    entry.Integer("EstimatedSize", static_cast<std::int32_t>(static_cast<std::uint32_t>(kb)));
    entry.Integer("NoModify", 1);
    entry.Integer("NoRepair", 1);
    return entry.Ok;
}

} // namespace

bool SaveChoices(TWizardChoices& choices, std::int64_t installedBytes, bool mainProgramInstalled) {
    TRegistry reg;
    TToldWrites product(reg, "HKEY_CURRENT_USER", ProductKeyPath);
    product.String("MAINDIR", choices.DestDir);
    choices.CompsMask = CompsMaskFromCheckStates(choices.CompsMask, choices.CheckStates);
    product.Integer("COMPS (1.6.6.2)", static_cast<std::int32_t>(choices.CompsMask));
    product.Bool("INSTALLTOALL", choices.InstallToAll);
    product.String("EXTENSIONS", choices.Extensions);
    product.Bool("LAUNCH", choices.Launch);
    if (IsPortable(choices.DestDir)) return product.Ok;
    // An entry for a program that is not there would offer an uninstall that cannot run.
    if (!mainProgramInstalled) {
        DiagnosticLine("No uninstall entry: " + DestFilePath(choices.DestDir, "mrv.exe") +
                       " is not installed");
        return product.Ok;
    }
    const bool entry = WriteUninstallEntry(reg, choices.DestDir, installedBytes);
    return product.Ok && entry;
}
