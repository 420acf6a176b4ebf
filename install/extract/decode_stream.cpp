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

// After a step that filled its room the engine may hold more output, so it
// gets room again before it gets input; input is asked for only after a step
// that stopped for want of it. A step with input and room that used neither
// would be taken again forever: no sound engine does that. A window filled
// by the bytes before a fault is handed over too: whether an engine sees the
// fault before or after it stops for want of room is its own business.
static DecodeEnd run_steps(DecodeRun* run, DecodeSpan span, uint32_t window_size, DecodeInputFn take_input,
                           void* input_context, DecodeSpanFn take_window, void* window_context,
                           uint32_t* last_fill) {
    uint8_t* window = span.window;
    DecodeBuffers io = {nullptr, 0, window, span.room};
    for (;;) {
        DecodeBuffers before = io;
        DecodeStep step = run->engine->step(run->state, &io);
        bool full = io.avail_out == 0;
        // Every window the step filled, in order; a room that ended with a
        // window leaves nothing written past it.
        while (static_cast<uint32_t>(io.next_out - window) >= window_size) {
            uint8_t* next_window = window + window_size;
            span = take_window(window_context, window, window_size);
            if (span.window != next_window)
                io.next_out = span.window;
            window = span.window;
            io.avail_out = span.room - static_cast<uint32_t>(io.next_out - window);
        }
        if (step == STEP_FAULT)
            return DECODE_DAMAGED;
        if (step == STEP_END) {
            *last_fill = static_cast<uint32_t>(io.next_out - window);
            return DECODE_FINISHED;
        }
        if (full)
            continue;
        if (io.avail_in != 0) {
            if (io.avail_in == before.avail_in && io.avail_out == before.avail_out)
                return DECODE_DAMAGED;
            continue;
        }
        io.avail_in = take_input(input_context, &io.next_in);
        if (io.avail_in == 0)
            return DECODE_STARVED;
    }
}

static DecodeEnd run_stream(DecodeRun* run, const DecodeEngine* engine, DecodeSpan first, uint32_t window_size,
                            DecodeInputFn take_input, void* input_context, DecodeSpanFn take_window,
                            void* window_context, uint32_t* last_fill) {
    decode_release(run);
    *last_fill = 0;
    run->engine = engine;
    run->state = engine->start();
    if (run->state == nullptr)
        return DECODE_DAMAGED;
    DecodeEnd end =
        run_steps(run, first, window_size, take_input, input_context, take_window, window_context, last_fill);
    decode_release(run);
    return end;
}

DecodeEnd decode_stream_spans(DecodeRun* run, const DecodeEngine* engine, DecodeSpan first, uint32_t window_size,
                              DecodeInputFn take_input, DecodeSpanFn take_window, void* context,
                              uint32_t* last_fill) {
    return run_stream(run, engine, first, window_size, take_input, context, take_window, context, last_fill);
}

namespace {

// One window of room, handed back where the caller's callback says.
struct OneWindow {
    DecodeWindowFn take_window;
    void* context;
    uint32_t window_size;
};

DecodeSpan one_window(void* context, uint8_t* window, uint32_t length) {
    OneWindow* one = static_cast<OneWindow*>(context);
    return {one->take_window(one->context, window, length), one->window_size};
}

}  // namespace

DecodeEnd decode_stream(DecodeRun* run, const DecodeEngine* engine, uint8_t* window, uint32_t window_size,
                        DecodeInputFn take_input, DecodeWindowFn take_window, void* context,
                        uint32_t* last_fill) {
    OneWindow one = {take_window, context, window_size};
    return run_stream(run, engine, {window, window_size}, window_size, take_input, context, one_window, &one,
                      last_fill);
}
