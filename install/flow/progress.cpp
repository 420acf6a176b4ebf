// The installation screen's two bars and the name of the file being written.
#include <cstring>

#include "extract/extract.h"
#include "flow/console.h"
#include "flow/flow.h"
#include "flow/screens.h"
#include "gfx/display.h"
#include "gfx/font.h"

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
constexpr int16_t BAR_FILL_X = 19;
constexpr uint16_t NOT_DRAWN = 0xFFFF;

// What each of the two pages holds of the progress display, so that a pass
// draws there only what differs: a bar that grew gets its new span (and the
// name over it again where they meet), an unchanged one nothing. The result
// is the same picture a whole redraw gives: the bars' parts are drawn
// opaque, the name transparent, both the same whatever lay there before.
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

void fill_bar(int16_t y, uint16_t from, uint16_t to) {
    if (to > from) fill_rect(static_cast<int16_t>(BAR_FILL_X + from), static_cast<int16_t>(y + 2), static_cast<int16_t>(to - from), 12, 3);
}

// Brings a bar from what the page shows to `length`; returns the first pixel
// column drawn anew (0x7FFF when none was).
int16_t update_bar(int16_t y, uint16_t shown, uint16_t length) {
    if (shown != NOT_DRAWN && shown == length) return 0x7FFF;
    if (shown == NOT_DRAWN || length < shown) {
        sunken_box(16, y, 608, 16, 0);
        fill_bar(y, 0, length);
        return 16;
    }
    fill_bar(y, shown, length);
    return static_cast<int16_t>(BAR_FILL_X + shown);
}

}  // namespace

void draw_bar(int16_t y, uint32_t done, uint32_t total) {
    update_bar(y, NOT_DRAWN, bar_length(done, total));
}

void forget_progress_picture() {
    on_page[0] = ProgressPicture{};
    on_page[1] = ProgressPicture{};
}

void draw_progress() {
    ProgressPicture& page = drawn_here();
    output_path[sizeof output_path - 1] = '\0';
    for (char* c = output_path; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
    int16_t x = static_cast<int16_t>(320 - 4 * static_cast<int16_t>(std::strlen(output_path)));
    if (x <= 16) x = 16;
    // A new name needs the whole bar under it, to clear the old one.
    bool new_name = x != page.name_x || std::strcmp(output_path, page.name) != 0;
    if (new_name) page.file_length = NOT_DRAWN;
    uint16_t file_length = bar_length(progress_file_done, progress_file_size);
    int16_t drawn_from = update_bar(FILE_BAR_Y, page.file_length, file_length);
    int16_t name_end = static_cast<int16_t>(x + 8 * static_cast<int16_t>(std::strlen(output_path)));
    if (new_name || drawn_from < name_end) draw_text(output_path, x, NAME_Y, 76, 15, 255);
    page.file_length = file_length;
    page.name_x = x;
    std::memcpy(page.name, output_path, sizeof page.name);
    uint16_t read_length = bar_length(progress_read / 1024 + 1, progress_total / 1024 + 1);
    update_bar(READ_BAR_Y, page.read_length, read_length);
    page.read_length = read_length;
    report_file();
}
