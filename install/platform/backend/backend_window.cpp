#include "platform/backend/backend_window.h"

#include "platform/backend/pit_clock.h"

namespace kt {

namespace {
// Safe points come far more often than a host can type.
constexpr uint64_t LOOK_EVERY = PIT_HZ / 1000;
}  // namespace

bool WindowBackend::pump(MachineInput& in, bool waiting) {
    last_look_ = now();
    return handle_events(in, waiting);
}

void WindowBackend::wait_until(MachineInput& in, uint64_t deadline) {
    uint64_t t = now();
    if (t >= deadline) {
        pump(in, true);  // nothing to sleep through: a look at the host all the same
        return;
    }
    do {
        // The sleep ends at once for whatever came since the last look; one
        // that ran out found nothing, which counts as a look. So an idle tick
        // costs the host one sleep and nothing else.
        if (sleep_for_events(wait_ms(deadline - t))) {
            if (pump(in, true)) return;
        } else {
            last_look_ = now();
        }
        t = now();
    } while (t < deadline);
}

// A busy program's safe points: a look at most once a millisecond keeps its
// loop cheap.
void WindowBackend::poll(MachineInput& in) {
    if (now() - last_look_ >= LOOK_EVERY) pump(in, false);
}

}  // namespace kt
