// A stream decoded on a second thread, a few windows ahead of the thread
// that asks for it, which goes on with what was decoded before. That thread
// keeps every read of the packed data and gets every window and every
// taking of input in the very order decode_stream on its own thread would
// give them; it only reads ahead of the decoder, a few 8192-byte reads at
// most, which it may do on a disc that cannot change. Builds without
// threads (KT_DECODE_AHEAD off), and runs on one CPU, decode on the asking
// thread.
#pragma once

#include <cstdint>

#include "extract/decode_engine.h"

// What one read ahead gave.
struct AheadChunk {
    uint32_t usable;  // bytes the decoder may take; 0: it starves there
    uint32_t got;     // bytes the read gave, for `taken`
    bool last;        // no read comes after this one
    bool made;        // a read was made (none is, once nothing more may be taken)
};

// The asking thread's part; each call gets `context`.
struct AheadCalls {
    // The next read into `into` (IN_BUF_SIZE bytes of room). It may throw:
    // the exception comes out of decode_ahead_run where the decoder takes
    // this chunk.
    AheadChunk (*read)(void* context, uint8_t* into);
    // The decoder goes on to `chunk`, where decode_stream's take_input
    // would have been asked for it.
    void (*taken)(void* context, const AheadChunk& chunk);
    // A full window, as decode_stream hands it over.
    void (*window)(void* context, const uint8_t* bytes, uint32_t length);
};

struct DecodeAhead;  // the decoder thread, its buffers and its queues

// True where the build has threads and the process more than one CPU to
// run on; harnesses may set or clear it, to compare the two ways.
extern bool decode_ahead_wanted;

// Null where the build has no threads or decode_ahead_wanted is clear, or when the memory or the thread
// cannot be had: the caller then decodes on its own thread.
DecodeAhead* decode_ahead_start(const DecodeEngine* engine, const AheadCalls* calls, void* context);
// Runs the stream to its end: how it ended, with the last, partly filled
// window at *last (never handed to `window`). A call that throws leaves
// the decoder stopped.
DecodeEnd decode_ahead_run(DecodeAhead* ahead, const uint8_t** last, uint32_t* last_fill);
// Stops the decoder, leaving its windows as they are (for a fault found
// inside one of the calls); null does nothing.
void decode_ahead_stop(DecodeAhead* ahead);
// Stops the decoder and frees everything; null does nothing.
void decode_ahead_end(DecodeAhead* ahead);
