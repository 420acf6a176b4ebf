#include "extract/decode_ahead.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#ifdef __linux__
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "extract/unpack_driver.h"

namespace {

// 512 KiB of windows, one after the other, so that the engine may fill
// several in one step, and 128 KiB of reads ahead: enough to ride out a run
// of small files (a slow writer) or of stored blocks (a fast decoder).
constexpr uint32_t WINDOWS = 16;
constexpr uint32_t INPUTS = 16;
// More than the windows and reads that can wait at once, unless a stream
// codes long runs of nothing; the decoder then waits for room.
constexpr uint32_t EVENTS = 256;
// The program's thread is woken for a few windows at a time, or when the
// reads ahead run low, not for every one; the decoder for a free half of
// the windows, but for input at once: it is the one that keeps the pace.
constexpr uint32_t WAKE_WINDOWS = 4;
// A side about to sleep first looks again for a little while: most waits
// end within a window's decoding or writing, and a sleep costs a system
// call on each side.
constexpr uint32_t SPINS = 2000;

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

struct ReadSlot {
    AheadChunk chunk;
    bool thrown;
};

enum Want : uint32_t { WANT_INPUT,
                       WANT_WINDOW,
                       WANT_EVENT_ROOM };

// A word one thread sleeps on while it is 1; the other clears it and wakes
// the sleeper.
struct Doorbell {
    alignas(64) std::atomic<uint32_t> asleep{0};
};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word");

}  // namespace

struct DecodeAhead {
    const DecodeEngine* engine;
    const AheadCalls* calls;
    void* context;
    std::thread thread;
    std::atomic<bool> stopping{false};

    Doorbell decoder_bell, asker_bell;
    std::atomic<uint32_t> decoder_wants{WANT_INPUT};

    // Reads: the asker fills the slot after the last one read; the
    // decoder's current one stays untouched until it takes the next.
    alignas(64) std::atomic<uint32_t> chunks_read{0};   // the asker's
    alignas(64) std::atomic<uint32_t> chunks_taken{0};  // the decoder's
    bool reads_over = false;                            // the asker's
    std::exception_ptr read_error;                      // of the last chunk read

    // Windows: handed over in turn and given back in the same turn, so the
    // decoder's are always the ones after the last handed over.
    alignas(64) std::atomic<uint32_t> windows_given{0};     // the decoder's
    alignas(64) std::atomic<uint32_t> windows_returned{0};  // the asker's

    alignas(64) std::atomic<uint32_t> events_in{0};   // the decoder's
    alignas(64) std::atomic<uint32_t> events_out{0};  // the asker's
    Event events[EVENTS];

    ReadSlot slots[INPUTS];
    alignas(64) uint8_t in_bufs[INPUTS][IN_BUF_SIZE];
    alignas(64) uint8_t windows[WINDOWS][WINDOW_SIZE];
};

namespace {

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void futex_wait(std::atomic<uint32_t>* word) {
#ifdef __linux__
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, 1u, nullptr, nullptr, 0u);
#else
    word->wait(1);
#endif
}

void futex_wake(std::atomic<uint32_t>* word) {
#ifdef __linux__
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1u, nullptr, nullptr, 0u);
#else
    word->notify_one();
#endif
}

// After what the sleeper waits for has been stored: the fence orders that
// store before the look at the bell, as the sleeper's orders its bell
// before its look at what it waits for, so a wake-up is never lost. The
// look acquires, so that what the sleeper said it wants before it went
// to sleep is seen with its bell.
bool is_asleep(Doorbell& bell) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return bell.asleep.load(std::memory_order_acquire) != 0;
}

void ring(Doorbell& bell) {
    if (bell.asleep.exchange(0, std::memory_order_acq_rel) != 0)
        futex_wake(&bell.asleep);
}

// Returns once ready() holds. Before it sleeps it wakes the other side, so
// that the two never sleep at once.
template <typename Ready>
void wait_until(Doorbell& mine, Doorbell& other, Ready ready) {
    for (uint32_t i = 0; i < SPINS; ++i) {
        if (ready())
            return;
        relax();
    }
    for (;;) {
        mine.asleep.store(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (ready())
            break;
        if (is_asleep(other))
            ring(other);
        futex_wait(&mine.asleep);
        if (ready())
            break;
    }
    mine.asleep.store(0, std::memory_order_relaxed);
}

uint32_t pending_windows(const DecodeAhead* a) {
    return a->windows_given.load(std::memory_order_relaxed) - a->windows_returned.load(std::memory_order_acquire);
}

// The decoder wakes the program's thread once a few windows wait for it,
// when the reads ahead run low or when it has ended.
void wake_asker(DecodeAhead* a, bool at_once) {
    if (!is_asleep(a->asker_bell))
        return;
    uint32_t reads_ahead =
        a->chunks_read.load(std::memory_order_acquire) - a->chunks_taken.load(std::memory_order_relaxed);
    if (at_once || pending_windows(a) >= WAKE_WINDOWS || reads_ahead <= INPUTS / 2)
        ring(a->asker_bell);
}

// False once the decoder is to stop.
bool push_event(DecodeAhead* a, const Event& e) {
    uint32_t in = a->events_in.load(std::memory_order_relaxed);
    if (in - a->events_out.load(std::memory_order_acquire) == EVENTS) {
        a->decoder_wants.store(WANT_EVENT_ROOM, std::memory_order_relaxed);
        wait_until(a->decoder_bell, a->asker_bell, [a, in] {
            return in - a->events_out.load(std::memory_order_acquire) < EVENTS ||
                   a->stopping.load(std::memory_order_acquire);
        });
    }
    if (a->stopping.load(std::memory_order_acquire))
        return false;
    a->events[in % EVENTS] = e;
    a->events_in.store(in + 1, std::memory_order_release);
    wake_asker(a, e.kind == EVENT_END);
    return true;
}

uint32_t decoder_take_input(void* context, const uint8_t** next) {
    DecodeAhead* a = static_cast<DecodeAhead*>(context);
    uint32_t taken = a->chunks_taken.load(std::memory_order_relaxed);
    a->decoder_wants.store(WANT_INPUT, std::memory_order_relaxed);
    wait_until(a->decoder_bell, a->asker_bell, [a, taken] {
        return a->chunks_read.load(std::memory_order_acquire) != taken || a->stopping.load(std::memory_order_acquire);
    });
    if (a->stopping.load(std::memory_order_acquire))
        return 0;
    const ReadSlot& slot = a->slots[taken % INPUTS];
    Event e{};
    e.kind = EVENT_TAKEN;
    e.chunk = slot.chunk;
    e.thrown = slot.thrown;
    a->chunks_taken.store(taken + 1, std::memory_order_release);
    if (!push_event(a, e))
        return 0;
    *next = a->in_bufs[taken % INPUTS];
    return e.chunk.usable;
}

// The decoder's windows from `given` on that follow one another.
DecodeSpan span_from(DecodeAhead* a, uint32_t given) {
    uint32_t slot = given % WINDOWS;
    uint32_t owned = WINDOWS - (given - a->windows_returned.load(std::memory_order_acquire));
    uint32_t before_end = WINDOWS - slot;
    return {a->windows[slot], (owned < before_end ? owned : before_end) * WINDOW_SIZE};
}

DecodeSpan decoder_take_window(void* context, uint8_t* window, uint32_t length) {
    DecodeAhead* a = static_cast<DecodeAhead*>(context);
    Event e{};
    e.kind = EVENT_WINDOW;
    e.window = window;
    e.length = length;
    uint32_t given = a->windows_given.load(std::memory_order_relaxed) + 1;
    a->windows_given.store(given, std::memory_order_release);
    if (!push_event(a, e))
        return {window, WINDOW_SIZE};  // stopping: nobody looks at it any more
    if (given - a->windows_returned.load(std::memory_order_acquire) == WINDOWS) {
        a->decoder_wants.store(WANT_WINDOW, std::memory_order_relaxed);
        wait_until(a->decoder_bell, a->asker_bell, [a, given] {
            return given - a->windows_returned.load(std::memory_order_acquire) < WINDOWS ||
                   a->stopping.load(std::memory_order_acquire);
        });
        if (a->stopping.load(std::memory_order_acquire))
            return {window, WINDOW_SIZE};
    }
    return span_from(a, given);
}

void decoder_main(DecodeAhead* a) {
    DecodeRun run{};
    uint32_t last_fill = 0;
    DecodeEnd end = decode_stream_spans(&run, a->engine, span_from(a, 0), WINDOW_SIZE, decoder_take_input,
                                        decoder_take_window, a, &last_fill);
    Event e{};
    e.kind = EVENT_END;
    e.end = end;
    e.window = a->windows[a->windows_given.load(std::memory_order_relaxed) % WINDOWS];
    e.length = last_fill;
    push_event(a, e);
}

void stop(DecodeAhead* a) {
    a->stopping.store(true, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    ring(a->decoder_bell);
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

bool can_read(const DecodeAhead* a) {
    return !a->reads_over && a->chunks_read.load(std::memory_order_relaxed) -
                                     a->chunks_taken.load(std::memory_order_acquire) <
                                 INPUTS - 1;
}

bool has_event(const DecodeAhead* a) {
    return a->events_in.load(std::memory_order_acquire) != a->events_out.load(std::memory_order_relaxed);
}

void read_next(DecodeAhead* a) {
    uint32_t read = a->chunks_read.load(std::memory_order_relaxed);
    ReadSlot& slot = a->slots[read % INPUTS];
    slot.chunk = {0, 0, true, true};
    slot.thrown = false;
    try {
        slot.chunk = a->calls->read(a->context, a->in_bufs[read % INPUTS]);
    } catch (...) {
        a->read_error = std::current_exception();
        slot.thrown = true;
    }
    a->reads_over = slot.chunk.last;
    a->chunks_read.store(read + 1, std::memory_order_release);
    if (is_asleep(a->decoder_bell) && a->decoder_wants.load(std::memory_order_relaxed) == WANT_INPUT)
        ring(a->decoder_bell);
}

void window_done(DecodeAhead* a) {
    uint32_t returned = a->windows_returned.load(std::memory_order_relaxed) + 1;
    a->windows_returned.store(returned, std::memory_order_release);
    if (!is_asleep(a->decoder_bell))
        return;
    if (a->decoder_wants.load(std::memory_order_relaxed) == WANT_WINDOW &&
        WINDOWS - pending_windows(a) >= WINDOWS / 2)
        ring(a->decoder_bell);
}

// The next event, and room for the decoder's next one.
Event next_event(DecodeAhead* a) {
    uint32_t out = a->events_out.load(std::memory_order_relaxed);
    Event e = a->events[out % EVENTS];
    a->events_out.store(out + 1, std::memory_order_release);
    if (is_asleep(a->decoder_bell) && a->decoder_wants.load(std::memory_order_relaxed) == WANT_EVENT_ROOM)
        ring(a->decoder_bell);
    return e;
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
        if (can_read(a)) {
            read_next(a);
            continue;
        }
        if (!has_event(a)) {
            wait_until(a->asker_bell, a->decoder_bell, [a] { return can_read(a) || has_event(a); });
            continue;
        }
        Event e = next_event(a);
        switch (e.kind) {
        case EVENT_TAKEN:
            if (e.thrown)
                std::rethrow_exception(a->read_error);
            a->calls->taken(a->context, e.chunk);
            break;
        case EVENT_WINDOW:
            a->calls->window(a->context, e.window, e.length);
            window_done(a);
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
