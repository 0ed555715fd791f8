// phase_bench PAYLOAD.Z ROOT ROUNDS: where the time of an ordinary silent installation goes. It
// makes the silent run's calls in the silent run's order, in this process, and takes the time of
// each phase: payload ready (inflated on its helper thread while OLE and the shell start and the
// running program is looked for), choices (saved choices, switches, destination, disk space),
// plan, copy, association command started, and while it runs: shortcuts, "Update.log", the
// installed size, choices and uninstall entry, "Install.log"; then what is left of the wait for
// the command, temporary files. Each round installs every component into a
// fresh folder below ROOT, once as a first installation (the shared data folder removed before)
// and once as a reinstall (what the first left kept). Prints medians per phase and mode; what
// the whole process adds (its start and exit) is the whole run of silent_bench minus their sum.
// Beside the copy it prints the floor's copy of the same entries to the same places in the same
// two states (into a fresh folder and the shared data folder right after both were deleted, then
// over the files it wrote), so that what the file system charges for new files is told apart
// from what the worker adds.
// Asserts nothing; exit code 1 when a run did not install.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/FloorInstall.h"
#include "engine/AttachFiles.h"
#include "engine/InstallHandshake.h"
#include "engine/InstallThread.h"
#include "product/Associations.h"
#include "product/Choices.h"
#include "product/DestDirRule.h"
#include "product/FolderLayout.h"
#include "product/InstallPlan.h"
#include "product/RunningInstance.h"
#include "product/SetupSwitches.h"
#include "product/Shortcuts.h"
#include "product/UpdateLog.h"
#include "ui/MessageDialog.h"
#include "util/InstUtils.h"
#include "util/InstallLog.h"
#include "util/Ole.h"
#include "wizard/InstallingPage.h"
#include "wizard/ResConst.h"

namespace {

const char* const PhaseNames[] = {
    "payload ready",
    "choices",
    "plan",
    "copy",
    "association command",
    "shortcuts",
    "Update.log",
    "installed size",
    "choices and uninstall entry",
    "Install.log",
    "association wait",
    "temporary files",
};
constexpr std::size_t PhaseCount = sizeof PhaseNames / sizeof PhaseNames[0];
using TPhases = std::vector<double>;

class TQuietSide : public TInstallWizardSide {
  public:
    void ShowProgress(std::int32_t, std::uint8_t) override {}
    int ShowMessage(const std::string&, std::uint8_t, std::uint16_t) override {
        Failed = true;
        return mrAbort;
    }
    void CopyingEnded() override { Ended = true; }
    void CloseAsCancelled(const std::exception_ptr&) override { Failed = true; }
    bool Ended = false, Failed = false;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One ordinary silent installation of every component into destDir, as the silent run makes
// it; false when it did not install.
bool InstallOnce(const std::vector<std::uint8_t>& z, const std::string& destDir, TPhases& ms) {
    ms.assign(PhaseCount, 0);
    std::size_t phase = 0;
    double mark = NowMs();
    const auto next = [&] {
        const double now = NowMs();
        ms[phase++] = now - mark;
        mark = now;
    };

    auto files = std::make_unique<TAttachedFiles>(z.data(), z.size(), InBackground);
    StartUpShell();
    StartOle();
    if (IsMainProgramRunning()) return false;
    files->WaitLoaded();
    next();

    const std::string commandLine =
        "setup.exe /S /COMPONENTS=1,2,3,4,5 /ALLUSERS /ASSOC=B /D=" + destDir;
    TWizardChoices choices;
    LoadChoices(choices, commandLine);
    ApplySetupSwitches(choices, ParseSetupSwitches(commandLine));
    const std::string programFiles = GetShellFolder(CsidlProgramFiles);
    choices.DestDir = TidyDestDir(choices.DestDir, ProgramFilesDrive(programFiles), programFiles);
    FixPortableMode(choices.DestDir);
    std::array<std::int32_t, ComponentRowCount> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = files->ComponentSize(ResConst::ComponentPatterns[i], choices.DestDir);
    std::int64_t available = 0;
    if (AvailableDiskSpace(choices.DestDir, available) &&
        available < RequiredSpace(sizes, choices.CheckStates))
        return false;
    next();

    PrepareInstallLog(DestFilePath(choices.DestDir, "Install.log"));
    InstallStarted = true;
    choices.SelectedComponents = SelectedComponentsFromCheckStates(choices.CheckStates);
    BuildInstallPlan(choices, *files);
    next();

    TQuietSide side;
    InstallThreadStatus.State.store(Running);
    {
        TInstallThread worker(*files);
        while (!worker.WaitFor(20))
            StatusTimerStep(InstallThreadStatus, side);
    }
    StatusTimerStep(InstallThreadStatus, side);
    if (!side.Ended || side.Failed) return false;
    next();

    // TDesktopIntegration in parts: the command started, the shortcuts made meanwhile, the
    // small files and the registry written meanwhile, then what is left of the wait for the
    // command.
    choices.Extensions = ExtensionsFromAssocChecks(choices.AssocChecked);
    {
        const TStartedProgram association(
            AssociationCommandLine(choices.DestDir, choices.AssocChecked),
            "starting the association command");
        next();
        const std::string target = DestFilePath(choices.DestDir, "mrv.exe");
        for (const auto& place : {std::pair{CsidlCommonPrograms, CsidlPrograms},
                                  std::pair{CsidlCommonDesktopDirectory, CsidlDesktopDirectory}}) {
            const std::string chosen = GetShellFolder(place.first);
            const std::string other = GetShellFolder(place.second);
            const std::string link = JoinPath(chosen, ShortcutFileName);
            if (!CreateShortcut(link, target, choices.DestDir, ShortcutDescription)) return false;
            DeleteFileText(JoinPath(other, ShortcutFileName));
        }
        next();
        WriteUpdateLog(choices, files->PublicFiles);
        next();
        const std::int64_t bytes = ChosenComponentsBytes(*files, choices.SelectedComponents);
        next();
        SaveChoices(choices, bytes, FileExistsAt(DestFilePath(choices.DestDir, "mrv.exe")));
        next();
        SaveInstallLog();
        next();
    }
    next();
    files.reset();
    next();
    ShutDownShell();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: phase_bench PAYLOAD.Z ROOT ROUNDS\n");
        return 2;
    }
    const std::vector<std::uint8_t> z = ReadWholeFile(argv[1]);
    if (z.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    std::string root = argv[2];
    AppendBackslash(root);
    const int rounds = std::max(1, std::atoi(argv[3]));
    const std::string shared = JoinPath(GetShellFolder(CsidlCommonAppData), "Sarvello");
    const std::string sharedFolder = shared + "\\";

    // [mode][phase]: the rounds' times; mode 0 first installation, 1 reinstall.
    std::vector<std::vector<std::vector<double>>> times(
        2, std::vector<std::vector<double>>(PhaseCount));
    int failures = 0;
    const TAttachedFiles floorFiles(z.data(), z.size());
    const std::string floorFolder = root + "floor\\";
    std::vector<double> floorTimes[2];
    DeleteFolderTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
    // Round 0 warms the caches and is not counted.
    for (int r = 0; r <= rounds; ++r) {
        for (int mode = 0; mode < 2; ++mode) {
            const std::string dest = root + "phases" + std::to_string(r) + "-" + std::to_string(mode);
            DeleteFolderTree(dest);
            if (mode == 0) DeleteFolderTree(shared);
            TPhases ms;
            const bool installed = InstallOnce(z, dest, ms);
            DeleteFolderTree(dest);
            if (!installed) {
                ++failures;
                std::printf("  round %d: the installation failed\n", r);
                continue;
            }
            if (r == 0) continue;
            for (std::size_t p = 0; p < PhaseCount; ++p)
                times[mode][p].push_back(ms[p]);
        }
        // The floor: new files where the first installation puts them, after the same
        // deletions, then the same files once more over themselves, as a reinstall writes them.
        DeleteFolderTree(floorFolder);
        DeleteFolderTree(shared);
        for (int mode = 0; mode < 2; ++mode) {
            if (mode == 1) BackdateExisting(floorFiles, floorFolder, "ordinary", sharedFolder);
            const double ms = FloorRun(floorFiles, floorFolder, "ordinary", sharedFolder);
            // A floor that wrote nothing would look fast; over its own files, one that skipped
            // them would leave the stale date.
            const auto missing =
                std::count_if(floorFiles.Files.begin(), floorFiles.Files.end(), [&](const auto& e) {
                    return GetFileWriteDate(EntryPath(e->Name, floorFolder, "ordinary",
                                                      sharedFolder)) != e->Date;
                });
            if (missing) {
                ++failures;
                std::printf("  round %d: the floor left %d files out\n", r,
                            static_cast<int>(missing));
                continue;
            }
            if (r > 0) floorTimes[mode].push_back(ms);
        }
    }
    DeleteFolderTree(floorFolder);
    DeleteFolderTree(root);
    DeleteFolderTree(shared);

    std::printf("phases of the ordinary silent installation in one process, medians of %d "
                "rounds (ms)\n%-30s %10s %10s\n",
                rounds, "phase", "first", "reinstall");
    double sums[2] = {};
    for (std::size_t p = 0; p < PhaseCount; ++p) {
        const double first = Median(times[0][p]), again = Median(times[1][p]);
        sums[0] += first;
        sums[1] += again;
        std::printf("%-30s %10.1f %10.1f\n", PhaseNames[p], first, again);
    }
    std::printf("%-30s %10.1f %10.1f\n", "sum of the medians", sums[0], sums[1]);
    std::printf("%-30s %10.1f %10.1f   (not in the sum)\n", "copy by the floor",
                Median(floorTimes[0]), Median(floorTimes[1]));
    return failures ? 1 : 0;
}
