// The installer's one error exit and the modal message box it uses.
#include <cstring>

#include "extract/extract.h"
#include "flow/console.h"
#include "flow/flow.h"
#include "flow/screens.h"
#include "flow/text_copy.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/text_layout.h"
#include "gfx/widgets.h"
#include "lang/lang.h"
#include "platform/pc.h"

[[noreturn]] static void terminate(uint8_t code) {
    Regs r;
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    for (;;) int86(0x21, r);
}

void fatal_error(int16_t code, const char* arg) {
    copy_text(panel_text, messages[6], sizeof panel_text);
    size_t used = std::strlen(panel_text);
    // Messages without a placeholder ignore the argument; a missing one is
    // passed as an empty name so no placeholder ever reads a null pointer.
    format_text(panel_text + used, static_cast<unsigned>(sizeof panel_text - used), messages[24 + code],
                arg ? arg : "");
    message_dialog(messages[1]);
    enter_dir(start_dir);
    graphics_close();
    terminate(10);
}

int16_t message_dialog(const char* label) {
    console_line("== Message ==");
    console_panel(panel_text);
    console_write("[");
    console_write(label);
    console_line("]");
    set_message_panel(24, 88, 592, 174);
    // Enter and Esc close every dialog, also one shown before any screen
    // has installed its keys.
    install_keys(global_keys);
    LayerPaint saved_paint = screen_layer.paint;
    Widget* saved_widgets = screen_layer.widgets;
    screen_layer.paint = paint_dialog;
    dialog_button.data = label;
    dialog_button.next = nullptr;
    screen_layer.widgets = &dialog_button;
    refresh_screen();
    screen_result = 0;
    do {
        event_turn();
    } while (screen_result == 0);
    screen_layer.paint = saved_paint;
    screen_layer.widgets = saved_widgets;
    refresh_screen();
    return screen_result;
}
