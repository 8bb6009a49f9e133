// What the first touch of new memory costs on this machine: a buffer of the
// given size is allocated as the lists' buffers are, and written whole, with
// 4 KiB pages, with large pages asked for (PreferLargePages), and mapped in
// one call first (MapForWriting); twice each, since the first large-page run
// may pay for the kernel gathering them.
// Usage: fresh-memory [MEGABYTES]   (225 when not given)
// Prints "fresh-memory HOW FIRST SECOND" lines, in seconds.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/MemoryHints.h"

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 225;
    if (!(megabytes > 0)) {
        std::fprintf(stderr, "usage: fresh-memory [MEGABYTES]\n");
        return 2;
    }
    const auto bytes = static_cast<std::size_t>(megabytes * 1e6);
    const char* hows[] = {"plain", "large-pages", "map-for-writing"};
    for (int how = 0; how < 3; ++how) {
        double seconds[2];
        for (double& s : seconds) {
            const auto buffer = std::make_unique_for_overwrite<char[]>(bytes);
            const auto start = std::chrono::steady_clock::now();
            if (how == 1)
                quorvel::PreferLargePages(buffer.get(), bytes);
            if (how == 2)
                quorvel::MapForWriting(buffer.get(), bytes);
            std::memset(buffer.get(), 1, bytes);
            s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Read back, so that the writes cannot be left out.
            if (buffer[bytes / 2] != 1)
                return 1;
        }
        std::printf("fresh-memory %s %.3f %.3f\n", hows[how], seconds[0], seconds[1]);
    }
    return 0;
}
