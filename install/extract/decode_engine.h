// The archive's raw Deflate stream decoded into the caller's 32 KiB window.
// One small interface, two engines: zlib everywhere (and as the reference),
// ISA-L where the build has it. One driver loop runs either engine.
//
// What every engine keeps, given the same input in the same steps as the
// reference (zlib's raw inflate):
// - A stream the reference decodes: the same full windows, the same last
//   fill, DECODE_FINISHED.
// - Input that ends before the stream does, with nothing in it that the
//   reference refuses: every byte is used before more is asked for, so the
//   caller meets the same end of its input (a read error, or
//   DECODE_STARVED). An engine may hold back up to the last two literals
//   of its input until more comes (ISA-L decodes up to three at a time), so
//   a window that they would fill may go only after the next input, and at
//   the end of the input not at all.
// - A stream the reference refuses, or would refuse whatever came next:
//   DECODE_DAMAGED or DECODE_STARVED, with the reference's windows as far
//   as both go. An engine may find the fault a little earlier (a block
//   header's before the reference has read all of it; with the last bytes
//   before it still in the engine's hands) or a little later (with a few
//   bytes past it), so it may hand over one window fewer or one more. Only
//   where the reference refuses a Huffman code for leaving codes unused may
//   an engine decode on, to DECODE_FINISHED: what such a block codes is
//   then for the CRCs above to judge, every one right or an error.
// - Output only inside the window, handed over only as full windows and,
//   once the stream is finished, the last fill.
#pragma once

#include <cstdint>

enum DecodeEnd : uint8_t {
    DECODE_FINISHED,  // the final block is decoded
    DECODE_DAMAGED,   // the data breaks the format (or the decoder lacks memory)
    DECODE_STARVED,   // the input ran out before the final block
};

// Where an engine's step reads and writes; it advances both.
struct DecodeBuffers {
    const uint8_t* next_in;
    uint32_t avail_in;
    uint8_t* next_out;
    uint32_t avail_out;
};

enum DecodeStep : uint8_t {
    STEP_GOING,  // the input is used up or the output is full
    STEP_END,    // the final block is decoded
    STEP_FAULT,  // damaged data
};

// An engine keeps everything of one stream in a state of its own, so that
// two streams may be decoded at once (on two threads).
struct DecodeEngine {
    const char* name;
    // A fresh state from the heap; null when the engine cannot get its memory.
    void* (*start)();
    // Decodes until the input is used up, the output is full, the stream
    // ends or a fault is found. History is the engine's own business: the
    // output may go anywhere after every step.
    DecodeStep (*step)(void* state, DecodeBuffers* io);
    void (*end)(void* state);  // frees what start gave
};

extern const DecodeEngine zlib_engine;
#ifdef KT_HAVE_ISAL
extern const DecodeEngine isal_engine;
#endif
// The build's choice (ISA-L where present unless zlib is forced); harnesses
// may point it at the other engine.
extern const DecodeEngine* decode_engine;

// Asked for more compressed bytes only when all bytes given before are used;
// returns how many lie at *next, 0 when there are no more.
using DecodeInputFn = uint32_t (*)(void* context, const uint8_t** next);
// Gets the window every time it is full; returns where the next window_size
// bytes of output go (the same window, or another one the callback owns). It
// must leave the bytes of a window as they were until it has handed that
// window back.
using DecodeWindowFn = uint8_t* (*)(void* context, uint8_t* window, uint32_t length);

// Where the output goes after a hand-over: `window`, and `room` bytes from
// there (whole windows, at least one) that the output may fill before the
// caller sees them, so that a step may fill several windows that lie one
// after the other.
struct DecodeSpan {
    uint8_t* window;
    uint32_t room;
};
// As DecodeWindowFn; the window returned is the one right after the one
// handed over whenever the room given before reached past that one.
using DecodeSpanFn = DecodeSpan (*)(void* context, uint8_t* window, uint32_t length);

// One stream's engine and state, the caller's; zero-initialised, nothing is
// started.
struct DecodeRun {
    const DecodeEngine* engine;
    void* state;
};

// Decodes one whole stream through `engine` (normally decode_engine), the
// callbacks getting `context`. A full window is handed over before anything
// else happens (the next output then starts at the first byte of the window
// take_window gave back); input is asked for only when none is left.
// *last_fill gets the bytes of the last, partly filled window (the one
// take_window gave last, or `window`), which is never handed to take_window
// (the caller decides what to do with it once it knows how the stream
// ended). A callback that does not return leaves the engine started in
// `run`: decode_release ends it.
DecodeEnd decode_stream(DecodeRun* run, const DecodeEngine* engine, uint8_t* window, uint32_t window_size,
                        DecodeInputFn take_input, DecodeWindowFn take_window, void* context,
                        uint32_t* last_fill);
// decode_stream with output spans: `first` is where the output starts. The
// windows a step fills are handed over one by one, in order, after the step
// and before anything else happens; so the caller sees the same windows at
// the same points of its input as with one window of room.
DecodeEnd decode_stream_spans(DecodeRun* run, const DecodeEngine* engine, DecodeSpan first, uint32_t window_size,
                              DecodeInputFn take_input, DecodeSpanFn take_window, void* context,
                              uint32_t* last_fill);
void decode_release(DecodeRun* run);
