// What happens on entering each screen, before it is drawn.
#include <cstdio>
#include <cstring>

#include "extract/extract.h"
#include "flow/screens.h"
#include "flow/survey.h"
#include "gfx/text_layout.h"
#include "spine/state.h"

namespace {

IdleHook dir_editor_hook = {nullptr, dir_editor};

void enter_drive_screen() {
    install_keys(offers_language_choice(*current_build) ? drive_screen_keys : drive_screen_keys_fixed);
    screen_layer.widgets = language_button_count > 0 ? &language_buttons[0] : &drive_list_widget;
    continue_button.data = messages[MSG_CONTINUE];
    set_message_panel(24, 88, 592, 96);
}

void enter_directory_screen() {
    std::snprintf(dest_dir, PATH_SIZE, "%c:\\%s", 'A' + drive_list[selected_drive].drive,
                  current_build->default_dir_name);
    free_space = drive_list[selected_drive].free_bytes;
    set_message_panel(24, 88, 592, 176);
    screen_layer.widgets = &continue_button;
    cursor_pos = static_cast<int16_t>(std::strlen(dest_dir + 3));
    // The key that ended the drive screen is not meant for the editor: an
    // arrow key left over from the drive list would count as an edit.
    last_key_char = 0;
    last_key_scan = 0;
    idle_hooks = &dir_editor_hook;
    install_keys(directory_screen_keys);
}

void enter_size_screen() {
    drives_button.data = messages[MSG_DRIVES];
    continue_button.data = messages[MSG_INSTALL];
    set_message_panel(24, 88, 592, 112);
    screen_layer.widgets = &size_boxes[0];
    select_size(0);
    install_keys(size_screen_keys);
}

// A name typed with a backslash at its end ("NEW\SUB\") names no further
// directory; a drive's root keeps its own.
void drop_trailing_backslashes() {
    size_t length = std::strlen(dest_dir);
    while (length > 3 && dest_dir[length - 1] == '\\')
        dest_dir[--length] = '\0';
}

void enter_installation_screen() {
    set_message_panel(24, 88, 592, 174);
    bottom_button.data = messages[MSG_ABORT];
    screen_layer.widgets = &bottom_button;
    drop_trailing_backslashes();
    make_dir_path(dest_dir);
    refresh_screen();
    enter_dir(source_dir);
    run_install(draw_progress);
    output_path[0] = '\0';
    if (screen_result >= 0) screen_result = RESULT_FORWARD;
}

void enter_finished_screen() {
    set_message_panel(24, 88, 592, 222);
    bottom_button.data = messages[MSG_OK];
    screen_layer.widgets = &bottom_button;
}

}  // namespace

void enter_screen(int16_t screen) {
    screen_changed();
    switch (screen) {
    case SCREEN_DRIVES:
        enter_drive_screen();
        break;
    case SCREEN_DIRECTORY:
        enter_directory_screen();
        break;
    case SCREEN_SIZE:
        enter_size_screen();
        break;
    case SCREEN_INSTALLING:
        enter_installation_screen();
        break;
    case SCREEN_FINISHED:
        enter_finished_screen();
        break;
    default:
        break;
    }
}
