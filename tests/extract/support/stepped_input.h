// A stream handed to decode_stream in input steps of one size, as a test or
// fuzz target picks it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stepped_input {

inline const uint8_t* next;
inline size_t left;
inline uint32_t step;

inline void start(const uint8_t* stream, size_t size, uint32_t step_size) {
    next = stream;
    left = size;
    step = step_size;
}

// A DecodeInputFn.
inline uint32_t take(void*, const uint8_t** bytes) {
    uint32_t n = left < step ? static_cast<uint32_t>(left) : step;
    *bytes = next;
    next += n;
    left -= n;
    return n;
}

}  // namespace stepped_input
