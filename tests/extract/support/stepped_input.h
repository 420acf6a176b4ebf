// A stream handed to decode_stream in input steps of one size, as a test or
// fuzz target picks it. A run derives its context from SteppedInput and
// passes it as one: `run_of` gets the run back in the window callback.
#pragma once

#include <cstddef>
#include <cstdint>

struct SteppedInput {
    const uint8_t* next;
    size_t left;
    uint32_t step;

    // A DecodeInputFn whose context is a SteppedInput.
    static uint32_t take(void* context, const uint8_t** bytes) {
        SteppedInput& in = *static_cast<SteppedInput*>(context);
        uint32_t n = in.left < in.step ? static_cast<uint32_t>(in.left) : in.step;
        *bytes = in.next;
        in.next += n;
        in.left -= n;
        return n;
    }
};

template <class Run>
Run& run_of(void* context) {
    return static_cast<Run&>(*static_cast<SteppedInput*>(context));
}
