/*
 * Sums each component's disk space from the sample product's manifest. Each line's size is rounded
 * up to whole clusters and added to the component that ComponentOf picks from the file name. The
 * cluster size can come from DriveClusterSize of the target drive.
 */
#include "tests/support/SampleProduct.h"

#include <windows.h>

#include <fstream>

#include "tests/support/TestFiles.h"

namespace testsupport {

namespace {

// The component table written out again, so that a wrong pattern in the setup shows as a wrong
// size in a test.
int ComponentOf(const std::string& name) {
    static const char* const spellChecker[] = {
        "English (American).dvk", "English (British).dvk", "english.zlx",
        "us.zlx",                 "uk.zlx",                "userdicen.tlx",
        "English (American).cache"};
    // The result indexes TSampleSizes::Component; -1 counts the file as componentless.
    if (name == "mrv.exe" || name == "License.txt") return 0;
    for (const char* file : spellChecker)
        if (name == file) return 1;
    if (name == "Hyphenation.dat") return 2;
    // Templates and clips match by folder prefix, so every file under them counts.
    if (name.rfind("Templates\\", 0) == 0) return 3;
    if (name.rfind("Clip Library\\", 0) == 0) return 4;
    if (name == "Basic.wmq") return 5;
    return -1;
}

} // namespace

TSampleSizes SampleComponentSizes(const std::string& manifestUnixPath, std::int32_t clusterSize) {
    TSampleSizes sizes;
    std::ifstream manifest(WinePath(manifestUnixPath));
    for (std::string line; std::getline(manifest, line);) {
        // Drops the CR of a CR LF manifest so that the name compares equal.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto blank = line.find(' ');
        // A line without a blank is skipped and not counted in FileCount.
        if (blank == std::string::npos) continue;
        const std::int64_t size = std::stoll(line.substr(0, blank));
        ++sizes.FileCount;
        const int component = ComponentOf(line.substr(blank + 1));
        if (component < 0) {
            ++sizes.Componentless;
            continue;
        }
        // Round up: 5000 bytes at 4096 per cluster gives (5000 + 4095) / 4096 = 2 clusters, 8192
        // bytes.
        sizes.Component[static_cast<std::size_t>(component)] +=
            (size + clusterSize - 1) / clusterSize * clusterSize;
    }
    return sizes;
}

std::int32_t DriveClusterSize(char drive) {
    const char root[] = {drive, ':', '\\', 0};
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return 4096;
    return static_cast<std::int32_t>(sectorsPerCluster * bytesPerSector);
}

} // namespace testsupport
