// Writes a deterministic list of N e-mail lines carrying the damage that the
// rules repair, for benchmarks and for comparing fast and plain paths.
// Usage: make-list N SEED > file

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "ListGenerator.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-list N SEED > file\n");
        return 2;
    }
    const std::uint64_t n = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
    quorvel::bench::ListGenerator gen(seed);
    std::string out;
    out.reserve(1 << 20);
    for (std::uint64_t i = 0; i < n; ++i) {
        gen.appendLine(out);
        if (out.size() >= (1 << 20) - 512) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
