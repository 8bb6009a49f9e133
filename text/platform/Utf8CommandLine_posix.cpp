#include "Utf8CommandLine.h"

namespace quorvel::platform {

// Arguments are bytes here, passed on as they came.
Utf8CommandLine::Utf8CommandLine(int argc, char** argv) : m_values(argv, argv + argc + 1) {}

Utf8CommandLine::~Utf8CommandLine() = default;

} // namespace quorvel::platform
