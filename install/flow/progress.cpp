// The installation screen's two bars and the name of the file being written.
#include <cstring>

#include "extract/extract.h"
#include "flow/console.h"
#include "flow/screens.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "platform/ascii_case.h"
#include "spine/state.h"

namespace {

char reported_path[sizeof output_path];

void report_file() {
    if (output_path[0] == '\0' || std::strcmp(reported_path, output_path) == 0) return;
    std::memcpy(reported_path, output_path, sizeof reported_path);
    console_write("installing ");
    console_line(output_path);
}

}  // namespace

namespace {

constexpr int16_t FILE_BAR_Y = 278;
constexpr int16_t READ_BAR_Y = 302;
constexpr int16_t NAME_Y = 282;
constexpr int16_t BAR_FILL_X = 19;  // the box's inside: 602 columns, 12 rows
constexpr int16_t BAR_FILL_END = BAR_FILL_X + 602;
constexpr uint16_t NOT_DRAWN = 0xFFFF;
constexpr size_t NAME_INSIDE_MAX = 75;  // longer names reach the box's frame and past it
constexpr size_t NAME_SHOWN_MAX = 76;
constexpr uint8_t BAR_DONE = 3, BAR_TO_DO = 0;  // the inside's colours left and right of its edge

// What each of the two pages holds of the progress display, so that a pass
// draws there only what differs: a bar that grew gets its new span, one that
// shrank its freed span, the columns of a name that went are painted as the
// bar stands (but for those the new name's bytes cover), and the name is
// drawn again where any of that touched it. The result is the picture a
// whole redraw gives: the bars' parts and the name's bytes are opaque, the
// same whatever lay there before. A name that reaches the box's frame is
// drawn transparently and brings the whole bar back.
struct ProgressPicture {
    uint16_t file_length = NOT_DRAWN;
    uint16_t read_length = NOT_DRAWN;
    int16_t name_x = 0;
    char name[sizeof output_path] = {};
};
ProgressPicture on_page[2];

ProgressPicture& drawn_here() { return on_page[draw_page == PAGE0_SEGMENT ? 0 : 1]; }

uint16_t bar_length(uint32_t done, uint32_t total) {
    while (total > 0x6C0000u) {
        done >>= 1;
        total >>= 1;
    }
    if (total == 0) total = 1;
    return static_cast<uint16_t>(done > total ? 602 : done * 602 / total);
}

// Paints columns [from, to) of the inside's rows [top, top + rows) as a bar
// of `length` shows them.
void paint_inside(int16_t top, int16_t rows, int16_t from, int16_t to, uint16_t length) {
    int16_t edge = static_cast<int16_t>(BAR_FILL_X + length);
    int16_t mid = to < edge ? to : edge;
    if (mid > from) fill_rect(from, top, static_cast<int16_t>(mid - from), rows, BAR_DONE);
    if (mid < from) mid = from;
    if (to > mid) fill_rect(mid, top, static_cast<int16_t>(to - mid), rows, BAR_TO_DO);
}

void paint_inside(int16_t y, int16_t from, int16_t to, uint16_t length) {
    paint_inside(static_cast<int16_t>(y + 2), 12, from, to, length);
}

void whole_bar(int16_t y, uint16_t length) {
    sunken_box(16, y, 608, 16, 0);
    paint_inside(y, BAR_FILL_X, static_cast<int16_t>(BAR_FILL_X + length), length);
}

// Brings a bar from what the page shows to `length`; returns the columns
// painted anew as [*from, *to) (empty when none were).
void update_bar(int16_t y, uint16_t shown, uint16_t length, int16_t* from, int16_t* to) {
    *from = *to = 0;
    if (shown == NOT_DRAWN) {
        whole_bar(y, length);
        *from = 16;
        *to = 624;
        return;
    }
    if (shown == length) return;
    *from = static_cast<int16_t>(BAR_FILL_X + (shown < length ? shown : length));
    *to = static_cast<int16_t>(BAR_FILL_X + (shown < length ? length : shown));
    paint_inside(y, *from, *to, length);
}

int16_t name_end(int16_t x, const char* name) {
    size_t shown = std::strlen(name) < NAME_SHOWN_MAX ? std::strlen(name) : NAME_SHOWN_MAX;
    return static_cast<int16_t>(x + 8 * static_cast<int16_t>(shown));
}

}  // namespace

void draw_bar(int16_t y, uint32_t done, uint32_t total) { whole_bar(y, bar_length(done, total)); }

void forget_progress_picture() {
    on_page[0] = ProgressPicture{};
    on_page[1] = ProgressPicture{};
}

void draw_progress() {
    ProgressPicture& page = drawn_here();
    output_path[sizeof output_path - 1] = '\0';
    ascii_upper_text(output_path);
    int16_t x = static_cast<int16_t>(320 - 4 * static_cast<int16_t>(std::strlen(output_path)));
    if (x <= 16) x = 16;
    bool new_name = x != page.name_x || std::strcmp(output_path, page.name) != 0;
    if (new_name && (std::strlen(output_path) > NAME_INSIDE_MAX || std::strlen(page.name) > NAME_INSIDE_MAX))
        page.file_length = NOT_DRAWN;
    uint16_t file_length = bar_length(progress_file_done, progress_file_size);
    int16_t from = 0, to = 0;
    bool whole = page.file_length == NOT_DRAWN;
    update_bar(FILE_BAR_Y, page.file_length, file_length, &from, &to);
    int16_t end = name_end(x, output_path);
    // A name whose bytes lie well inside the box is drawn whole bytes at a
    // time, glyphs and the bar's two colours in one pass; one whose bytes
    // reach the frame is drawn over what is there.
    const int16_t first_byte = static_cast<int16_t>(x / 8 * 8);
    const int16_t end_byte = static_cast<int16_t>((end + 7) / 8 * 8);
    const bool opaque = first_byte >= BAR_FILL_X && end_byte <= BAR_FILL_END;
    bool touched = from < end && to > x;
    if (new_name && !whole) {
        // The old name's pixels lie in its own rows and columns; where the
        // new name's bytes cover them, drawing it paints them.
        const int16_t old_x = page.name_x, old_end = name_end(page.name_x, page.name);
        if (opaque) {
            paint_inside(NAME_Y, 8, old_x, old_end < first_byte ? old_end : first_byte, file_length);
            paint_inside(NAME_Y, 8, old_x > end_byte ? old_x : end_byte, old_end, file_length);
        } else {
            paint_inside(NAME_Y, 8, old_x, old_end, file_length);
        }
        touched = true;
    }
    if (touched && opaque)
        draw_text_split(output_path, x, NAME_Y, NAME_SHOWN_MAX, 15, BAR_DONE,
                        static_cast<int16_t>(BAR_FILL_X + file_length), BAR_TO_DO);
    else if (touched)
        draw_text(output_path, x, NAME_Y, NAME_SHOWN_MAX, 15, 255);
    page.file_length = file_length;
    page.name_x = x;
    std::memcpy(page.name, output_path, sizeof page.name);
    uint16_t read_length = bar_length(progress_read / 1024 + 1, progress_total / 1024 + 1);
    update_bar(READ_BAR_Y, page.read_length, read_length, &from, &to);
    page.read_length = read_length;
    report_file();
}
