// A plain sleep of the host's, for the headless back end once its script
// has ended (one file per host: posix/host_sleep_posix.cpp,
// win32/host_sleep_win32.cpp).
#pragma once

#include <cstdint>

namespace kt {

void host_sleep_ns(uint64_t ns);

}  // namespace kt
