// Keys, the key table, event turns and the break and critical-error handlers.
#include <string>

#include "gfx/input.h"
#include "gfx_fixture.h"
#include "spine/state.h"

namespace gfx_test {
namespace {

// Shared trace: each action and idle hook appends a short mark with a space after it, so one
// string comparison checks what ran, with which argument and in which order.
std::string action_log;

void log_action(int16_t arg) { action_log += "a" + std::to_string(arg) + " "; }
void log_other(int16_t arg) { action_log += "b" + std::to_string(arg) + " "; }

class KeyTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        action_log.clear();
        // Cleared so that no check can pass on a key left by an earlier test.
        last_key_char = last_key_scan = 0;
    }
};

TEST_F(KeyTest, ReadKeyReturnsWaitingKeysThenZero) {
    machine().keys = {0x1C0D, 0x011B};
    EXPECT_EQ(read_key(), 0x1C0D);
    EXPECT_EQ(read_key(), 0x011B);
    EXPECT_EQ(read_key(), 0);
}

TEST_F(KeyTest, AllWaitingKeysActInOneTurn) {
    // Each entry holds a scan code, an action and its argument, and the zero entry closes the
    // list. The scan code is matched against the high byte of the key word: 1C0Dh gives scan code
    // 1Ch and character 0Dh.
    static const KeyBinding keys[] = {{0x1C, log_action, 1}, {0x01, log_action, -1}, {0, nullptr, 0}};
    install_keys(keys);
    machine().keys = {0x1C0D, 0x011B};
    event_turn();
    EXPECT_EQ(action_log, "a1 a-1 ");
    EXPECT_EQ(last_key_char, 0x1B);
    EXPECT_EQ(last_key_scan, 0x01);
    EXPECT_TRUE(machine().keys.empty());
}

TEST_F(KeyTest, TheLaterEntryForAScanCodeActs) {
    static const KeyBinding keys[] = {{0x48, log_action, 1}, {0x50, log_action, 2}, {0x48, log_other, 3}, {0, nullptr, 0}};
    install_keys(keys);
    machine().keys = {0x48E0, 0x50E0};
    event_turn();
    EXPECT_EQ(action_log, "b3 a2 ");
}

TEST_F(KeyTest, InstallKeysForgetsTheEarlierList) {
    static const KeyBinding first[] = {{0x1C, log_action, 1}, {0, nullptr, 0}};
    static const KeyBinding second[] = {{0x01, log_other, 2}, {0, nullptr, 0}};
    install_keys(first);
    install_keys(second);
    // 1C0Dh is bound only in the first list, so a trace without "a1" shows that its binding is
    // gone.
    machine().keys = {0x1C0D, 0x011B};
    event_turn();
    EXPECT_EQ(action_log, "b2 ");
}

TEST_F(KeyTest, UnboundKeysAreReadAndDropped) {
    static const KeyBinding keys[] = {{0x1C, log_action, 1}, {0, nullptr, 0}};
    install_keys(keys);
    // Keypad Enter comes with scan code E0h and is not the Enter key.
    machine().keys = {0xE00D, 0x1E61};
    event_turn();
    EXPECT_EQ(action_log, "");
    EXPECT_EQ(last_key_char, 0x61);
    EXPECT_EQ(last_key_scan, 0x1E);
    EXPECT_TRUE(machine().keys.empty());
}

TEST_F(KeyTest, AZeroKeyWordEndsTheTurnsKeys) {
    static const KeyBinding keys[] = {{0x1C, log_action, 1}, {0, nullptr, 0}};
    install_keys(keys);
    // read_key also gives 0 for an empty buffer, so the first turn stops here and 1C0Dh waits for
    // the second. The zero word itself has been taken by then, or the second turn would stop at it
    // again.
    machine().keys = {0x0000, 0x1C0D};
    event_turn();
    EXPECT_EQ(action_log, "");
    event_turn();
    EXPECT_EQ(action_log, "a1 ");
}

void hook_one() { action_log += "h1 "; }
void hook_two() { action_log += "h2 "; }

TEST_F(KeyTest, IdleHooksRunInListOrderAfterTheKeys) {
    static const KeyBinding keys[] = {{0x1C, log_action, 1}, {0, nullptr, 0}};
    install_keys(keys);
    static IdleHook second = {nullptr, hook_two};
    static IdleHook first = {&second, hook_one};
    idle_hooks = &first;
    machine().keys = {0x1C0D};
    event_turn();
    event_turn();
    idle_hooks = nullptr;
    EXPECT_EQ(action_log, "a1 h1 h2 h1 h2 ");
}

// A screen's loop as the installer runs it; the platform delivers the break
// key through the vector in the third turn.
int16_t run_screen_with_break_in_turn_3(uint8_t vector) {
    // Static so that the lambda can use them without a capture; both are set again on each call
    // because one test runs this twice.
    static int turns;
    static uint8_t break_vector;
    turns = 0;
    break_vector = vector;
    static IdleHook hook = {nullptr, [] {
                                if (++turns == 3) {
                                    IntFrame frame{};
                                    machine().vectors[break_vector](frame);
                                }
                            }};
    idle_hooks = &hook;
    screen_result = 0;
    // Ends the loop after 99 turns if the break never sets screen_result.
    int guard = 0;
    while (screen_result == 0 && ++guard < 100) event_turn();
    idle_hooks = nullptr;
    EXPECT_EQ(turns, 3);
    return screen_result;
}

TEST_F(KeyTest, BreakKeysEndTheScreenWithMinus3) {
    EXPECT_EQ(run_screen_with_break_in_turn_3(0x1B), -3) << "Ctrl-Break";
    EXPECT_EQ(run_screen_with_break_in_turn_3(0x23), -3) << "Ctrl-C";
    screen_result = 0;
}

TEST_F(KeyTest, CriticalErrorsAreIgnored) {
    IntFrame frame{};
    // AL starts as 37h, so the zero below must come from the handler; AL = 0 is DOS's "ignore"
    // answer.
    frame.r.ax = 0x1A37;
    frame.r.di = 0x0002;
    machine().vectors[0x24](frame);
    EXPECT_EQ(reg_lo(frame.r.ax), 0);
}

TEST_F(KeyTest, EventTurnTakesThePointerAsTheTimerLeftIt) {
    static int16_t seen_arg;
    static Widget box = {nullptr, 100, 100, 50, 30, WF_BOX, WIDGET_PLAIN, nullptr,
                         [](int16_t arg) { seen_arg = arg; }, 42, 9, 8};
    static Layer layer = {nullptr, nullptr, &box, 0, 0, 640, 350};
    layers = &layer;
    seen_arg = 0;
    // The timer interrupt only samples the pointer; the press reaches the widget in the next event
    // turn. (120, 110) lies inside the box, which starts at (100, 100) and is 50 by 30.
    move_mouse(120, 110, 1);
    event_turn();
    EXPECT_EQ(seen_arg, 42);
    // The release ends the press before the layer is taken away.
    move_mouse(120, 110, 0);
    event_turn();
    layers = nullptr;
}

}  // namespace
}  // namespace gfx_test
