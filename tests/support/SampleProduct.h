// The sample product as the tests know it from its own list of files, independently of the
// setup's component table and payload index.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace testsupport {

// Each component's disk space on a drive of the given cluster size, every file rounded up to
// whole clusters, from the sample product's manifest ("size name" lines). fileCount: the files
// the manifest lists; a file of no component makes the result's componentless count non-zero.
struct TSampleSizes {
    std::array<std::int64_t, 6> Component{};
    int FileCount = 0;
    int Componentless = 0;
};
TSampleSizes SampleComponentSizes(const std::string& manifestUnixPath, std::int32_t clusterSize);

// The cluster size of a drive ("F"), 4096 when it cannot be asked.
std::int32_t DriveClusterSize(char drive);

} // namespace testsupport
