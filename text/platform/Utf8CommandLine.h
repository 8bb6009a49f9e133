#pragma once
// A console program's arguments and standard streams in UTF-8 on every
// system, so that Chinese file names work as input and output and messages
// print them as given.

#include <string>
#include <vector>

namespace quorvel::platform {

/// While it lives, argv as UTF-8 and standard output and error taking UTF-8
/// bytes unchanged. On Windows the arguments are read again as UTF-16 from
/// the system, since main's are in the ANSI code page, which cannot hold
/// every name; the streams are put in binary mode, and a console shows
/// UTF-8. Elsewhere both are as they were.
class Utf8CommandLine {
public:
    Utf8CommandLine(int argc, char** argv);
    Utf8CommandLine(const Utf8CommandLine&) = delete;
    Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;
    ~Utf8CommandLine();

    [[nodiscard]] int count() const { return static_cast<int>(m_values.size()) - 1; }
    /// argv's form: count() strings and a null pointer.
    [[nodiscard]] char** values() { return m_values.data(); }

private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_values;
    unsigned m_consoleCodePage = 0; // to put back, where it was changed
};

} // namespace quorvel::platform
