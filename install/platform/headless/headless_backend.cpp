#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/backend/keys.h"
#include "platform/dos/cp437.h"
#include "platform/host/host_paths.h"
#include "platform/host/host_sleep.h"
#include "platform/startup/settings.h"
#include "platform/vga/vga.h"

namespace kt {

namespace {
constexpr uint64_t DEFAULT_IDLE_SECONDS = 600;
constexpr uint64_t MAX_IDLE_SECONDS = 100000000;  // about three years: keeps the clocks in 64 bits
constexpr int EXIT_SCRIPT_RAN_OUT = 3;
// How long a screen may wait with no steps for it before a block script
// gives up: long enough for a busy screen's occasional idle poll.
constexpr uint64_t SCREEN_GRACE = PIT_HZ;

uint64_t next_tick(uint64_t t) { return (t / PIT_PER_TICK + 1) * PIT_PER_TICK; }
}  // namespace

HeadlessBackend::HeadlessBackend(std::vector<ScriptStep> steps, uint64_t idle_limit, TypedTextFn typed_text)
    : idle_limit_(idle_limit), typed_text_(typed_text) {
    for (ScriptStep& s : steps) {
        if (s.screen < 0) {
            steps_.push_back(std::move(s));
        } else {
            const auto screen = static_cast<size_t>(s.screen);
            if (screen >= blocks_.size()) blocks_.resize(screen + 1);
            blocks_[screen].push_back(std::move(s));
            has_blocks_ = true;
        }
    }
}

// The plain steps are done and the program waits: the block of the screen
// it shows, if that has one not yet started, joins the script.
bool HeadlessBackend::take_screen_steps(const MachineInput& in) {
    const ScreenNote& note = in.screen_note();
    if (note.message || note.screen < 0 || static_cast<size_t>(note.screen) >= blocks_.size()) return false;
    std::vector<ScriptStep>& block = blocks_[static_cast<size_t>(note.screen)];
    if (block.empty()) return false;
    for (ScriptStep& s : block) steps_.push_back(std::move(s));
    block.clear();
    base_ = now_;
    idle_ = 0;
    return true;
}

void HeadlessBackend::wait_for_screen_steps(MachineInput& in, uint64_t deadline) {
    idle_ += deadline - now_;
    now_ = deadline;
    if (idle_ < SCREEN_GRACE) return;
    const std::string screen = in.screen_note().heading();
    std::fprintf(stderr, "kt: the script has no steps left for \"%s\"; giving up (exit code 3)\n", screen.c_str());
    in.end_program(EXIT_SCRIPT_RAN_OUT);
}

// The program looks at the keys on a screen that works on its own, and the
// next step belongs to that screen's block: such a look is its turn, once
// the turn of the step before has come back empty.
bool HeadlessBackend::at_work(const MachineInput& in) const {
    if (script_done() || !in.checking_keys()) return false;
    if (gap_ && in.empty_key_checks() == gap_checks_) return false;
    const ScreenNote& note = in.screen_note();
    return !note.message && !note.waits && note.screen >= 0 && steps_[next_].screen == note.screen;
}

bool HeadlessBackend::ready(const MachineInput& in, bool idle, uint64_t limit) const {
    if (script_done()) return false;
    const ScriptStep& s = steps_[next_];
    if (s.ends_click || (!idle && !s.timed && !at_work(in))) return false;
    if (base_ + s.delay * PIT_PER_TICK > limit) return false;
    return s.kind != ScriptStep::Key || in.key_buffer_empty();
}

// A typed character the screen's text does not take: the screen drops it.
void HeadlessBackend::warn_untaken(const MachineInput& in, const ScriptStep& s) const {
    const ScreenNote& note = in.screen_note();
    if (!s.typed || !typed_text_ || note.message || note.screen < 0) return;
    const char* takes = typed_text_(note.screen);
    const char c = static_cast<char>(s.word & 0xFF);
    if (!takes || c == '\0' || std::strchr(takes, c)) return;
    std::fprintf(stderr, "kt: script line %d: \"%s\" ignores the typed %s\n", s.line,
                 note.heading().c_str(), quoted_char(static_cast<uint8_t>(c)).c_str());
}

// The script has nothing left for the message box shown: Enter answers it,
// as a user would, and the program ends as its message says.
bool HeadlessBackend::answer_message(MachineInput& in) {
    const ScreenNote& note = in.screen_note();
    if (!note.message || !note.waits || message_answered_ || !in.key_buffer_empty()) return false;
    message_answered_ = true;
    std::string text = cp437_to_utf8(note.text);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "kt: the installer stopped: %s\n", text.c_str());
    in.push_key(find_key("Enter")->plain);
    gap_ = true;
    gap_checks_ = in.empty_key_checks();
    base_ = now_;
    idle_ = 0;
    return true;
}

void HeadlessBackend::run_step(MachineInput& in) {
    const ScriptStep& s = steps_[next_++];
    now_ = std::max(now_, base_ + s.delay * PIT_PER_TICK);
    base_ = now_;
    switch (s.kind) {
    case ScriptStep::Key:
        warn_untaken(in, s);
        in.push_key(s.word);
        gap_ = true;
        gap_checks_ = in.empty_key_checks();
        break;
    case ScriptStep::CtrlC:
        in.ctrl_c();
        break;
    case ScriptStep::CtrlBreak:
        in.ctrl_break();
        break;
    case ScriptStep::Mouse:
        in.mouse_state(s.x, s.y, s.buttons);
        // The timer samples the mouse at the next tick; the event turn
        // after it acts on what was sampled, and the next step waits
        // until that turn has come back empty.
        sample_tick_ = now_ / PIT_PER_TICK + 1;
        base_ = next_tick(now_) + 1;
        gap_ = true;
        gap_checks_ = in.empty_key_checks();
        break;
    case ScriptStep::Shot: {
        std::string error;
        if (!write_screenshot(in.vga(), s.file, error))
            std::fprintf(stderr, "kt: script line %d: shot %s: %s\n", static_cast<int>(s.line), s.file.c_str(),
                         error.c_str());
        break;
    }
    case ScriptStep::Pause:
        break;
    }
}

void HeadlessBackend::poll(MachineInput& in) {
    if (has_blocks_ && script_done() && in.checking_keys() && !in.screen_note().waits) take_screen_steps(in);
    if (ready(in, false, now_)) run_step(in);
}

// A click's release, once its press has been sampled: this wait then lasts
// until the tick that samples the release.
bool HeadlessBackend::end_click(MachineInput& in) {
    if (script_done() || !steps_[next_].ends_click || in.ticks_delivered() < sample_tick_) return false;
    run_step(in);
    now_ = next_tick(now_);
    return true;
}

void HeadlessBackend::wait_until(MachineInput& in, uint64_t deadline) {
    if (end_click(in)) return;
    if (gap_ && in.awaiting_input()) {
        // The program comes back empty-handed once before the next step, so
        // each key or mouse change is the answer of an event turn of its own;
        // for the mouse, only once the tick that samples it has come.
        if (now_ >= base_) gap_ = false;
        now_ = std::max(now_, deadline);
        return;
    }
    if (!in.screen_note().message) message_answered_ = false;
    if (has_blocks_ && script_done() && in.awaiting_input()) take_screen_steps(in);
    if (ready(in, in.awaiting_input(), deadline)) {
        run_step(in);
        return;
    }
    if (script_done() && in.awaiting_input() && answer_message(in)) return;
    if (deadline <= now_) return;
    if (script_done() && in.awaiting_input())
        return has_blocks_ ? wait_for_screen_steps(in, deadline) : wait_without_input(in, deadline);
    now_ = deadline;
}

// The script has ended and the program waits for input that can never come.
void HeadlessBackend::wait_without_input(MachineInput& in, uint64_t deadline) {
    const uint64_t span = deadline - now_;
    if (idle_limit_ != 0 && idle_ + span >= idle_limit_) {
        const ScreenNote& note = in.screen_note();
        const std::string on = note.screen < 0 && !note.message ? "" : " on \"" + note.heading() + "\"";
        std::fprintf(stderr, "kt: the script has ended and the program waited %llu s for input%s; giving up (exit code 3)\n",
                     static_cast<unsigned long long>(idle_limit_ / PIT_HZ), on.c_str());
        in.end_program(EXIT_SCRIPT_RAN_OUT);
        return;
    }
    idle_ += span;
    host_sleep_ns(span * 1000000000ull / PIT_HZ);
    now_ = deadline;
}

namespace {
// KT_IDLE_LIMIT: whole seconds.
uint64_t idle_limit_from_environment() {
    const char* value = setting("KT_IDLE_LIMIT");
    if (!value || !*value) return DEFAULT_IDLE_SECONDS;
    uint64_t seconds = 0;
    const char* end = value + std::strlen(value);
    auto [stop, ec] = std::from_chars(value, end, seconds);
    if (ec != std::errc() || stop != end || seconds > MAX_IDLE_SECONDS)
        throw std::runtime_error(std::string("KT_IDLE_LIMIT: \"") + value + "\" is not a number of seconds (0 to " +
                                 std::to_string(MAX_IDLE_SECONDS) + ")");
    return seconds;
}
}  // namespace

std::unique_ptr<Backend> make_headless_backend(const DosProgramAbout& program) {
    const char* inline_script = setting("KT_SCRIPT");
    const char* file = setting("KT_SCRIPT_FILE");
    bool has_inline = inline_script && *inline_script, has_file = file && *file;
    if (has_inline && has_file) throw std::runtime_error("set only one of KT_SCRIPT and KT_SCRIPT_FILE");
    std::string text, source = setting_name("KT_SCRIPT");
    if (has_inline) text = inline_script;
    if (has_file) {
        // Only a regular file: a folder, a FIFO or a device would never end.
        if (host_not_a_file(file))
            throw std::runtime_error(setting_name("KT_SCRIPT_FILE") + ": \"" + file + "\" is not a file");
        // A C stream: file streams need a newer C runtime on Windows.
        std::FILE* in = std::fopen(file, "rb");
        if (!in) throw std::runtime_error(setting_name("KT_SCRIPT_FILE") + ": cannot read " + file);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) text.append(buf, n);
        std::fclose(in);
        source = file;
    }
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_script(text, program.screens, steps, error, program.typed_text))
        throw std::runtime_error(source + " " + error);
    return std::make_unique<HeadlessBackend>(std::move(steps), idle_limit_from_environment() * PIT_HZ,
                                             program.typed_text);
}

}  // namespace kt
