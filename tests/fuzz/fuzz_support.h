#pragma once
// Shared by the fuzz targets: a check that stops the run with the failing
// input's details, and the splitting of one fuzz input into parts.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Prints a byte text with every byte outside printable ASCII escaped, so a
// finding can be copied into a test.
inline std::string Escaped(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char b : s) {
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
            out.push_back(static_cast<char>(b));
        } else {
            out += "\\x";
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        }
    }
    return out + "\"";
}

[[noreturn]] inline void Fail(const char* what, const char* file, int line,
                              const std::string& details) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, what, details.c_str());
    std::abort(); // libFuzzer saves the input; the replay test fails
}

// Splits data at every zero byte: the parts a target reads its arguments
// from. Zero is the separator because no imported line can hold one.
inline std::vector<std::string_view> SplitAtZero(std::string_view data) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t z = data.find('\0', from);
        parts.push_back(data.substr(from, z == std::string_view::npos ? z : z - from));
        if (z == std::string_view::npos)
            return parts;
        from = z + 1;
    }
}

} // namespace fuzz

// Checks an invariant; details is only built when it fails.
#define FUZZ_CHECK(cond, details)                                                                  \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzz::Fail(#cond, __FILE__, __LINE__, (details));                                    \
    } while (0)
