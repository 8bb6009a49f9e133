#include "SignalCleanup.h"

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace quorvel {
namespace {

// Temporary files to remove should the run be stopped by a signal. A signal
// handler may use only what is async-signal-safe: plain arrays and unlink().
char g_temps[SignalCleanup::kMaxFiles][4096];
volatile std::sig_atomic_t g_tempCount = 0;

extern "C" void removeTempsAndStop(int sig) {
    for (int i = 0; i < g_tempCount; ++i)
        ::unlink(g_temps[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

SignalCleanup::SignalCleanup() {
    // A signal that was ignored when we started (nohup, a background
    // job) stays ignored.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::signal(sig, removeTempsAndStop);
    }
}

SignalCleanup::~SignalCleanup() {
    g_tempCount = 0;
}

void SignalCleanup::add(const AtomicFileWriter& writer) {
    if (!writer.tempPath().empty())
        add(writer.tempPath());
}

bool SignalCleanup::add(const std::string& path) {
    if (path.size() >= sizeof g_temps[0] || g_tempCount >= kMaxFiles)
        return false;
    std::memcpy(g_temps[g_tempCount], path.c_str(), path.size() + 1);
    g_tempCount = g_tempCount + 1;
    return true;
}

void SignalCleanup::clear() {
    g_tempCount = 0;
}

void ReportBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

} // namespace quorvel
