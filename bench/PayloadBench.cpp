// payload_bench inflate PAYLOAD RUNS   the archive's load (inflate + index) against a bare zlib
//                                      loop over the same stream, taking turns, in one process
#include "engine/AttachFiles.h"

#include <windows.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// What any program would do with the stream: one block, inflate until the end, nothing else.
std::size_t BareInflate(const std::string& in) {
    // The output buffer is five times the compressed size; inflate writes into it in one pass, and
    // total_out counts only what fitted.
    const std::size_t capacity = in.size() * 5;
    auto* out = static_cast<Bytef*>(std::malloc(capacity));
    z_stream zs{};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(capacity);
    inflateInit(&zs);
    // The loop stops on the first return other than Z_OK, either the stream's end or a full output
    // buffer.
    while (inflate(&zs, Z_NO_FLUSH) == Z_OK) {
    }
    const std::size_t total = zs.total_out;
    inflateEnd(&zs);
    std::free(out);
    return total;
}

// v is taken by value, so sorting leaves the caller's times in order; with an even count it picks
// the upper middle, so four values give index 2.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Inflate(const char* path, int runs) {
    std::ifstream file(path, std::ios::binary);
    const std::string stream{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
    if (stream.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    std::vector<double> archive, bare;
    std::size_t inflated = 0;
    for (int i = 0; i < runs; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            // (i + turn) % 2 swaps who goes first each run, so both meet warm caches equally: run
            // 0 times the archive then the bare loop, run 1 the bare loop then the archive.
            if ((i + turn) % 2 == 0) {
                const double t = Now();
                // Only the constructor is timed; it inflates and indexes the whole stream.
                auto* a = new TAttachedFiles(reinterpret_cast<const std::uint8_t*>(stream.data()),
                                             stream.size());
                archive.push_back(Now() - t);
                // The archive's DataSize gives the inflated byte count that both throughputs
                // divide by.
                inflated = static_cast<std::size_t>(a->DataSize);
                delete a; // the release (and its temp-file sweep) is not part of the load
            } else {
                const double t = Now();
                BareInflate(stream);
                bare.push_back(Now() - t);
            }
        }
    }
    // Megabytes here are 1e6 bytes, so 50,000,000 bytes in 0.25 s prints 200.0 MB/s.
    const double mb = static_cast<double>(inflated) / 1e6;
    const double a = Median(archive), b = Median(bare);
    std::printf("payload: %zu bytes compressed, %zu inflated, %d runs each, medians\n",
                stream.size(), inflated, runs);
    std::printf("  archive load (inflate + index): %7.2f ms  %6.1f MB/s\n", a * 1e3, mb / a);
    std::printf("  bare zlib inflate loop:         %7.2f ms  %6.1f MB/s\n", b * 1e3, mb / b);
    std::printf("  ratio archive/bare: %.3f (target <= 1.1)\n", a / b);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Any other mode or argument count prints the usage and exits with 2.
    if (mode == "inflate" && argc == 4) return Inflate(argv[2], std::atoi(argv[3]));
    std::fputs("usage: payload_bench inflate PAYLOAD RUNS\n", stderr);
    return 2;
}
