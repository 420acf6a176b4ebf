// Requests that reach the program from its host while it runs: the
// terminal's Ctrl-C, and a request to end (a shutdown, a closed terminal).
// The host's handler only sets a flag; the machine acts on it at its next
// safe point, as the hardware's break keys are.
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

// Starts watching for the host's requests (once, before a back end that
// might take them for itself is made).
void watch_host_requests();

}  // namespace kt
