/*
 * Replaces the installer's fatal error, event turn and page flip with versions a harness can
 * drive, and runs an install to its end or its first fatal error. A harness resets first and sets
 * its hooks afterwards, since the reset clears them. Turns, flips and progress draws go into
 * shared counters that a hook may read.
 */
#include "standins.h"

#include <cstring>

#include "extract/extract.h"
#include "extract/unpack_state.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "lang/lang.h"
#include "platform/ascii_case.h"
#include "spine/fatal_error.h"
#include "spine/state.h"

StandinCounters standin_counters;
std::function<void()> on_event_turn;
std::function<void()> on_flip_page;

void fatal_error(int16_t code, const char* arg) {
    throw FatalError{code, arg ? arg : "(none)", arg != nullptr};
}

namespace {

// As the installation screen does: the name is shown in upper case, changed
// in place after the file's first bytes are written.
void draw_progress() {
    ++standin_counters.progress_draws;
    ascii_upper_text(output_path);
}

}  // namespace

void event_turn() {
    // Counted before the hook runs, so a hook that waits for the value 1 acts in the first turn.
    ++standin_counters.event_turns;
    if (on_event_turn)
        on_event_turn();
}

void flip_page() {
    ++standin_counters.flips;
    if (on_flip_page)
        on_flip_page();
}

void standins_reset() {
    current_build = &build_parameters;
    language_index = first_language(build_parameters);
    messages = build_parameters.language_tables[language_index];
    screen_result = 0;
    current_screen = SCREEN_INSTALLING;
    std::strcpy(start_dir, "C:\\");
    std::strcpy(source_dir, "D:\\");
    std::strcpy(dest_dir, "C:\\KESTRANE");
    install_size = 0;
    standin_counters = {};
    on_event_turn = nullptr;
    on_flip_page = nullptr;
    extract_reset();
}

// *error is written only when true is returned; exceptions of other types pass through to the
// caller.
bool run_install_caught(FatalError* error) {
    try {
        run_install(draw_progress);
        return false;
    } catch (const FatalError& e) {
        *error = e;
        extract_reset();
        return true;
    }
}
