// A console's Ctrl-C and Ctrl-Break are DOS's Ctrl-C; closing the console,
// logging off and shutting down ask the program to end. The handler runs on
// a thread of its own and only records the request.
#include "platform/host/host_signals.h"
#include "platform/win32/win32.h"

namespace kt {
namespace {

BOOL WINAPI note_request(DWORD event) {
    const bool brk = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    host_requests.fetch_or(brk ? HOST_BREAK : HOST_END, std::memory_order_relaxed);
    // Windows ends the process once the handler of a close, log-off or
    // shutdown returns: this thread waits instead, so that the program
    // ends itself at its next wait, with its files closed and its report
    // written (Windows still ends it after its own time-out).
    if (!brk) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void watch_host_requests() { SetConsoleCtrlHandler(note_request, TRUE); }

}  // namespace kt
