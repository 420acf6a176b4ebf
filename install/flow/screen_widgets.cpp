// The screens' widget records, chains and key lists.
#include "flow/language.h"
#include "flow/screens.h"
#include "flow/survey.h"
#include "spine/state.h"

namespace {

constexpr uint16_t BUTTON_FLAGS = WF_ON_RELEASE | WF_TRACK | WF_BOTH_PAGES | WF_REDRAW | WF_LABEL | WF_BOX;

// Steps one DriveInfo on without looking for an end; the count in drive_list_info has to keep the
// list within drive_list.
ListItem next_drive(ListItem item) { return static_cast<const DriveInfo*>(item) + 1; }

// Compares with selected_drive at each call, so a new choice needs only a redraw.
uint8_t drive_colour(int16_t index) { return index == selected_drive ? 15 : 7; }

}  // namespace

// A record's first field links to the next widget, and enter_screen points screen_layer at the
// head of a chain. The drive, directory and size screens all end here.
Widget quit_button = {nullptr, 64, 322, 128, 16, BUTTON_FLAGS, WIDGET_PLAIN, nullptr, set_result, RESULT_QUIT, 0, 3};
// The size screen relabels it Install and the drive screen Continue; the directory screen sets no
// label and keeps the one it finds. The result is the same for each.
Widget continue_button = {&quit_button, 448, 322, 128, 16, BUTTON_FLAGS, WIDGET_PLAIN, nullptr, set_result, RESULT_FORWARD, 0, 3};
Widget drives_button = {&continue_button, 256, 322, 128, 16, BUTTON_FLAGS, WIDGET_PLAIN, nullptr, set_result, RESULT_BACK_TO_DRIVES, 0, 3};
// A chain of its own, used by the installation screen as Abort and by the finished screen as OK.
Widget bottom_button = {nullptr, 256, 322, 128, 16, BUTTON_FLAGS, WIDGET_PLAIN, nullptr, set_result, RESULT_FORWARD, 0, 3};
Widget dialog_button = {nullptr, 256, 245, 128, 16, BUTTON_FLAGS, WIDGET_PLAIN, nullptr, set_result, RESULT_QUIT, 0, 3};

// Points straight at dest_dir, so it shows the path as it stands when drawn.
Widget path_field = {&drives_button, 208, 301, 416, 16, WF_SUNKEN | WF_BOTH_PAGES | WF_REDRAW | WF_LABEL | WF_BOX,
                     WIDGET_PLAIN, dest_dir, nullptr, 0, 8, 8};

// All three carry the same mark as label; select_size sets WF_LABEL on the chosen box alone. The x
// values here are replaced by layout_widgets.
Widget size_boxes[3] = {
    {&size_boxes[1], 64, 230, 16, 13, WF_BOX, WIDGET_PLAIN, "\xFB", choose_size, 0, 0, 3},
    {&size_boxes[2], 240, 230, 16, 13, WF_BOX, WIDGET_PLAIN, "\xFB", choose_size, 1, 0, 3},
    {&path_field, 416, 230, 16, 13, WF_BOX, WIDGET_PLAIN, "\xFB", choose_size, 2, 0, 3},
};

ListInfo drive_list_info = {next_drive, draw_drive_line, drive_colour, drive_list, 0, 0, 12, 15, 8, 8};

Widget drive_list_widget = {&continue_button, 64, 240, 512, 72, WF_DOWN | WF_BOTH_PAGES | WF_REDRAW | WF_BOX,
                            WIDGET_LIST, &drive_list_info, pick_drive, 0, 0, 0};

// The last button links to the drive list, so a screen without language buttons can start its
// chain there.
Widget language_buttons[LANGUAGE_BUTTONS] = {
    {&language_buttons[1], 72, 200, 64, 32, WF_FRAME, WIDGET_PLAIN, nullptr, select_language, LANG_ENGLISH, 0, 0},
    {&language_buttons[2], 216, 200, 64, 32, WF_FRAME, WIDGET_PLAIN, nullptr, select_language, LANG_FRENCH, 0, 0},
    {&language_buttons[3], 360, 200, 64, 32, WF_FRAME, WIDGET_PLAIN, nullptr, select_language, LANG_SPANISH, 0, 0},
    {&drive_list_widget, 504, 200, 64, 32, WF_FRAME, WIDGET_PLAIN, nullptr, select_language, LANG_ITALIAN, 0, 0},
};
int16_t language_button_count;

// It has no widgets until enter_screen hangs a chain on it. 640 by 350 is the whole screen of mode
// 0x10.
Layer screen_layer = {nullptr, paint_screen, nullptr, 0, 0, 640, 350};

// The first field is the keyboard scan code: 0x01 is Esc, 0x1C Enter. A zero entry ends the list.
const KeyBinding global_keys[] = {
    {0x01, set_result, RESULT_QUIT},
    {0x1C, set_result, RESULT_FORWARD},
    {0, nullptr, 0},
};

// 0x48 and 0x50 are Up and Down, 0x4B and 0x4D Left and Right.
const KeyBinding drive_screen_keys[] = {
    {0x48, move_drive, -1},
    {0x50, move_drive, 1},
    {0x4B, cycle_language, -1},
    {0x4D, cycle_language, 1},
    {0x01, set_result, RESULT_QUIT},
    {0x1C, set_result, RESULT_FORWARD},
    {0, nullptr, 0},
};

const KeyBinding drive_screen_keys_fixed[] = {
    {0x48, move_drive, -1},
    {0x50, move_drive, 1},
    {0x01, set_result, RESULT_QUIT},
    {0x1C, set_result, RESULT_FORWARD},
    {0, nullptr, 0},
};

// The size is chosen with keys as well as with the mouse: the arrows move
// the choice, the digits pick a box.
const KeyBinding size_screen_keys[] = {
    {0x4B, move_size, -1},
    {0x48, move_size, -1},
    {0x4D, move_size, 1},
    {0x50, move_size, 1},
    {0x02, choose_size, 0},
    {0x03, choose_size, 1},
    {0x04, choose_size, 2},
    {0x01, set_result, RESULT_QUIT},
    {0x1C, set_result, RESULT_FORWARD},
    {0, nullptr, 0},
};

// Needs current_build chosen and the drives counted first, as it copies both into the records.
void layout_widgets() {
    drive_list_widget.x = current_build->drive_list_rect[0];
    drive_list_widget.y = current_build->drive_list_rect[1];
    drive_list_widget.width = current_build->drive_list_rect[2];
    drive_list_widget.height = current_build->drive_list_rect[3];
    for (int i = 0; i < 3; ++i) size_boxes[i].x = current_build->size_box_x[i];
    drive_list_info.count = drive_count;
}

// The size screen's chain then runs from the path field directly to Continue, passing over the
// Drives button.
void drop_drives_button() { path_field.next = &continue_button; }
