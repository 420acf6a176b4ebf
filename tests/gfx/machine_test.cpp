// The toolkit on the virtual PC itself (its VGA, mouse driver, key buffer,
// clock and safe-point interrupts, headless back end): the same program
// paths the installer takes.
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/widgets.h"
#include "platform/headless/headless_backend.h"
#include "spine/state.h"

namespace {

int enter_presses = 0;
void on_enter(int16_t) { ++enter_presses; }

class VirtualPcTest : public ::testing::Test {
protected:
    void SetUp() override {
        kt::MachineConfig config;
        config.mouse = true;
        kt::install_machine(std::make_unique<kt::Machine>(std::move(config), std::make_unique<kt::HeadlessBackend>()));
        set_toolkit_colours();
        graphics_open();
    }
    void TearDown() override {
        graphics_close();
        kt::install_machine(nullptr);
    }
    kt::Machine& pc() { return kt::machine(); }
    uint8_t shown_pixel(int x, int y) { return pc().vga().pixel(pc().vga().start_address(), x, y); }
};

TEST_F(VirtualPcTest, DrawsAndFlipsPages) {
    EXPECT_EQ(pc().vga().mode(), 0x10);
    fill_rect(3, 10, 2, 1, 15);
    EXPECT_EQ(pc().vga().plane(0)[10 * 80], 0x18);
    EXPECT_EQ(pc().vga().plane(3)[10 * 80], 0x18);
    flip_page();
    EXPECT_EQ(pc().vga().start_address(), 0x0000);
    fill_rect(0, 0, 640, 350, 13);
    flip_page();
    EXPECT_EQ(pc().vga().start_address(), 0x8000);
    EXPECT_EQ(shown_pixel(600, 20), 13);
    EXPECT_EQ(pc().vga().dac(13, 0), 63);
}

TEST_F(VirtualPcTest, TheTimerMovesThePointerOnTheShownPage) {
    fill_rect(0, 0, 640, 350, 6);
    flip_page();
    fill_rect(0, 0, 640, 350, 6);
    pc().mouse_state(100, 50, 0);
    // Each flip waits for a retrace, and virtual time runs on to it; the
    // tick that samples the mouse comes within a few.
    for (int i = 0; i < 10 && pointer_x != 100; ++i) flip_page();
    ASSERT_EQ(pointer_x, 100);
    ASSERT_EQ(pointer_y, 50);
    EXPECT_GT(tick_count, 0u);
    // A move sampled inside a flip's retrace wait shows from the next flip on.
    flip_page();
    EXPECT_EQ(shown_pixel(101, 51), 1) << "the pointer's red inside";
    EXPECT_EQ(shown_pixel(100, 50), 6) << "its transparent corner";
    EXPECT_EQ(pc().vga().pixel(draw_page == PAGE0_SEGMENT ? 0 : 0x8000, 101, 51), 6) << "never on the page drawn";
}

TEST_F(VirtualPcTest, KeysAndTheBreakKeyReachTheScreenLoop) {
    static const KeyBinding keys[] = {{0x1C, on_enter, 0}, {0, nullptr, 0}};
    install_keys(keys);
    enter_presses = 0;
    pc().push_key(0x1C0D);
    pc().push_key(0x1C0D);
    event_turn();
    EXPECT_EQ(enter_presses, 2);
    screen_result = 0;
    pc().ctrl_break();
    for (int turn = 0; turn < 5 && screen_result == 0; ++turn) event_turn();
    EXPECT_EQ(screen_result, -3);
    screen_result = 0;
}

}  // namespace
