// floor_install PAYLOAD.Z FOLDER [SHARED [ARGUMENT...]]: the floor as a whole program, started
// like any installer: it reads and inflates the payload once and writes every entry below FOLDER,
// or, with SHARED (the product's shared data folder), where the ordinary installation puts it:
// the shared files below SHARED. With ARGUMENTs it then starts the installed "mrv.exe" with them
// and waits until it is ready for input or has ended, as an installer that waits for the
// program's own registration must. Exit code 0, 2 when the payload cannot be read, 3 when the
// program cannot be started.
#include "bench/FloorInstall.h"
#include "engine/AttachFiles.h"

#include <windows.h>

#include <string>

namespace {

bool RunAndWait(std::string commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
        return false;
    WaitForInputIdle(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::vector<std::uint8_t> z = ReadWholeFile(argv[1]);
    if (z.empty()) return 2;
    // Never released: the archive's release also sweeps the temporary folder, which is no part of
    // the floor; the process's end frees the memory.
    const auto* files = new TAttachedFiles(z.data(), z.size());
    std::string folder = argv[2];
    if (folder.back() != '\\') folder += '\\';
    if (argc > 3) {
        std::string shared = argv[3];
        if (shared.back() != '\\') shared += '\\';
        FloorRun(*files, folder, "ordinary", shared);
        if (argc > 4) {
            std::string command = '"' + folder + "mrv.exe\"";
            for (int i = 4; i < argc; ++i)
                command += std::string(" ") + argv[i];
            if (!RunAndWait(command)) return 3;
        }
    } else {
        FloorRun(*files, folder);
    }
    return 0;
}
