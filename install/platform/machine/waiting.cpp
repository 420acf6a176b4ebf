// The clock's side of the machine: the program's waits for input and for the
// display's retrace, and the host's requests, taken only at those waits.
#include "platform/host/host_signals.h"
#include "platform/machine/machine.h"

namespace kt {
namespace {
// Vertical retrace: the first part of every 70 Hz frame.
constexpr uint64_t RETRACE_CLOCKS = PIT_PER_RETRACE / 16;
constexpr uint8_t STATUS_RETRACE = 0x08, STATUS_BLANK = 0x01;
}  // namespace

void Machine::take_host_requests() {
    if (in_handler_ || !host_requests.load(std::memory_order_relaxed)) [[likely]]
        return;
    int requests = host_requests.exchange(0, std::memory_order_relaxed);
    if (requests & HOST_END) terminate(10);
    if (requests & HOST_BREAK) pending_ctrl_c_ = true;
}

void Machine::idle_wait() {
    if (in_handler_) return;  // a handler never waits: time stands still for it
    // What the program wrote is out before it waits for the user, so a run
    // can be followed as it goes; an idle poll with nothing written since
    // the last one costs nothing.
    if (files_.take_unflushed()) {
        std::fflush(stdout);
        std::fflush(stderr);
    }
    awaiting_input_ = true;
    uint64_t deadline = (backend_->now() / PIT_PER_TICK + 1) * PIT_PER_TICK;
    backend_->wait_until(*this, deadline);
    awaiting_input_ = false;
    take_host_requests();  // a request that came during the sleep
    safe_point();
}

void Machine::wait_virtual_or_once(uint64_t deadline) {
    if (!backend_->virtual_clock()) {
        // Coarse host sleeps may wake early or late; the caller reports the
        // awaited edge either way.
        backend_->wait_until(*this, deadline);
        return;
    }
    // Early returns deliver scripted input; each one uses up a step.
    for (int guard = 0; guard < 100000 && backend_->now() < deadline; ++guard)
        backend_->wait_until(*this, deadline);
}

void Machine::note_retrace(bool edge_seen) {
    uint64_t frame = backend_->now() / PIT_PER_RETRACE;
    if (!edge_seen && frame == last_retrace_frame_) return;
    last_retrace_frame_ = frame;
    backend_->retrace(*this);
}

uint8_t Machine::retrace_status() {
    take_host_requests();
    safe_point();
    uint64_t now = backend_->now();
    uint64_t phase = now % PIT_PER_RETRACE;
    uint8_t status = phase < RETRACE_CLOCKS ? STATUS_RETRACE | STATUS_BLANK : 0;
    if (status_in_a_row_ && status == last_status_ && !in_handler_) {
        // The program is waiting for the next edge: sleep until it, and
        // report it even if a coarse sleep woke a little early.
        uint64_t deadline = now - phase + (status & STATUS_RETRACE ? RETRACE_CLOCKS : PIT_PER_RETRACE);
        wait_virtual_or_once(deadline);
        status = last_status_ ^ (STATUS_RETRACE | STATUS_BLANK);
        retrace_since_idle_ = true;
    }
    if ((status & STATUS_RETRACE) && !(last_status_ & STATUS_RETRACE)) note_retrace(true);
    safe_point();
    last_status_ = status;
    status_in_a_row_ = true;
    return status;
}

}  // namespace kt
