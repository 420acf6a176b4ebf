// What every window back end shares, on every host: the waiting loop over a
// host's sleep and event queue, and the frame that shows the chip's picture
// in the window, redrawing only the rows that changed.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend_window.h"
#include "platform/backend/letterbox.h"
#include "platform/backend/window_frame.h"
#include "platform/host/host_paths.h"
#include "platform/vga/vga.h"

using namespace kt;

namespace {

class NoMachine final : public MachineInput {
public:
    void push_key(uint16_t) override {}
    void ctrl_c() override {}
    void ctrl_break() override {}
    void mouse_state(int, int, uint16_t) override {}
    bool key_buffer_empty() const override { return true; }
    const Vga& vga() const override { return *vga_; }
    std::string current_dos_directory() const override { return "C:\\"; }
    void end_program(int) override {}

private:
    std::unique_ptr<Vga> vga_ = std::make_unique<Vga>();  // a chip is large for a stack
};

constexpr uint64_t MS = PIT_HZ / 1000;

// A host whose clock moves only while the loop sleeps, and whose events
// arrive when a test says.
class ScriptedHost final : public WindowBackend {
public:
    uint64_t clock = 0;
    std::deque<bool> queued;  // events in the host's queue: true for input
    // An event (input or not) that comes `after` ms into the next sleep.
    int arrives_after = -1;
    bool arriving_is_input = true;
    int sleeps = 0, looks = 0, presents = 0;

    uint64_t now() const override { return clock; }

private:
    bool handle_events(MachineInput&, bool) override {
        ++looks;
        bool input = false;
        for (; !queued.empty(); queued.pop_front()) input |= queued.front();
        return input;
    }
    bool sleep_for_events(uint32_t ms) override {
        ++sleeps;
        if (!queued.empty()) return true;
        if (arrives_after >= 0 && static_cast<uint32_t>(arrives_after) < ms) {
            clock += arrives_after * MS;
            queued.push_back(arriving_is_input);
            arrives_after = -1;
            return true;
        }
        clock += ms * MS;
        return false;
    }
    void present(const Vga&) override { ++presents; }
};

}  // namespace

TEST(WindowLoop, AnIdleTickIsOneSleepAndNothingElse) {
    ScriptedHost host;
    NoMachine in;
    host.clock = 5 * MS;
    host.wait_until(in, PIT_PER_TICK);
    EXPECT_EQ(host.sleeps, 1);
    EXPECT_EQ(host.looks, 0) << "a sleep that ran out found nothing to look at";
    EXPECT_GE(host.clock, PIT_PER_TICK);
    // Nor does the busy program's next safe point look again at once.
    host.poll(in);
    EXPECT_EQ(host.looks, 0);
    host.clock += MS;
    host.poll(in);
    EXPECT_EQ(host.looks, 1) << "a millisecond later it does";
}

TEST(WindowLoop, InputEndsTheWaitWhenItComes) {
    struct Case {
        const char* what;
        bool queued_before;
        int arrives_after;
        bool is_input;
        int sleeps, looks;
        uint64_t ends_at;
    };
    const Case cases[] = {
        {"input during the sleep", false, 10, true, 1, 1, 10 * MS},
        {"input queued since the last look", true, -1, true, 1, 1, 0},
        {"an event that is no input: the wait goes on", false, 10, false, 2, 1, 55 * MS},
    };
    for (const Case& c : cases) {
        ScriptedHost host;
        NoMachine in;
        if (c.queued_before) host.queued.push_back(true);
        host.arrives_after = c.arrives_after;
        host.arriving_is_input = c.is_input;
        host.wait_until(in, 55 * MS);
        EXPECT_EQ(host.sleeps, c.sleeps) << c.what;
        EXPECT_EQ(host.looks, c.looks) << c.what;
        EXPECT_EQ(host.clock, c.ends_at) << c.what;
    }
}

TEST(WindowLoop, AWaitWithNothingToSleepThroughStillLooks) {
    ScriptedHost host;
    NoMachine in;
    host.clock = 100 * MS;
    host.queued.push_back(true);
    host.wait_until(in, 50 * MS);
    EXPECT_EQ(host.sleeps, 0);
    EXPECT_EQ(host.looks, 1);
    EXPECT_TRUE(host.queued.empty());
}

TEST(WindowLoop, RetracesAndTheEndPresent) {
    ScriptedHost host;
    NoMachine in;
    host.retrace(in);
    host.shutdown(in, 0);
    EXPECT_EQ(host.presents, 2);
    EXPECT_FALSE(host.virtual_clock());
}

TEST(WindowTitle, TheProgramFilesName) {
    struct Case {
        const char* file;
        const char* title;
    };
    const Case cases[] = {
        {"/usr/bin/kestrane-install-de", "kestrane-install-de"},
        {"C:\\CD\\INSTALL.EXE", "INSTALL"},
        {"D:INSTALL.EXE", "INSTALL"},
        {"install", "install"},
        {"/home/u/.setup", ".setup"},
        {"", "Setup"},
        {"/bin/", "Setup"},
    };
    for (const Case& c : cases) EXPECT_EQ(kt::program_name(c.file), c.title) << c.file;
}

namespace {

// A chip in mode 10h whose every pixel of both pages differs from its
// neighbours (plane bytes from a counter), in the 16 colours 0-15 as
// distinct grey-blues.
std::unique_ptr<Vga> patterned_chip() {
    auto chip = std::make_unique<Vga>();
    Vga& v = *chip;
    v.set_mode(0x10);
    uint8_t dac[16 * 3];
    for (int c = 0; c < 16; ++c) {
        dac[c * 3] = static_cast<uint8_t>(c);
        dac[c * 3 + 1] = static_cast<uint8_t>(c * 2);
        dac[c * 3 + 2] = static_cast<uint8_t>(c * 4);
    }
    v.set_dac_block(0, 16, dac);
    uint32_t seed = 1;
    for (int plane = 0; plane < 4; ++plane) {
        v.out(0x3C4, 0x02);
        v.out(0x3C5, static_cast<uint8_t>(1 << plane));
        for (uint32_t at = 0; at < 0x10000; ++at) {
            seed = seed * 1103515245u + 12345u;
            v.write_mem(static_cast<uint16_t>(at), static_cast<uint8_t>(seed >> 16));
        }
    }
    v.out(0x3C5, 0x0F);
    return chip;
}

void show_page(Vga& v, uint8_t start_high) {
    v.out(0x3D4, 0x0C);
    v.out(0x3D5, start_high);
}

// A frame of w x h with a pitch wider than its rows (the host's may be).
struct Pixels {
    int w, h, pitch;
    std::vector<uint32_t> data;
    Pixels(int width, int height)
        : w(width), h(height), pitch(width + 3), data(static_cast<size_t>(pitch) * height, 0xDEADBEEF) {}
    FramePixels view() { return {data.data(), pitch, w, h}; }
    uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * pitch + x]; }
};

// Pixels that differ from what a window of their size shows by the rule
// the mouse uses: the picture pixel to_picture() names inside the box, black
// on the bars.
int wrong_pixels(const Vga& v, const Pixels& px) {
    std::vector<uint8_t> indexes(PICTURE_W * PICTURE_H);
    v.shown_indexes(indexes.data());
    uint8_t colours[16][3];
    v.shown_colours(colours);
    const Box box = picture_box(px.w, px.h);
    int wrong = 0;
    for (int y = 0; y < px.h; ++y) {
        for (int x = 0; x < px.w; ++x) {
            uint32_t expected = 0;
            if (inside(box, x, y)) {
                const PicturePoint p = to_picture(box, x, y);
                const uint8_t* c = colours[indexes[p.y * PICTURE_W + p.x]];
                expected = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
            }
            wrong += px.at(x, y) != expected;
        }
    }
    return wrong;
}

}  // namespace

TEST(WindowFrame, ShowsEveryPixelAsTheMouseFindsIt) {
    const auto chip = patterned_chip();
    const Vga& v = *chip;
    struct Size {
        int w, h;
    };
    // 4:3, bars above and below, bars at the sides, one column too many,
    // and lower than the picture (rows left out).
    for (const Size s : {Size{1280, 960}, Size{800, 1000}, Size{1920, 1080}, Size{641, 480}, Size{400, 200}}) {
        Pixels px(s.w, s.h);
        WindowFrame frame;
        const Box changed = frame.update(v, px.view());
        EXPECT_EQ(changed, (Box{0, 0, s.w, s.h})) << s.w << "x" << s.h;
        EXPECT_EQ(wrong_pixels(v, px), 0) << s.w << "x" << s.h;
    }
}

TEST(WindowFrame, RedrawsOnlyTheRowsThatChanged) {
    const auto chip = patterned_chip();
    Vga& v = *chip;
    Pixels px(1280, 960);
    WindowFrame frame;
    frame.update(v, px.view());
    EXPECT_EQ(frame.update(v, px.view()), Box{}) << "nothing changed";

    // Drawing on the hidden page shows nothing.
    v.write_mem(0x8000 + 100 * 80, 0x00);
    EXPECT_EQ(frame.update(v, px.view()), Box{});

    // Picture rows 100 and 102 on the shown page: frame rows 275 to 282
    // (row y fills ceil(y * 960 / 350) onwards).
    v.out(0x3C4, 0x02);
    v.out(0x3C5, 0x0F);
    for (int row : {100, 102}) v.write_mem(static_cast<uint16_t>(row * 80 + 7), 0x5A);
    EXPECT_EQ(frame.update(v, px.view()), (Box{0, 275, 1280, 8}));
    EXPECT_EQ(wrong_pixels(v, px), 0);

    // A flip to a page that differs only in row 5: only its rows are drawn.
    for (int p = 0; p < 4; ++p) {
        const std::vector<uint8_t> page0(v.plane(p), v.plane(p) + 28000);
        v.out(0x3C5, static_cast<uint8_t>(1 << p));
        for (uint16_t at = 0; at < 28000; ++at) v.write_mem(static_cast<uint16_t>(0x8000 + at), page0[at]);
    }
    v.out(0x3C5, 0x0F);
    v.write_mem(0x8000 + 5 * 80, 0x81);
    show_page(v, 0x80);
    EXPECT_EQ(frame.update(v, px.view()), (Box{0, 14, 1280, 3}));
    EXPECT_EQ(wrong_pixels(v, px), 0);
}

TEST(WindowFrame, NewColoursLostPixelsAndNewSizesRedrawEverything) {
    const auto chip = patterned_chip();
    Vga& v = *chip;
    Pixels px(1280, 960);
    WindowFrame frame;
    frame.update(v, px.view());
    const uint8_t red[3] = {63, 0, 0};
    v.set_dac_block(3, 1, red);
    EXPECT_EQ(frame.update(v, px.view()), (Box{0, 0, 1280, 960})) << "a colour changed";
    EXPECT_EQ(wrong_pixels(v, px), 0);

    frame.invalidate();
    std::fill(px.data.begin(), px.data.end(), 0x123456u);
    EXPECT_EQ(frame.update(v, px.view()), (Box{0, 0, 1280, 960})) << "the host lost its pixels";
    EXPECT_EQ(wrong_pixels(v, px), 0);

    Pixels wide(1000, 500);
    EXPECT_EQ(frame.update(v, wide.view()), (Box{0, 0, 1000, 500})) << "a new size";
    EXPECT_EQ(wrong_pixels(v, wide), 0);
    EXPECT_EQ(frame.update(v, {nullptr, 0, 0, 0}), Box{}) << "no pixels to draw on";
}

TEST(WindowFrame, TextModeIsBlack) {
    const auto chip = patterned_chip();
    Vga& v = *chip;
    Pixels px(640, 480);
    WindowFrame frame;
    frame.update(v, px.view());
    v.set_mode(0x03);
    frame.update(v, px.view());
    int lit = 0;
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) lit += px.at(x, y) != 0;
    EXPECT_EQ(lit, 0);
}
