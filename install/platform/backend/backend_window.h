// What the window back ends share: real time, waits that sleep until the
// deadline or the host's input, a look at the host's events at most once a
// millisecond from a busy program, and the picture shown at each retrace.
// A window's host (SDL, Windows) supplies its clock, its event queue and
// its way to the screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend/backend.h"

namespace kt {

class WindowBackend : public Backend {
public:
    bool virtual_clock() const final { return false; }
    void wait_until(MachineInput& in, uint64_t deadline) final;
    void poll(MachineInput& in) final;
    void retrace(MachineInput& in) final { present(in.vga()); }
    void shutdown(MachineInput& in, int) final { present(in.vga()); }

protected:
    // Hands every queued host event to `in`; true when any was input for the
    // machine (a key, the mouse, a break key, closing the window, a request
    // to end). `waiting`: inside wait_until(), where the program may also be
    // ended at once (MachineInput::take_host_requests); a poll at a busy
    // safe point leaves what cannot wait for the program's next wait.
    virtual bool handle_events(MachineInput& in, bool waiting) = 0;
    // Sleeps for up to `ms` milliseconds; returns as soon as host events
    // arrive (or have arrived since the last handle_events), leaving them
    // queued. False when the time ran out and none came.
    virtual bool sleep_for_events(uint32_t ms) = 0;
    // Shows what of the chip's picture changed.
    virtual void present(const Vga& vga) = 0;

private:
    bool pump(MachineInput& in, bool waiting);

    uint64_t last_look_ = 0;  // now() when host events were last handled
};

}  // namespace kt
