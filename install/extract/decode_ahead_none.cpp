// Builds without threads decode on the asking thread.
#include <cstdlib>

#include "extract/decode_ahead.h"

bool decode_ahead_wanted = false;

DecodeAhead* decode_ahead_start(const DecodeEngine*, const AheadCalls*, void*) { return nullptr; }

DecodeEnd decode_ahead_run(DecodeAhead*, const uint8_t**, uint32_t*) { std::abort(); }

void decode_ahead_stop(DecodeAhead*) {}

void decode_ahead_end(DecodeAhead*) {}
