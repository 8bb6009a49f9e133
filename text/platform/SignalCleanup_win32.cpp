#include "SignalCleanup.h"

#include <cwchar>
#include <string>
#include <windows.h>

#include "WideText.h"

namespace quorvel {
namespace {

// Temporary files to remove should the run be stopped. Windows calls the
// handler on a thread of its own while the program runs on: the files are
// kept in plain arrays, set before the handler is armed and read only there.
wchar_t g_temps[SignalCleanup::kMaxFiles][32768];
volatile LONG g_tempCount = 0;

BOOL WINAPI removeTempsAndStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // The files are open, shared for deletion: they go once the program ends.
    for (LONG i = 0; i < g_tempCount; ++i)
        ::DeleteFileW(g_temps[i]);
    return FALSE; // and on to the default handler, which ends the program
}

} // namespace

SignalCleanup::SignalCleanup() {
    ::SetConsoleCtrlHandler(removeTempsAndStop, TRUE);
}

SignalCleanup::~SignalCleanup() {
    ::SetConsoleCtrlHandler(removeTempsAndStop, FALSE);
    g_tempCount = 0;
}

void SignalCleanup::add(const AtomicFileWriter& writer) {
    if (!writer.tempPath().empty())
        add(writer.tempPath());
}

bool SignalCleanup::add(const std::string& path) {
    const std::wstring temp = platform::toWide(path);
    if (temp.size() >= std::size(g_temps[0]) || g_tempCount >= kMaxFiles)
        return false;
    std::wmemcpy(g_temps[g_tempCount], temp.c_str(), temp.size() + 1);
    ::InterlockedIncrement(&g_tempCount);
    return true;
}

void SignalCleanup::clear() {
    ::InterlockedExchange(&g_tempCount, 0);
}

// Writing to a pipe whose reader went away fails with ERROR_NO_DATA there:
// no signal to turn off.
void ReportBrokenPipes() {}

} // namespace quorvel
