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

void draw_bar(int16_t y, uint32_t done, uint32_t total) {
    while (total > 0x6C0000u) {
        done >>= 1;
        total >>= 1;
    }
    if (total == 0) total = 1;
    sunken_box(16, y, 608, 16, 0);
    uint32_t length = done > total ? 602 : done * 602 / total;
    if (length > 0) fill_rect(19, static_cast<int16_t>(y + 2), static_cast<int16_t>(length), 12, 3);
}

void draw_progress() {
    draw_bar(278, progress_file_done, progress_file_size);
    output_path[sizeof output_path - 1] = '\0';
    for (char* c = output_path; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
    int16_t x = static_cast<int16_t>(320 - 4 * static_cast<int16_t>(std::strlen(output_path)));
    if (x <= 16) x = 16;
    draw_text(output_path, x, 282, 76, 15, 255);
    draw_bar(302, progress_read / 1024 + 1, progress_total / 1024 + 1);
    report_file();
}
