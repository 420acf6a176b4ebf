// The headless back end: no window, a virtual clock that moves only while
// the program waits, and input from a script (script.h). Runs are
// deterministic and take no longer than the program's own work.
//
// A script step runs when its time has come (the delay of its waits after
// the previous step; after a mouse step, not before the next timer tick has
// been delivered, so the 18.2 Hz sampling sees every change) and the program
// is waiting for input; a step
// that follows a wait also runs at any other safe point once due (to act
// while the program is busy). A key is typed only into an empty key buffer,
// and after a key the program's next wait for input comes back empty before
// the script goes on, so that every key is the answer of an event turn (a
// loop that reads keys until none is waiting) of its own, as when a person
// types: "key Enter" three times walks three screens.
// Once the script is done, waits for input sleep in real time, so an ended
// script never spins a core.
#pragma once

#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/script.h"

namespace kt {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(std::vector<ScriptStep> steps = {});

    bool virtual_clock() const override { return true; }
    uint64_t now() const override { return now_; }
    void wait_until(MachineInput& in, uint64_t deadline) override;
    void poll(MachineInput& in) override;
    void retrace(MachineInput&) override {}
    void shutdown(MachineInput&, int) override {}

    bool script_done() const { return next_ >= steps_.size(); }

private:
    bool ready(const MachineInput& in, bool idle, uint64_t limit) const;
    void run_step(MachineInput& in);

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    uint64_t now_ = 0;   // PIT clocks
    uint64_t base_ = 0;  // when the previous step ran (its delays count from here)
    bool gap_ = false;   // a key or mouse step ran: one empty poll before the next step
};

// From KT_SCRIPT (inline) or KT_SCRIPT_FILE; throws std::runtime_error with
// a message naming the variable and the line of a bad command.
std::unique_ptr<Backend> make_headless_backend();

}  // namespace kt
