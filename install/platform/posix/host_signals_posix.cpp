// SIGINT is the terminal's Ctrl-C; SIGTERM and SIGHUP ask the program to
// end. The handler only records the request: the machine takes it at its
// next wait, where closing files and writing the report are safe.
#include <signal.h>

#include "platform/host/host_signals.h"

namespace kt {
namespace {

extern "C" void note_request(int signal) {
    host_requests.fetch_or(signal == SIGINT ? HOST_BREAK : HOST_END, std::memory_order_relaxed);
}

}  // namespace

void watch_host_requests() {
    struct sigaction action {};
    action.sa_handler = note_request;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // A closed pipe on standard output: the write fails instead of killing the run.
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace kt
