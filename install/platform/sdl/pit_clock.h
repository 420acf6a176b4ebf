// Real time in the machine's PIT clocks, derived afresh from a monotonic
// nanosecond count each time (never accumulated, so no drift or rounding
// builds up), in 64-bit arithmetic that holds for centuries.
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace kt::sdl {

constexpr uint64_t NS_PER_S = 1'000'000'000;

constexpr uint64_t pit_clocks_from_ns(uint64_t ns) {
    return ns / NS_PER_S * PIT_HZ + ns % NS_PER_S * PIT_HZ / NS_PER_S;
}

// Whole milliseconds to sleep until `clocks` have passed, rounded up so the
// sleep never ends before the deadline; long waits are cut to a minute (the
// caller simply waits again).
constexpr uint32_t wait_ms(uint64_t clocks) {
    constexpr uint64_t MINUTE = 60 * PIT_HZ;
    if (clocks > MINUTE) clocks = MINUTE;
    return static_cast<uint32_t>((clocks * 1000 + PIT_HZ - 1) / PIT_HZ);
}

}  // namespace kt::sdl
