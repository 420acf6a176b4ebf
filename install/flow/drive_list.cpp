// The drive list's callbacks and the drive screen's Up and Down keys.
#include "flow/screens.h"
#include "flow/survey.h"
#include "gfx/font.h"
#include "spine/state.h"
#include "spine/text.h"

void format_drive_line(char* out, const DriveInfo* drive) {
    char total[16], free[16];
    format_thousands(total, static_cast<int32_t>(drive->total_bytes / 1048576));
    // Free space is whole kilobytes plus one, so a full drive shows 1; the total is in megabytes,
    // rounded down.
    format_thousands(free, static_cast<int32_t>(drive->free_bytes / 1024 + 1));
    format_text(out, 120, messages[MSG_DRIVE_LINE], 'A' + drive->drive, total, free);
}

void draw_drive_line(ListItem item, int16_t x, int16_t y, int16_t max_chars, uint8_t colour,
                     uint8_t background) {
    char line[120];
    format_drive_line(line, static_cast<const DriveInfo*>(item));
    draw_text(line, x, y, static_cast<uint16_t>(max_chars), colour, background);
}

void pick_drive(int16_t index) { selected_drive = index; }

// Needs at least one drive, since with drive_count 0 the upper clamp would leave -1.
void move_drive(int16_t delta) {
    int16_t& top = drive_list_info.top;
    selected_drive = static_cast<int16_t>(selected_drive + delta);
    if (selected_drive < 0) selected_drive = 0;
    if (selected_drive >= drive_count) selected_drive = static_cast<int16_t>(drive_count - 1);
    // The list shows five rows and scrolls by one, enough for steps of one: with top 0, going from
    // 4 to 5 makes top 1.
    if (selected_drive < top) --top;
    if (selected_drive >= top + 5) ++top;
    screen_changed();
    refresh_screen();
}
