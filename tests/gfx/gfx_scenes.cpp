// gfx_scenes DIR: draws the toolkit scenes shown in docs/gfx.md with the
// real toolkit on the test machine and writes each shown page as a PNG.
#include <cstdio>
#include <iostream>
#include <string>

#include "fake_machine.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/input.h"
#include "gfx/text_layout.h"
#include "gfx/widgets.h"
#include "gfx_fixture.h"

namespace {

using gfx_test::machine;

void open_scene(bool mouse = false) { gfx_test::open_display(mouse); }

bool shoot(const std::string& dir, const char* name) {
    std::string error;
    if (!kt::write_screenshot_png(machine().vga, dir + "/" + name, error)) {
        std::cerr << "gfx_scenes: " << error << "\n";
        return false;
    }
    return true;
}

// Read by paint_backdrop, whose only argument is the layer; the button scene alone turns it on.
bool with_panel = false;

void paint_backdrop(Layer*) {
    tile_background();
    blit_image(banner_image, 256, 8);
    if (with_panel) state_box(128, 96, 384, 112, 8, 0);
}

void no_action(int16_t) {}

constexpr uint16_t BUTTON = WF_ON_RELEASE | WF_TRACK | WF_BOTH_PAGES | WF_REDRAW | WF_LABEL | WF_BOX;

// Defined before the Continue button because that one links to it; the layer holds only the first
// widget of the chain.
Widget cancel_button = {nullptr, 352, 160, 128, 24, BUTTON, WIDGET_PLAIN, "Cancel", no_action, 0, 9, 8};
Widget ok_button = {&cancel_button, 160, 160, 128, 24, BUTTON, WIDGET_PLAIN, "Continue", no_action, 1, 9, 8};
Layer screen = {nullptr, paint_backdrop, &ok_button, 0, 0, 640, 350};

// The "Continue" button up, then held down by a press of the pointer on it.
bool button_scene(const std::string& dir) {
    open_scene(true);
    layers = &screen;
    // The scenes share one layer and each puts its own widgets in it.
    screen.widgets = &ok_button;
    with_panel = true;
    refresh_screen();
    // Below both buttons, which end at row 183, so Continue is drawn up.
    gfx_test::move_mouse(420, 240);
    if (!shoot(dir, "gfx_button_up.png")) return false;
    // Inside Continue, which covers columns 160 to 287 and rows 160 to 183. The event turn then
    // acts on the sampled press and draws the button down.
    gfx_test::move_mouse(214, 172, 1);
    event_turn();
    // The result is kept rather than returned, so that the release is still handled and the panel
    // switched off when the shot fails.
    bool ok = shoot(dir, "gfx_button_down.png");
    // Lets go away from both buttons, leaving no press held for the next scene.
    gfx_test::move_mouse(600, 340, 0);
    event_turn();
    with_panel = false;
    return ok;
}

const char* const drive_names[] = {
    "C:  2,147,483,647 bytes free",
    "D:  CD-ROM",
    "E:  812,003,328 bytes free",
    "F:  40,960,000 bytes free",
    "G:  1,000 bytes free",
    "H:  0 bytes free",
    "I:  77,824,000 bytes free",
    "J:  3,221,225,472 bytes free",
};

// An item handle points to a slot of drive_names, not to the text, so adding one gives the next
// drive and draw_drive reads the string through it.
ListItem next_drive(ListItem item) { return static_cast<const char* const*>(item) + 1; }

void draw_drive(ListItem item, int16_t x, int16_t y, int16_t max_chars, uint8_t colour, uint8_t background) {
    draw_text(*static_cast<const char* const*>(item), x, y, static_cast<uint16_t>(max_chars), colour, background);
}

// Sets item 1, the D: drive, apart from the others by its colour.
uint8_t drive_colour(int16_t index) { return index == 1 ? 11 : 15; }

// With top at 1 the first line shown is D:. The widget's 72 rows hold five lines of 12 pixels, so
// eight drives also bring up the scroll bar.
ListInfo drives = {next_drive, draw_drive, drive_colour, drive_names, 1, 8, 12, 11, 9, 9};
Widget drive_list = {nullptr, 128, 120, 384, 72, WF_DOWN | WF_BOTH_PAGES | WF_REDRAW | WF_BOX, WIDGET_LIST,
                     &drives, no_action, 0, 9, 9};

bool list_scene(const std::string& dir) {
    open_scene();
    layers = &screen;
    screen.widgets = &drive_list;
    refresh_screen();
    return shoot(dir, "gfx_list.png");
}

bool text_scene(const std::string& dir) {
    open_scene();
    layers = &screen;
    screen.widgets = nullptr;
    redraw_all();
    // The panel and text are drawn straight onto the draw page after the redraw, which would
    // otherwise paint over them; flip_page then brings them into view for the shot.
    state_box(16, 80, 608, 128, 8, 0);
    set_message_panel(24, 88, 592, 112);
    // The literal is split after \x9A because a hex escape takes every hex digit that follows, and
    // the b and e of "ber" are such digits.
    layout_text(
        "Choose the drive on which the game is to be installed./n/nThe list shows every drive on which a file "
        "can be created, with its free space. A long path such as "
        "C:\\GAMES\\KESTRANE\\SAVES\\SLOT1\\BACKUP\\OLD moves to the next line as a whole; "
        "a word longer than the panel, like "
        "Supercalifragilisticexpialidociouslyinterminablewordthatneverendsandkeepsongoingforeverandever, "
        "is broken with a hyphen. Caf\x82, na\x8B"
        "ve and \x9A"
        "ber keep their letters together.",
        &message_window);
    flip_page();
    return shoot(dir, "gfx_text.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gfx_scenes DIR\n";
        return 2;
    }
    std::string dir = argv[1];
    // Stops at the first scene that fails, so later pictures are not written.
    bool ok = button_scene(dir) && list_scene(dir) && text_scene(dir);
    return ok ? 0 : 1;
}
