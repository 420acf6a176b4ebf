// Real time in the machine's PIT clocks, derived afresh from a host counter
// each time (never accumulated, so no drift or rounding builds up), in
// 64-bit arithmetic that holds for centuries. Every window back end feeds it
// its host's monotonic counter: nanoseconds, or a performance counter with
// its own frequency.
#pragma once

#include <cstdint>

#include "platform/backend/backend.h"

namespace kt {

constexpr uint64_t NS_PER_S = 1'000'000'000;

// `count` of a counter running at `per_second` as PIT clocks; quotient and
// remainder apart, so neither product can overflow.
constexpr uint64_t pit_clocks_from_count(uint64_t count, uint64_t per_second) {
    return count / per_second * PIT_HZ + count % per_second * PIT_HZ / per_second;
}

constexpr uint64_t pit_clocks_from_ns(uint64_t ns) { return pit_clocks_from_count(ns, NS_PER_S); }

// Whole milliseconds to sleep until `clocks` have passed, rounded up so the
// sleep never ends before the deadline; long waits are cut to a minute (the
// caller simply waits again).
constexpr uint32_t wait_ms(uint64_t clocks) {
    constexpr uint64_t MINUTE = 60 * PIT_HZ;
    if (clocks > MINUTE) clocks = MINUTE;
    return static_cast<uint32_t>((clocks * 1000 + PIT_HZ - 1) / PIT_HZ);
}

}  // namespace kt
