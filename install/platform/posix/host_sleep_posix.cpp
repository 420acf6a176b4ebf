/*
 * Sleeps the calling thread, splitting the count because tv_nsec must stay below one second.
 */
#include <ctime>

#include "platform/host/host_sleep.h"

namespace kt {

void host_sleep_ns(uint64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
    nanosleep(&ts, nullptr);
}

}  // namespace kt
