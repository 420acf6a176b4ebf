#include "extract/decode_ahead.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

#include "extract/unpack_driver.h"

namespace {

// 256 KiB of windows and 64 KiB of reads ahead. Each side wakes the other
// only once half of them wait for it (or it is about to wait itself), so on
// one CPU the two take turns by the half, not by the window.
constexpr uint32_t WINDOWS = 8;
constexpr uint32_t INPUTS = 8;
constexpr uint32_t EVENTS = 32;

enum EventKind : uint8_t { EVENT_TAKEN,
                           EVENT_WINDOW,
                           EVENT_END };

// What the decoder did, for the asking thread to do in the same order.
struct Event {
    EventKind kind;
    DecodeEnd end;     // EVENT_END
    bool thrown;       // EVENT_TAKEN: the read of this chunk threw
    AheadChunk chunk;  // EVENT_TAKEN
    uint8_t* window;   // EVENT_WINDOW, EVENT_END
    uint32_t length;   // EVENT_WINDOW, EVENT_END: bytes in the window
};

}  // namespace

struct DecodeAhead {
    const DecodeEngine* engine;
    const AheadCalls* calls;
    void* context;

    std::mutex lock;
    std::condition_variable decoder_wake, asker_wake;
    bool decoder_waits = false;
    bool asker_waits = false;
    bool stopping = false;
    std::thread thread;

    // Chunks: the asker reads them in turn into the slot after the last; the
    // decoder's current one stays untouched until it takes the next.
    AheadChunk chunks[INPUTS];
    uint32_t chunks_read = 0;
    uint32_t chunks_taken = 0;
    bool reads_over = false;
    std::exception_ptr read_error;  // of the last chunk read

    uint8_t* free_windows[WINDOWS];
    uint32_t free_count = 0;
    uint8_t* current = nullptr;  // the window the decoder fills

    Event events[EVENTS];
    uint32_t events_in = 0;
    uint32_t events_out = 0;
    uint32_t windows_pending = 0;  // windows among the events

    uint8_t in_bufs[INPUTS][IN_BUF_SIZE];
    uint8_t windows[WINDOWS][WINDOW_SIZE];
};

namespace {

using Lock = std::unique_lock<std::mutex>;

void wake_asker(DecodeAhead* a) {
    if (a->asker_waits)
        a->asker_wake.notify_one();
}

void wake_decoder(DecodeAhead* a) {
    if (a->decoder_waits)
        a->decoder_wake.notify_one();
}

void decoder_wait(DecodeAhead* a, Lock& l) {
    wake_asker(a);
    a->decoder_waits = true;
    a->decoder_wake.wait(l);
    a->decoder_waits = false;
}

// False once the decoder is to stop.
bool push_event(DecodeAhead* a, Lock& l, const Event& e) {
    while (a->events_in - a->events_out == EVENTS && !a->stopping)
        decoder_wait(a, l);
    if (a->stopping)
        return false;
    a->events[a->events_in++ % EVENTS] = e;
    return true;
}

uint32_t decoder_take_input(void* context, const uint8_t** next) {
    DecodeAhead* a = static_cast<DecodeAhead*>(context);
    Lock l(a->lock);
    while (a->chunks_read == a->chunks_taken && !a->reads_over && !a->stopping)
        decoder_wait(a, l);
    if (a->stopping || a->chunks_read == a->chunks_taken)
        return 0;
    uint32_t slot = a->chunks_taken++ % INPUTS;
    Event e{};
    e.kind = EVENT_TAKEN;
    e.chunk = a->chunks[slot];
    e.thrown = e.chunk.last && a->read_error != nullptr;
    if (!push_event(a, l, e))
        return 0;
    *next = a->in_bufs[slot];
    return e.chunk.usable;
}

uint8_t* decoder_take_window(void* context, uint8_t* window, uint32_t length) {
    DecodeAhead* a = static_cast<DecodeAhead*>(context);
    Lock l(a->lock);
    Event e{};
    e.kind = EVENT_WINDOW;
    e.window = window;
    e.length = length;
    if (!push_event(a, l, e))
        return window;  // stopping: nobody looks at it any more
    if (++a->windows_pending >= WINDOWS / 2)
        wake_asker(a);
    while (a->free_count == 0 && !a->stopping)
        decoder_wait(a, l);
    if (a->stopping)
        return window;
    a->current = a->free_windows[--a->free_count];
    return a->current;
}

void decoder_main(DecodeAhead* a) {
    DecodeRun run{};
    uint32_t last_fill = 0;
    DecodeEnd end = decode_stream(&run, a->engine, a->current, WINDOW_SIZE, decoder_take_input,
                                  decoder_take_window, a, &last_fill);
    Lock l(a->lock);
    Event e{};
    e.kind = EVENT_END;
    e.end = end;
    e.window = a->current;
    e.length = last_fill;
    push_event(a, l, e);
    wake_asker(a);
}

void stop(DecodeAhead* a) {
    {
        Lock l(a->lock);
        a->stopping = true;
        a->decoder_wake.notify_one();
    }
    if (a->thread.joinable())
        a->thread.join();
}

// A call of the asker's that throws stops the decoder on the way out.
struct StopOnThrow {
    DecodeAhead* ahead;
    ~StopOnThrow() {
        if (ahead != nullptr)
            stop(ahead);
    }
};

// On one CPU the two threads could only take turns, each turn a switch:
// the asking thread then decodes itself.
bool more_than_one_cpu() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set) > 1;
#endif
    return std::thread::hardware_concurrency() != 1;
}

}  // namespace

bool decode_ahead_wanted = more_than_one_cpu();

DecodeAhead* decode_ahead_start(const DecodeEngine* engine, const AheadCalls* calls, void* context) {
    if (!decode_ahead_wanted)
        return nullptr;
    DecodeAhead* a = new (std::nothrow) DecodeAhead;
    if (a == nullptr)
        return nullptr;
    a->engine = engine;
    a->calls = calls;
    a->context = context;
    for (uint8_t* w : a->windows)
        a->free_windows[a->free_count++] = w;
    a->current = a->free_windows[--a->free_count];
    // The decoder takes no signals: a host's request must reach the
    // program's thread, which may be sleeping in a wait.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        a->thread = std::thread(decoder_main, a);
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started) {
        delete a;
        return nullptr;
    }
    return a;
}

DecodeEnd decode_ahead_run(DecodeAhead* a, const uint8_t** last, uint32_t* last_fill) {
    StopOnThrow guard{a};
    for (;;) {
        Lock l(a->lock);
        bool can_read = false;
        for (;;) {
            can_read = !a->reads_over && a->chunks_read - a->chunks_taken < INPUTS - 1;
            if (can_read || a->events_in != a->events_out)
                break;
            wake_decoder(a);
            a->asker_waits = true;
            a->asker_wake.wait(l);
            a->asker_waits = false;
        }
        if (can_read) {
            uint32_t slot = a->chunks_read % INPUTS;
            l.unlock();
            AheadChunk chunk{0, 0, true, true};
            std::exception_ptr error;
            try {
                chunk = a->calls->read(a->context, a->in_bufs[slot]);
            } catch (...) {
                error = std::current_exception();
            }
            l.lock();
            a->chunks[slot] = chunk;
            a->read_error = error;
            a->reads_over = chunk.last;
            a->chunks_read++;
            if (a->reads_over || a->chunks_read - a->chunks_taken >= INPUTS / 2)
                wake_decoder(a);
            continue;
        }
        Event e = a->events[a->events_out++ % EVENTS];
        if (e.kind == EVENT_WINDOW)
            a->windows_pending--;
        l.unlock();
        switch (e.kind) {
        case EVENT_TAKEN:
            if (e.thrown)
                std::rethrow_exception(a->read_error);
            a->calls->taken(a->context, e.chunk);
            break;
        case EVENT_WINDOW:
            a->calls->window(a->context, e.window, e.length);
            l.lock();
            a->free_windows[a->free_count++] = e.window;
            if (a->free_count >= WINDOWS / 2)
                wake_decoder(a);
            break;
        case EVENT_END:
            a->thread.join();
            guard.ahead = nullptr;
            *last = e.window;
            *last_fill = e.length;
            return e.end;
        }
    }
}

void decode_ahead_stop(DecodeAhead* a) {
    if (a != nullptr)
        stop(a);
}

void decode_ahead_end(DecodeAhead* a) {
    if (a == nullptr)
        return;
    stop(a);
    delete a;
}
