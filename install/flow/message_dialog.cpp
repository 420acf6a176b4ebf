// The modal message box: the panel text over the current screen with one
// button, also the fatal exit's way of showing its message.
#include "flow/console.h"
#include "flow/screens.h"
#include "gfx/input.h"
#include "gfx/text_layout.h"
#include "gfx/widgets.h"
#include "spine/state.h"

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
    screen_result = RESULT_PENDING;
    do {
        event_turn();
    } while (screen_result == RESULT_PENDING);
    screen_layer.paint = saved_paint;
    screen_layer.widgets = saved_widgets;
    refresh_screen();
    return screen_result;
}
