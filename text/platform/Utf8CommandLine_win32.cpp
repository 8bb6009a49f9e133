/*
 * Rebuilds the arguments as UTF-8 from the process's UTF-16 command line, and switches the console
 * to UTF-8 for the object's lifetime.
 */
#include "Utf8CommandLine.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include "WideText.h"

namespace quorvel::platform {

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) {
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            m_arguments.push_back(toUtf8(wide[i]));
        ::LocalFree(wide);
    } else {
        m_arguments.assign(argv, argv + argc);
    }
    // Pointers are taken only once m_arguments is full, since a push_back that reallocates could
    // leave them dangling.
    for (std::string& argument : m_arguments)
        m_values.push_back(argument.data());
    m_values.push_back(nullptr);

    // Messages end in LF as elsewhere, and their UTF-8 reaches files and
    // pipes unchanged.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(_fileno(stdout), _O_BINARY);
    ::_setmode(_fileno(stderr), _O_BINARY);
    // Zero means no code page was obtained, so m_consoleCodePage is not set here.
    if (const UINT page = ::GetConsoleOutputCP(); page != 0 && page != CP_UTF8) {
        m_consoleCodePage = page;
        ::SetConsoleOutputCP(CP_UTF8);
    }
}

Utf8CommandLine::~Utf8CommandLine() {
    if (m_consoleCodePage != 0) {
        // Buffered text has to go out while the console still reads UTF-8.
        std::fflush(stdout);
        std::fflush(stderr);
        ::SetConsoleOutputCP(m_consoleCodePage);
    }
}

} // namespace quorvel::platform
