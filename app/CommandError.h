#pragma once
// What a command throws when it fails; the window shows its message in the
// error box. The message is in the system's encoding, like file names.

#include <stdexcept>

namespace quorvel {

class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvel
