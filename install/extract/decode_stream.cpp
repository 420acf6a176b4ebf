#include "extract/decode_engine.h"

#if defined(KT_HAVE_ISAL) && !defined(KT_DECODE_ZLIB)
const DecodeEngine* decode_engine = &isal_engine;
#else
const DecodeEngine* decode_engine = &zlib_engine;
#endif

void decode_release(DecodeRun* run) {
    if (run->state != nullptr)
        run->engine->end(run->state);
    run->state = nullptr;
}

// After a step that filled the window the engine may hold more output, so it
// gets room again before it gets input; input is asked for only after a step
// that stopped for want of it. A step with input and room that used neither
// would be taken again forever: no sound engine does that. A window filled
// by the bytes before a fault is handed over too: whether an engine sees the
// fault before or after it stops for want of room is its own business.
static DecodeEnd run_steps(DecodeRun* run, uint8_t* window, uint32_t window_size, DecodeInputFn take_input,
                           DecodeWindowFn take_window, void* context, uint32_t* last_fill) {
    DecodeBuffers io = {nullptr, 0, window, window_size};
    for (;;) {
        DecodeBuffers before = io;
        DecodeStep step = run->engine->step(run->state, &io);
        bool full = io.avail_out == 0;
        if (full) {
            window = take_window(context, window, window_size);
            io.next_out = window;
            io.avail_out = window_size;
        }
        if (step == STEP_FAULT)
            return DECODE_DAMAGED;
        if (step == STEP_END) {
            *last_fill = window_size - io.avail_out;
            return DECODE_FINISHED;
        }
        if (full)
            continue;
        if (io.avail_in != 0) {
            if (io.avail_in == before.avail_in && io.avail_out == before.avail_out)
                return DECODE_DAMAGED;
            continue;
        }
        io.avail_in = take_input(context, &io.next_in);
        if (io.avail_in == 0)
            return DECODE_STARVED;
    }
}

DecodeEnd decode_stream(DecodeRun* run, const DecodeEngine* engine, uint8_t* window, uint32_t window_size,
                        DecodeInputFn take_input, DecodeWindowFn take_window, void* context,
                        uint32_t* last_fill) {
    decode_release(run);
    *last_fill = 0;
    run->engine = engine;
    run->state = engine->start();
    if (run->state == nullptr)
        return DECODE_DAMAGED;
    DecodeEnd end = run_steps(run, window, window_size, take_input, take_window, context, last_fill);
    decode_release(run);
    return end;
}
