// The screen layer's painter: banner, main frame, help panel, each screen's
// own figures and its help text, and the same account on the console.
#include <cstdio>
#include <cstring>

#include "extract/extract.h"
#include "flow/console.h"
#include "flow/screens.h"
#include "flow/survey.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text_layout.h"
#include "spine/screen_note.h"
#include "spine/state.h"
#include "spine/text.h"

namespace {

// Set by screen_changed and cleared by the next paint_screen, so that plain repaints do not repeat
// the console account.
bool report_pending = false;

// Indexed by current_screen, so the order has to match the SCREEN_ constants.
const char* const screen_names[SCREEN_COUNT] = {
    "drive selection",
    "directory",
    "install size",
    "installation",
    "finished",
};

// Like the other screen painters, draws its own figures and leaves the help text in panel_text for
// paint_screen to lay out.
void paint_drive_screen() {
    for (int16_t i = static_cast<int16_t>(language_button_count - 1); i >= 0; --i) {
        // The button's frame, drawn with the widgets, lies over the flag's edge.
        const Image* flag = current_build->flags[language_buttons[i].arg];
        if (flag) blit_image(flag, language_buttons[i].x, language_buttons[i].y);
    }
    format_text(panel_text, sizeof panel_text, messages[MSG_HELP_DRIVES]);
}

void paint_directory_screen() {
    sunken_box(64, 278, 512, 16, 8);
    draw_drive_line(&drive_list[selected_drive], 80, 282, 60, 15, 255);
    draw_dir_field();
    format_text(panel_text, sizeof panel_text, messages[MSG_HELP_DIRECTORY], dest_dir[0], current_build->default_dir_name);
}

// "Your system" against "Minimum": the chosen drive's free space in red
// when it falls short, though the installation may still be started.
void paint_disk_figures() {
    for (int16_t k = 1; k >= 0; --k) {
        int16_t x = static_cast<int16_t>(208 + 200 * k);
        sunken_box(x, 262, 200, 34, 0);
        raised_box(x, 251, 200, 13, 3);
        // Relies on the heading for the minimum following MSG_YOUR_SYSTEM directly in the message
        // table.
        const char* heading = messages[MSG_YOUR_SYSTEM + k];
        draw_text(heading, static_cast<int16_t>(x + 100 - 4 * static_cast<int16_t>(std::strlen(heading))), 254, 17,
                  15, 255);
        uint32_t value = k == 0 ? free_space : required_space;
        char figure[24];
        // Rounded down for display, while the colour test below compares bytes: with 1048000 free
        // and 1048500 required both figures come out as 1023, yet the free one is drawn in red.
        format_thousands(figure, static_cast<int32_t>(value / 1024));
        std::strcat(figure, "K");
        // Right-aligned to x + 160: six characters at 8 pixels start at x + 112.
        draw_text(figure, static_cast<int16_t>(x + 160 - 8 * static_cast<int16_t>(std::strlen(figure))), 275, 13,
                  value < required_space ? 3 : 15, 255);
    }
    const char* row = messages[MSG_DISK_FREE_SPACE];
    draw_text(row, static_cast<int16_t>(200 - 8 * static_cast<int16_t>(std::strlen(row))), 275, 23, 10, 255);
    const char* path_label = messages[MSG_INSTALL_TO];
    draw_text(path_label, static_cast<int16_t>(192 - 8 * static_cast<int16_t>(std::strlen(path_label))), 306, 22, 10,
              255);
}

void paint_size_screen() {
    draw_size_labels();
    paint_disk_figures();
    format_text(panel_text, sizeof panel_text, messages[MSG_HELP_SIZE]);
}

void paint_installation_screen() {
    // The background has just been painted over the old progress display, so that has to be
    // forgotten before draw_progress runs.
    forget_progress_picture();
    draw_progress();
    format_text(panel_text, sizeof panel_text, messages[MSG_HELP_INSTALLING]);
}

void paint_finished_screen() {
    // "C:\GAME" is passed in two pieces, 'C' and "\GAME", with the colon left out.
    format_text(panel_text, sizeof panel_text, messages[MSG_HELP_FINISHED], dest_dir[0], dest_dir + 2);
}

void report_widget_labels() {
    for (Widget* w = screen_layer.widgets; w; w = w->next) {
        // data is untyped, so it is read as text only for plain widgets that act on release.
        if (w->kind == WIDGET_PLAIN && (w->flags & WF_ON_RELEASE) && w->data) {
            console_write("[");
            console_write(static_cast<const char*>(w->data));
            console_write("] ");
        }
    }
    console_write("\n");
}

// The chosen size's line, or all three with the chosen one marked, and the
// two figures below them.
void report_sizes(bool all) {
    char line[120];
    for (int16_t i = 0; i < 3; ++i) {
        if (!all && i != install_size) continue;
        format_size_label(line, sizeof line, i);
        console_write(i == install_size ? "> " : "  ");
        console_line(line);
    }
    char free_figure[24], required_figure[24];
    format_thousands(free_figure, static_cast<int32_t>(free_space / 1024));
    format_thousands(required_figure, static_cast<int32_t>(required_space / 1024));
    // Cut to fit the line if the translated labels are long.
    std::snprintf(line, sizeof line, "%s: %s %sK, %s %sK", messages[MSG_DISK_FREE_SPACE], messages[MSG_YOUR_SYSTEM], free_figure,
                  messages[MSG_MINIMUM_NEEDED],
                  required_figure);
    console_line(line);
}

void report_screen() {
    // A number outside the table gives "?" instead of an index past its end.
    const char* name = current_screen >= 0 && current_screen < SCREEN_COUNT ? screen_names[current_screen] : "?";
    // The installation works on its own: it only looks at the keys now and
    // then for an abort.
    note_screen(current_screen, name, current_screen != SCREEN_INSTALLING);
    char heading[48];
    std::snprintf(heading, sizeof heading, "== Screen %d: %s ==", current_screen, name);
    console_line(heading);
    console_panel(panel_text);
    char line[120];
    if (current_screen == SCREEN_DRIVES) {
        // Lists every drive, also those scrolled out of the five rows on the screen.
        for (int16_t i = 0; i < drive_count; ++i) {
            format_drive_line(line, &drive_list[i]);
            console_write(i == selected_drive ? "> " : "  ");
            console_line(line);
        }
    } else if (current_screen == SCREEN_DIRECTORY) {
        console_line(dest_dir);
    } else if (current_screen == SCREEN_SIZE) {
        std::snprintf(line, sizeof line, "%s %s", messages[MSG_INSTALL_TO], dest_dir);
        console_line(line);
        report_sizes(true);
    }
    report_widget_labels();
}

}  // namespace

// Has to run before current_screen moves on, since that still names the screen just answered; the
// screens without a case print nothing.
void report_answer() {
    if (current_screen == SCREEN_DIRECTORY) {
        console_write("> ");
        console_line(dest_dir);
    } else if (current_screen == SCREEN_SIZE) {
        report_sizes(false);
    }
}

// Only raises the flag, so it goes before the refresh; several calls before one paint give one
// account.
void screen_changed() { report_pending = true; }

void paint_screen(Layer*) {
    // Painted from back to front, as each step covers part of the one before.
    tile_background();
    blit_image(banner_image, static_cast<int16_t>(320 - image_width(banner_image) / 2), 4);
    raised_box(8, 72, 624, 274, 9);
    // The frame reaches 8 pixels beyond the text window on each side, hence 16 more in width and
    // height.
    sunken_box(static_cast<int16_t>(message_window.x - 8), static_cast<int16_t>(message_window.y - 8),
               static_cast<int16_t>(message_window.width + 16), static_cast<int16_t>(message_window.height + 16),
               text_bg);
    switch (current_screen) {
    case SCREEN_DRIVES:
        paint_drive_screen();
        break;
    case SCREEN_DIRECTORY:
        paint_directory_screen();
        break;
    case SCREEN_SIZE:
        paint_size_screen();
        break;
    case SCREEN_INSTALLING:
        paint_installation_screen();
        break;
    case SCREEN_FINISHED:
        paint_finished_screen();
        break;
    default:
        // Without this the previous text would be laid out again.
        panel_text[0] = '\0';
        break;
    }
    // Comes after the switch, which fills panel_text; the report below prints the same text.
    layout_text(panel_text, &message_window);
    if (report_pending) {
        report_pending = false;
        report_screen();
    }
}

// Leaves panel_text alone, since it already holds the message; paint_screen in its place would
// write help text over it.
void paint_dialog(Layer*) {
    raised_box(128, 85, 384, 180, 9);
    sunken_box(136, 93, 368, 148, 8);
    layout_text(panel_text, &dialog_window);
}
