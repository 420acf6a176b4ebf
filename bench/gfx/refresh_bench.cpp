// refresh_screen of a whole installer-like screen (tiled background,
// banner, panel text, buttons, a list with a scroll bar) on both pages,
// and one flip_page, on the virtual PC with the headless back end.
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/input.h"
#include "gfx/text_layout.h"
#include "gfx/widgets.h"
#include "platform/headless/headless_backend.h"
#include "platform/machine/machine.h"

namespace {

void no_action(int16_t) {}

const char* const names[] = {"C:  812,003,328 bytes free", "D:  CD-ROM", "E:  40,960,000 bytes free",
                             "F:  1,000 bytes free", "G:  0 bytes free", "H:  77,824,000 bytes free",
                             "I:  3,221,225,472 bytes free"};
ListItem next_name(ListItem item) { return static_cast<const char* const*>(item) + 1; }
void draw_name(ListItem item, int16_t x, int16_t y, int16_t max_chars, uint8_t colour, uint8_t background) {
    draw_text(*static_cast<const char* const*>(item), x, y, static_cast<uint16_t>(max_chars), colour, background);
}

ListInfo drive_info = {next_name, draw_name, nullptr, names, 0, 7, 12, 11, 9, 9};
constexpr uint16_t BUTTON = WF_ON_RELEASE | WF_TRACK | WF_BOTH_PAGES | WF_REDRAW | WF_LABEL | WF_BOX;
Widget quit = {nullptr, 400, 312, 128, 24, BUTTON, WIDGET_PLAIN, "Quit", no_action, 0, 9, 8};
Widget next = {&quit, 112, 312, 128, 24, BUTTON, WIDGET_PLAIN, "Continue", no_action, 1, 9, 8};
Widget drives = {&next, 128, 232, 384, 72, WF_DOWN | WF_BOTH_PAGES | WF_REDRAW | WF_BOX, WIDGET_LIST, &drive_info,
                 no_action, 0, 9, 9};
Widget panel = {&drives, 16, 80, 608, 144, WF_BOX, WIDGET_PLAIN, nullptr, nullptr, 0, 8, 8};

void paint(Layer*) {
    tile_background();
    blit_image(banner_image, 256, 8);
    set_message_panel(24, 88, 592, 128);
    layout_text(
        "Choose the drive on which the game is to be installed./n/nThe list shows every drive on which a "
        "file can be created, with its free space; the drive you pick is marked. Press Enter to go on or "
        "Esc to leave the installation.",
        &message_window);
}

Layer screen = {nullptr, paint, &panel, 0, 0, 640, 350};

void open_machine() {
    static bool opened = false;
    if (opened) return;
    opened = true;
    kt::install_machine(std::make_unique<kt::Machine>(kt::MachineConfig{}, std::make_unique<kt::HeadlessBackend>()));
    set_toolkit_colours();
    graphics_open();
    layers = &screen;
}

void refresh_full_screen(benchmark::State& state) {
    open_machine();
    for (auto _ : state) refresh_screen();
}
BENCHMARK(refresh_full_screen)->Unit(benchmark::kMicrosecond);

void one_flip(benchmark::State& state) {
    open_machine();
    for (auto _ : state) flip_page();
}
BENCHMARK(one_flip)->Unit(benchmark::kMicrosecond);

// The two parts of a refresh that touch every byte of a page: the tiled
// background (four plane writes per byte) and a solid fill (a latch load and
// one write per byte).
void tile_one_page(benchmark::State& state) {
    open_machine();
    for (auto _ : state) tile_background();
}
BENCHMARK(tile_one_page)->Unit(benchmark::kMicrosecond);

void fill_one_page(benchmark::State& state) {
    open_machine();
    for (auto _ : state) fill_rect(0, 0, 640, 350, 8);
}
BENCHMARK(fill_one_page)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
