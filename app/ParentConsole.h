#pragma once
// quorvel.exe is a window program on Windows: started from a console, it
// gets no console of its own, so what --help and --version print would be
// lost. Started from Explorer, it must not open one either.

namespace quorvel {

/// On Windows, points stdout and stderr, where they lead nowhere, at the
/// console of the process that started this one, if that has one. A file or
/// pipe they were redirected to is kept. Elsewhere it does nothing.
void useParentConsole();

} // namespace quorvel
