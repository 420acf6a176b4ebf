// The directory screen's name editor and its key list: one key per event
// turn, the caret blinking with the timer.
#include <cstring>

#include "flow/screens.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/input.h"
#include "platform/ascii_case.h"
#include "spine/state.h"

int16_t cursor_pos;
// Nonzero shows the caret. A key sets it to 1, which neither blink phase (0 or 8) equals, so the
// next idle turn redraws the field.
int16_t cursor_shown;
// While this is 0, the first character typed replaces the whole name; it also picks the name's
// colour.
int16_t name_edited;
int16_t overwrite_mode;

// Esc deletes the whole name, as the screen's help text says; Quit quits.
const KeyBinding directory_screen_keys[] = {
    {0x01, clear_dir_name, 0},
    {0x1C, set_result, RESULT_FORWARD},
    {0, nullptr, 0},
};

namespace {

constexpr int NAME_MAX = 50;      // room for the name after "X:\"
constexpr int TYPING_LIMIT = 40;  // no character is typed at this position or beyond

char* name() { return dest_dir + 3; }

bool allowed_char(uint8_t ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return ch != 0 && std::strchr(DIR_NAME_SIGNS, ch) != nullptr;
}

char taken_chars[128];

void remove_at(int16_t pos) {
    char* n = name();
    if (n[pos] == '\0') return;
    // The last + 1 carries the terminator along: in "ABC" at 1, two bytes move and "AC" is left.
    std::memmove(n + pos, n + pos + 1, std::strlen(n + pos + 1) + 1);
}

// Insert only switches the mode; any other scan code, even one without a case, marks the name
// edited, so later typing no longer replaces it.
void edit_extended(uint8_t scan) {
    int16_t length = static_cast<int16_t>(std::strlen(name()));
    switch (scan) {
    case 0x52:
        overwrite_mode = !overwrite_mode;
        return;
    case 0x47:
        cursor_pos = 0;
        break;
    case 0x4B:
        if (cursor_pos != 0) --cursor_pos;
        break;
    case 0x4D:
        if (name()[cursor_pos] != '\0') ++cursor_pos;
        break;
    case 0x4F:
        cursor_pos = length;
        break;
    case 0x53:
        remove_at(cursor_pos);
        break;
    default:
        break;
    }
    name_edited = 1;
}

void type_char(uint8_t ch) {
    char* n = name();
    // A dot or backslash cannot open the name or replace the proposed one, and cannot stand beside
    // its twin on either side.
    if (ch == '.' || ch == '\\') {
        if (cursor_pos == 0 || !name_edited) return;
        if (n[cursor_pos - 1] == ch || n[cursor_pos] == ch) return;
    }
    if (!name_edited) {
        n[0] = '\0';
        cursor_pos = 0;
        name_edited = 1;
    }
    if (cursor_pos >= TYPING_LIMIT) return;
    // At the end the character will cover the terminator, so a new one goes in first, in either
    // mode.
    if (n[cursor_pos] == '\0') {
        n[cursor_pos + 1] = '\0';
    } else if (!overwrite_mode) {
        // Shifts from the far end so that nothing is overwritten before it has moved; a full
        // 50-character name loses its last character.
        for (int i = NAME_MAX - 1; i > cursor_pos; --i) n[i] = n[i - 1];
        n[NAME_MAX] = '\0';
    }
    n[cursor_pos] = ascii_upper(static_cast<char>(ch));
    ++cursor_pos;
}

void edit_char(uint8_t ch) {
    if (ch == 0x08) {
        if (cursor_pos == 0) return;
        --cursor_pos;
        remove_at(cursor_pos);
        name_edited = 1;
    } else if (ch == 0x7F) {
        remove_at(cursor_pos);
        name_edited = 1;
    } else if (allowed_char(ch)) {
        type_char(ch);
    }
}

}  // namespace

void draw_dir_field() {
    sunken_box(16, 300, 608, 16, 0);
    // Centres the path at 8 pixels a character: "C:\GAME" has 7, so x0 is 292 and the name starts
    // at 316, after the drive part.
    int16_t x0 = static_cast<int16_t>(320 - 4 * static_cast<int16_t>(std::strlen(dest_dir)));
    draw_text(dest_dir, x0, 304, 3, 6, 255);
    draw_text(name(), static_cast<int16_t>(x0 + 24), 304, 0xFFFF, name_edited ? 15 : 7, 255);
    if (cursor_shown != 0) {
        draw_inverse_char(' ', static_cast<int16_t>(x0 + 24 + 8 * cursor_pos), 304, text_colour, 255);
    }
}

const char* dir_name_chars() {
    if (taken_chars[0] == '\0') {
        size_t n = 0;
        for (int ch = 1; ch < 256 && n + 1 < sizeof taken_chars; ++ch)
            if (allowed_char(static_cast<uint8_t>(ch))) taken_chars[n++] = static_cast<char>(ch);
    }
    return taken_chars;
}

// Esc: the whole name goes; the editor's turn then redraws the field.
void clear_dir_name(int16_t) {
    name()[0] = '\0';
    cursor_pos = 0;
    name_edited = 1;
}

void dir_editor() {
    uint8_t ch = static_cast<uint8_t>(last_key_char);
    uint8_t scan = static_cast<uint8_t>(last_key_scan);
    if (ch == 0 && scan == 0) {
        // Bit 3 of the tick count flips every 8 ticks; an unchanged phase needs no redraw.
        int16_t blink = static_cast<int16_t>(tick_count & 8);
        if (cursor_shown == blink) return;
        cursor_shown = blink;
    } else {
        if (ch == 0 || ch == 0xE0)
            edit_extended(scan);
        else
            edit_char(ch);
        cursor_shown = 1;
    }
    draw_dir_field();
    flip_page();
    // Marks the key as used; otherwise the next turn would apply it again.
    last_key_char = 0;
    last_key_scan = 0;
}
