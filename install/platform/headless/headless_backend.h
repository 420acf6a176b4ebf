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
// A click's release comes at the program's first wait (for input or for the
// display) after the tick that sampled its press, and that wait lasts until
// the next tick, which samples the release: the press is seen by one sample
// and one event turn, however busy the program keeps itself meanwhile (a
// held list redraws, and so waits for the display, every turn).
// Once the script is done, waits for input sleep in real time, so an ended
// script never spins a core; when they add up to the idle limit, the run
// ends with exit code 3 and a line on stderr naming the program's screen.
// The steps of a screen's block ("on N { ... }") join the script when the
// plain steps are done and the program first waits for input with that
// screen noted (pc.h's screen watcher), or, for a screen that works on its
// own (noted as not waiting), when it first looks at the keys; such a
// block's steps then run at its looks at the keys as at waits. So a script
// fits every build whichever screens it shows. In a script with blocks, a
// screen that waits for a second with no steps left for it ends the run at
// once with exit code 3, naming it.
// A message box the script has no step left for is answered as Enter would
// answer it, with its text on stderr ("kt: the installer stopped: ..."):
// the program then ends as it does after its message.
// A typed character that the noted screen's text does not take (pc.h's
// DosProgramAbout::typed_text) gets a warning line; the key goes in all the
// same, as a person's would.
#pragma once

#include <memory>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/headless/script.h"

namespace kt {

class HeadlessBackend final : public Backend {
public:
    // `idle_limit`: PIT clocks of waiting for input after the script has
    // ended before the run gives up; 0 for no limit.
    explicit HeadlessBackend(std::vector<ScriptStep> steps = {}, uint64_t idle_limit = 0,
                             TypedTextFn typed_text = nullptr);

    bool virtual_clock() const override { return true; }
    uint64_t now() const override { return now_; }
    void wait_until(MachineInput& in, uint64_t deadline) override;
    void poll(MachineInput& in) override;
    void retrace(MachineInput&) override {}
    void shutdown(MachineInput&, int) override {}

    bool script_done() const { return next_ >= steps_.size(); }

private:
    bool ready(const MachineInput& in, bool idle, uint64_t limit) const;
    bool at_work(const MachineInput& in) const;
    void run_step(MachineInput& in);
    void warn_untaken(const MachineInput& in, const ScriptStep& s) const;
    bool answer_message(MachineInput& in);
    bool end_click(MachineInput& in);
    void wait_without_input(MachineInput& in, uint64_t deadline);
    bool take_screen_steps(const MachineInput& in);
    void wait_for_screen_steps(MachineInput& in, uint64_t deadline);

    std::vector<ScriptStep> steps_;                // the plain steps, then each block as it starts
    std::vector<std::vector<ScriptStep>> blocks_;  // the screens' blocks not yet started, by screen
    bool has_blocks_ = false;
    size_t next_ = 0;
    uint64_t now_ = 0;          // PIT clocks
    uint64_t base_ = 0;         // when the previous step ran (its delays count from here)
    bool gap_ = false;          // a key or mouse step ran: one empty poll before the next step
    uint64_t gap_checks_ = 0;   // the program's empty key checks when it ran
    uint64_t sample_tick_ = 0;  // the tick that samples the last mouse step
    uint64_t idle_limit_;       // PIT clocks; 0: none
    uint64_t idle_ = 0;         // PIT clocks waited for input since the script ended
    TypedTextFn typed_text_;
    bool message_answered_ = false;  // the message box now shown was answered for the script
};

// From KT_SCRIPT (inline) or KT_SCRIPT_FILE and KT_IDLE_LIMIT (seconds,
// default 600, 0 for none), for the program `program` (its screens and
// what they take as text); throws std::runtime_error with a message naming
// the variable (and the line of a bad command).
std::unique_ptr<Backend> make_headless_backend(const DosProgramAbout& program);

}  // namespace kt
