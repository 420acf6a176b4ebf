// The five screens: their widgets, key lists, entry actions and painters.
#pragma once

#include <cstdint>

#include "gfx/input.h"
#include "gfx/widgets.h"

inline constexpr int LANGUAGE_BUTTONS = 4;

extern Widget language_buttons[LANGUAGE_BUTTONS];
extern int16_t language_button_count;
extern Widget drive_list_widget;
extern ListInfo drive_list_info;
extern Widget size_boxes[3];
extern Widget path_field;
extern Widget drives_button;
extern Widget continue_button;
extern Widget quit_button;
extern Widget bottom_button;
extern Widget dialog_button;
extern Layer screen_layer;

extern const KeyBinding global_keys[];
extern const KeyBinding drive_screen_keys[];
extern const KeyBinding drive_screen_keys_fixed[];  // builds without a language choice
extern const KeyBinding directory_screen_keys[];    // dir_editor.cpp, with the editor
extern const KeyBinding size_screen_keys[];

// Build geometry into the widget records, and the drive count into the list.
void layout_widgets();
// Leaves the Drives button out of the install-size screen.
void drop_drives_button();

void enter_screen(int16_t screen);
void paint_screen(Layer* layer);
void paint_dialog(Layer* layer);
// Shows panel_text in a modal box over the current screen with one button
// labelled `label`; returns the screen_result that closed it.
int16_t message_dialog(const char* label);
// Redraws the installation screen's progress display on draw_page.
void draw_progress();
// What the screen shows has changed: the next paint also reports it on the
// console.
void screen_changed();
// The screen was answered to go on: the console tells what was chosen there
// (the directory as it stands, the install size).
void report_answer();

struct DriveInfo;
// One drive's line of the list: letter, total MiB, free KiB (one more than
// the install-size screen shows).
void format_drive_line(char* out, const DriveInfo* drive);
void draw_drive_line(ListItem item, int16_t x, int16_t y, int16_t max_chars, uint8_t colour,
                     uint8_t background);

void move_drive(int16_t delta);
void pick_drive(int16_t index);
void select_size(int16_t i);
void choose_size(int16_t i);
void move_size(int16_t delta);
void draw_size_labels();
// "Minimum - 3,072K": install size i as its box's label reads.
void format_size_label(char* label, unsigned size, int16_t i);
void draw_bar(int16_t y, uint32_t done, uint32_t total);
// The progress display draws only what changed on each page since it last
// drew there; after anything else has drawn over it, it must forget that.
void forget_progress_picture();
// The directory screen's name editor; the name is dest_dir after "X:\".
// cursor_pos is the caret's place in the name (set on entering the screen);
// cursor_shown 0 hidden, 8 shown by the blink, 1 shown after a key. Once a
// key has moved the caret or changed the name, name_edited is set and typing
// no longer replaces the name; overwrite_mode is Insert's switch. Both last
// for the whole run.
extern int16_t cursor_pos, cursor_shown, name_edited, overwrite_mode;
void dir_editor();
// The signs a directory name may hold besides letters and digits; the
// editor ignores every other character typed.
#define DIR_NAME_SIGNS "\\._^$~!#%&-{}@`'()"
// Every character the directory editor takes, in code order.
const char* dir_name_chars();
void clear_dir_name(int16_t);
void draw_dir_field();
void play_opening();
