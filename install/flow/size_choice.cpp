// The install-size screen: the three boxes and the labels beside them.
#include <cstring>

#include "flow/flow.h"
#include "flow/screens.h"
#include "flow/survey.h"
#include "gfx/font.h"
#include "lang/lang.h"

void select_size(int16_t i) {
    install_size = i;
    for (Widget& box : size_boxes) box.flags &= static_cast<uint16_t>(~(WF_DOWN | WF_LABEL));
    size_boxes[i].flags |= WF_DOWN | WF_LABEL;
    required_space = size_bytes[i];
}

void choose_size(int16_t i) {
    select_size(i);
    refresh_screen();
}

void move_size(int16_t delta) {
    int16_t i = static_cast<int16_t>(install_size + delta);
    choose_size(i < 0 ? 0 : i > 2 ? 2
                                  : i);
}

void draw_size_labels() {
    sunken_box(size_band_rect[0], size_band_rect[1], size_band_rect[2], size_band_rect[3], 8);
    for (int i = 0; i < 3; ++i) {
        char label[64], number[16];
        format_thousands(number, static_cast<int32_t>(size_bytes[i] / 1024));
        format_text(label, sizeof label, "%s%s%s", messages[10 + i], number, messages[13]);
        draw_text(label, size_label_x[i], 233, 40, 15, 255);
    }
}
