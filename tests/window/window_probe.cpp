// A small DOS program for the window test: it shows a known picture and
// prints every key word, mouse change and break key it receives, so the
// test can check what reached the machine. Esc ends it with code 0.
#include <cstdio>

#include "platform/pc.h"

namespace {

volatile int breaks = 0;  // set by the handlers, read by the loop
volatile int ctrl_cs = 0;

void on_break(IntFrame&) { breaks = breaks + 1; }
void on_ctrl_c(IntFrame&) { ctrl_cs = ctrl_cs + 1; }

// Colour 1 pure blue everywhere, colour 2 pure red in the top-left quarter.
void draw_picture() {
    Regs r;
    r.ax = 0x0010;
    int86(0x10, r);
    uint8_t palette[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    r.ax = 0x1002;
    int86x(0x10, r, palette);
    uint8_t dac[9] = {0, 0, 0, 0, 0, 63, 63, 0, 0};
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 3;
    int86x(0x10, r, dac);
    outpw(0x3CE, 0x0205);  // write mode 2
    for (int y = 0; y < 350; ++y)
        for (int b = 0; b < 80; ++b) {
            const uint16_t offset = static_cast<uint16_t>(y * 80 + b);
            peekb(0xA000, offset);
            pokeb(0xA000, offset, (y < 175 && b < 40) ? 2 : 1);
        }
    outpw(0x3CE, 0x0005);
}

const char* probe_title() { return "the window's test probe"; }

}  // namespace

extern const DosProgramAbout dos_program_about = {probe_title, nullptr, nullptr, false, nullptr, 0, nullptr, nullptr};

int dos_main(int, char**) {
    draw_picture();
    dos_setvect(0x1B, on_break);
    dos_setvect(0x23, on_ctrl_c);
    Regs r;
    r.ax = 0;
    int86(0x33, r);
    std::printf("mouse %s\n", r.ax ? "present" : "absent");
    std::fflush(stdout);
    uint16_t buttons = 0;
    int seen_breaks = 0, seen_ctrl_cs = 0;
    for (;;) {
        r = Regs{};
        r.ax = 0x0003;
        int86(0x33, r);
        if (r.bx != buttons) {
            buttons = r.bx;
            std::printf("buttons %u at %u,%u\n", buttons, r.cx, r.dx);
        }
        if (breaks != seen_breaks) std::printf("ctrl-break %d\n", breaks);
        if (ctrl_cs != seen_ctrl_cs) std::printf("ctrl-c %d\n", ctrl_cs);
        seen_breaks = breaks;
        seen_ctrl_cs = ctrl_cs;
        r = Regs{};
        r.ax = 0x1100;
        int86(0x16, r);
        if (!(r.flags & FLAG_ZERO)) {
            r.ax = 0x1000;
            int86(0x16, r);
            std::printf("key %04X\n", r.ax);
            if (reg_hi(r.ax) == 0x01) {
                std::fflush(stdout);
                r.ax = 0x0003;
                int86(0x10, r);
                return 0;
            }
        }
        std::fflush(stdout);
    }
}
