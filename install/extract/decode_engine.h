// The archive's raw Deflate stream decoded into the caller's 32 KiB window.
// One small interface, two engines: zlib everywhere (and as the reference),
// ISA-L where the build has it. One driver loop runs either engine, so both
// read the same input in the same steps, hand over the same full windows and
// end the same way: the unpacking above cannot tell which one ran.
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

struct DecodeEngine {
    const char* name;
    // Output goes only to `window`, which keeps its older bytes between
    // steps (the driver hands it over when full, then starts it again at its
    // first byte). False when the engine cannot get its memory.
    bool (*start)(uint8_t* window, uint32_t window_size);
    // Decodes until the input is used up, the output is full, the stream
    // ends or a fault is found. History is the engine's own business: the
    // output may be handed back at the same place after every step.
    DecodeStep (*step)(DecodeBuffers* io);
    void (*end)();  // may be called when nothing is started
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
// Gets the window every time it is full; must leave its bytes as they were.
using DecodeWindowFn = void (*)(void* context, uint8_t* window, uint32_t length);

// Decodes one whole stream through `engine` (normally decode_engine). A full window is handed
// over before anything else happens; input is asked for only when none is
// left. *last_fill gets the bytes of the last, partly filled window, which is
// never handed to take_window (the caller decides what to do with it once it
// knows how the stream ended). A callback that does not return leaves the
// engine started: decode_release ends it.
DecodeEnd decode_stream(const DecodeEngine* engine, uint8_t* window, uint32_t window_size,
                        DecodeInputFn take_input, DecodeWindowFn take_window, void* context,
                        uint32_t* last_fill);
void decode_release();
