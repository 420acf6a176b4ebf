// Every window back end's arithmetic: the 4:3 box, mouse positions in
// picture pixels, the first window size, real time in PIT clocks from a host
// counter.
#include <gtest/gtest.h>

#include "platform/backend/letterbox.h"
#include "platform/backend/pit_clock.h"

using namespace kt;

// The box is the largest 4:3 area that fits, centred and rounded down. In 1920x1080 the height
// limits it: 1080 * 4 / 3 = 1440 wide, leaving bars of 240. At 641 wide the odd column stays on
// the right, and a size of zero or less gives an empty box.
TEST(Letterbox, PictureKeepsItsShapeInAnyWindow) {
    struct Case {
        int w, h;
        Box box;
    };
    const Case cases[] = {
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {800, 1000, {0, 200, 800, 600}},
        {641, 480, {0, 0, 640, 480}},
        {0, 0, {0, 0, 0, 0}},
        {-5, 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(picture_box(c.w, c.h), c.box) << c.w << "x" << c.h;
}

// Positions scale from the box to 640x350, rounding down, then clamp to the picture: y 500 of 1080
// gives 500 * 350 / 1080 = 162, and x 1900 lies past the box and becomes 639. An empty box must
// give 0,0 rather than divide by zero.
TEST(Letterbox, WindowPositionsBecomePicturePixels) {
    struct Case {
        Box box;
        int x, y;
        PicturePoint expected;
    };
    const Box full{0, 0, 1280, 960}, wide{240, 0, 1440, 1080};
    const Case cases[] = {
        {full, 0, 0, {0, 0}},
        {full, 1279, 959, {639, 349}},
        {full, 640, 480, {320, 175}},
        {full, 3, 3, {1, 1}},
        {wide, 240, 0, {0, 0}},
        {wide, 100, 500, {0, 162}},
        {wide, 1900, 1079, {639, 349}},
        {full, -50, 2000, {0, 349}},
        {{0, 0, 0, 0}, 10, 10, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(to_picture(c.box, c.x, c.y), c.expected) << c.x << "," << c.y;
    // The left edge belongs to the box and the right edge does not: 240 + 1440 = 1680 is already
    // the bar.
    EXPECT_TRUE(inside(wide, 240, 0));
    EXPECT_FALSE(inside(wide, 239, 0));
    EXPECT_FALSE(inside(wide, 1680, 10));
}

TEST(Letterbox, FirstWindowFitsTheDisplay) {
    struct Case {
        int usable_w, usable_h, w, h;
    };
    // The results stay 4:3 between 640x480 and 1280x960, even on a display smaller than the
    // minimum. In between, a height of 900 allows 1120x840, not 1200x900.
    const Case cases[] = {{1920, 1080, 1280, 960}, {1280, 1024, 1280, 960}, {1280, 900, 1120, 840}, {1024, 768, 960, 720}, {800, 600, 800, 600}, {320, 200, 640, 480}};
    for (const Case& c : cases) {
        const Box b = default_window(c.usable_w, c.usable_h);
        EXPECT_EQ(b.w, c.w) << c.usable_w << "x" << c.usable_h;
        EXPECT_EQ(b.h, c.h) << c.usable_w << "x" << c.usable_h;
    }
}

TEST(PitClock, DerivedExactlyFromNanoseconds) {
    struct Case {
        uint64_t ns, clocks;
    };
    // Fractions are dropped: one millisecond is 1193.182 clocks and gives 1193. In the last row,
    // multiplying nanoseconds by 1193182 directly would exceed 64 bits.
    const Case cases[] = {
        {0, 0},
        {1'000'000'000, 1193182},
        {1'500'000'000, 1193182 + 596591},
        {1'000'000, 1193},
        {3600ull * 1'000'000'000, 3600ull * 1193182},
        // Years of uptime still without overflow.
        {100ull * 365 * 86400 * 1'000'000'000, 100ull * 365 * 86400 * 1193182},
    };
    for (const Case& c : cases) EXPECT_EQ(pit_clocks_from_ns(c.ns), c.clocks) << c.ns;
    // 18.2 ticks a second: the 18th tick falls just before one second.
    EXPECT_EQ(pit_clocks_from_ns(999'999'999) / PIT_PER_TICK, 18u);
}

TEST(PitClock, DerivedExactlyFromAnyCounterFrequency) {
    struct Case {
        uint64_t count, per_second, clocks;
    };
    // The second row counts 1789772 after integer division, which is 596590.8 clocks and rounds
    // down. The year at 2.9 GHz would overflow 64 bits if count and clock rate were multiplied
    // first.
    const Case cases[] = {
        // The ACPI timer's 3.58 MHz, a 10 MHz performance counter, the CPU's own.
        {3579545, 3579545, 1193182},
        {3579545 / 2, 3579545, 596590},
        {10'000'000ull * 86400, 10'000'000, 86400ull * 1193182},
        {2'900'000'000ull * 3600 * 24 * 365, 2'900'000'000, 3600ull * 24 * 365 * 1193182},
        {1, 10'000'000, 0},
        {9, 1193182, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pit_clocks_from_count(c.count, c.per_second), c.clocks) << c.count << " at " << c.per_second;
}

TEST(PitClock, SleepsNeverEndBeforeTheDeadline) {
    struct Case {
        uint64_t clocks;
        uint32_t ms;
    };
    // Milliseconds round up, so one clock still sleeps 1 ms and a tick of about 54.9 ms sleeps 55.
    // One sleep is capped at 60000 ms, so an hour's wait takes several.
    const Case cases[] = {{0, 0}, {1, 1}, {PIT_PER_RETRACE, 15}, {PIT_PER_TICK, 55}, {PIT_HZ, 1000}, {PIT_HZ * 3600, 60000}};
    for (const Case& c : cases) EXPECT_EQ(wait_ms(c.clocks), c.ms) << c.clocks;
}
