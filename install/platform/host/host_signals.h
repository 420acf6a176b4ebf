// Requests that reach the program from its host while it runs: the
// terminal's Ctrl-C, and a request to end (a shutdown, a closed terminal).
// The host's handler only sets a flag; the machine acts on it where the
// program next waits for input or for the display (machine.h), so that no
// request falls between two file calls that belong together.
#pragma once

#include <atomic>

namespace kt {

enum : int {
    HOST_BREAK = 1,  // Ctrl-C in the terminal: DOS's Ctrl-C (INT 23h)
    HOST_END = 2,    // end the program as a failure (exit code 10)
};

// Bits of the requests not yet taken; set by the host's handler (a
// lock-free atomic may be used there).
inline std::atomic<int> host_requests{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Starts watching for the host's requests: the first thing a host's main()
// does, before any back end or library that might take them for itself is
// started. A POSIX host also ignores SIGPIPE there: a console whose reader
// went away only stops the console's output (a write fails, the run goes on).
void watch_host_requests();

}  // namespace kt
