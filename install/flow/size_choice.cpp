// The install-size screen: the three boxes and the labels beside them.
#include <cstring>

#include "flow/screens.h"
#include "flow/survey.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "spine/state.h"
#include "spine/text.h"

// Clears all three boxes before marking one, so exactly one stays marked. i must be 0 to 2, and
// nothing is redrawn here.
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

// Stops at the ends and does not wrap: from size 2 a step of +1 gives 3, which becomes 2 again.
void move_size(int16_t delta) {
    int16_t i = static_cast<int16_t>(install_size + delta);
    choose_size(i < 0 ? 0 : i > 2 ? 2
                                  : i);
}

// The three size messages must follow one another from MSG_SIZE_MINIMUM. 3,145,728 bytes read as
// 3,072.
void format_size_label(char* label, unsigned size, int16_t i) {
    char number[16];
    format_thousands(number, static_cast<int32_t>(size_bytes[i] / 1024));
    format_text(label, size, "%s%s%s", messages[MSG_SIZE_MINIMUM + i], number, messages[MSG_KB]);
}

// The band is painted first and wipes the old labels.
void draw_size_labels() {
    const int16_t* band = current_build->size_band_rect;
    sunken_box(band[0], band[1], band[2], band[3], 8);
    for (int16_t i = 0; i < 3; ++i) {
        char label[64];
        format_size_label(label, sizeof label, i);
        draw_text(label, current_build->size_label_x[i], 233, 40, 15, 255);
    }
}
