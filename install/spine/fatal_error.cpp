#include "spine/fatal_error.h"

#include <cstring>

#include "platform/pc.h"
#include "spine/screen_note.h"
#include "spine/state.h"
#include "spine/text.h"

FatalExitSteps fatal_exit_steps;

namespace {

[[noreturn]] void terminate(uint8_t code) {
    Regs r;
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    for (;;) int86(0x21, r);
}

}  // namespace

void fatal_error(int16_t code, const char* arg) {
    if (messages) {
        copy_text(panel_text, messages[MSG_ERROR_HEADING], sizeof panel_text);
        size_t used = std::strlen(panel_text);
        // Messages without a placeholder ignore the argument; a missing one is
        // passed as an empty name so no placeholder ever reads a null pointer.
        format_text(panel_text + used, static_cast<unsigned>(sizeof panel_text - used), messages[fatal_error_message(code)],
                    arg ? arg : "");
        note_message(panel_text + used);
        if (fatal_exit_steps.show_message) fatal_exit_steps.show_message(messages[MSG_QUIT]);
    }
    if (fatal_exit_steps.change_dir) fatal_exit_steps.change_dir(start_dir);
    if (fatal_exit_steps.close_display) fatal_exit_steps.close_display();
    terminate(10);
}
