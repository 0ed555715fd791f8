// floor_install PAYLOAD.Z FOLDER [SHARED]: the floor as a whole program, started like any
// installer: it reads and inflates the payload once and writes every entry below FOLDER, or, with
// SHARED (the product's shared data folder), where the ordinary installation puts it: the shared
// files below SHARED. Exit code 0, or 2 when the payload cannot be read.
#include "bench/FloorInstall.h"
#include "engine/AttachFiles.h"

#include <string>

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
    } else {
        FloorRun(*files, folder);
    }
    return 0;
}
