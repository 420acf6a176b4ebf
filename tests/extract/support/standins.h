// Stand-ins for the installer parts around the extraction (flow, gfx) so the
// extraction runs inside a test, fuzzer or benchmark process: fatal_error
// throws back to the harness instead of ending the process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct FatalError {
    int16_t code;
    std::string arg;  // "(none)" when the caller passed none
    bool has_arg;
};

struct StandinCounters {
    uint32_t event_turns = 0;
    uint32_t progress_draws = 0;
    uint32_t flips = 0;
};

extern StandinCounters standin_counters;
// Runs inside every event_turn (for instance to press Abort).
extern std::function<void()> on_event_turn;
// Runs inside every flip_page (for instance to pace the frames).
extern std::function<void()> on_flip_page;

// Puts the flow's state and the counters back to their start values.
void standins_reset();
// run_install inside a harness: returns the fatal error it raised, if any,
// after closing and freeing what the interrupted unpack left behind.
bool run_install_caught(FatalError* error);
