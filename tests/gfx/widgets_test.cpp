// Widgets in layers: their drawing, and what presses, drags and releases
// of the pointer do to them.
#include <cstring>
#include <string>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

// Written by count_action and compared as a running total within a test; SetUp puts both back. The
// -99 is an argument no widget here passes, so a stale value cannot look like a call.
int actions = 0;
int16_t last_arg = -99;
void count_action(int16_t arg) {
    ++actions;
    last_arg = arg;
}

// With these flags the action waits for the release and the look follows the pointer in and out.
// The plain WF_BOX widgets below act on the press itself.
constexpr uint16_t BUTTON = WF_ON_RELEASE | WF_TRACK | WF_BOTH_PAGES | WF_REDRAW | WF_LABEL | WF_BOX;

// Covers x 200 to 295 and y 100 to 123; the turns below probe just inside and just outside these
// edges. The last three values are the action's argument, the fill and the fill when down.
Widget button = {nullptr, 200, 100, 96, 24, BUTTON, WIDGET_PLAIN, "OK", count_action, 7, 9, 8};
Layer screen = {nullptr, nullptr, &button, 0, 0, 640, 350};

class WidgetTest : public GfxTest {
protected:
    // The widget and layer are globals that tests change, by pressing the button or hanging other
    // widgets into the screen, so each test gets them back before both pages are drawn.
    void SetUp() override {
        GfxTest::SetUp();
        actions = 0;
        last_arg = -99;
        button.flags = BUTTON;
        screen.widgets = &button;
        layers = &screen;
        refresh_screen();
    }
    // Some tests end with the mouse button still held; without this the next test would begin in
    // the middle of a press.
    void TearDown() override { forget_press(); }
};

// Pressed looks are sunken: the top edge in the bottom shade and the fill
// in colour_down, on both pages for a WF_BOTH_PAGES widget.
bool looks_down(uint16_t page, const Widget& w) {
    // Both probes avoid the label, which starts 40 pixels in and 8 down: one is on the top edge,
    // the other at (5, 5) in the fill. Edge and fill must agree, so a half-finished redraw fails
    // even where the caller expects the returned look.
    uint8_t top = pixel(page, w.x + 40, w.y);
    uint8_t fill = pixel(page, w.x + 5, w.y + 5);
    EXPECT_TRUE((top == 4 && fill == w.colour_down) || (top == 7 && fill == w.colour)) << "mixed look";
    return top == 4;
}

struct Turn {
    uint16_t buttons;
    int16_t x, y;
    bool down_after;  // drawn down on both pages
    int actions_after;
};

// Feeds the turns straight to pointer_dispatch, without timer or event loop, and checks both pages
// after each one. The expected actions are totals so far, so a repeated call shows up in the turn
// where it happens.
void run_turns(const std::vector<Turn>& turns) {
    for (size_t i = 0; i < turns.size(); ++i) {
        const Turn& t = turns[i];
        pointer_dispatch(t.buttons, t.x, t.y);
        SCOPED_TRACE(testing::Message() << "turn " << i);
        EXPECT_EQ(looks_down(PAGE0_SEGMENT, button), t.down_after);
        EXPECT_EQ(looks_down(PAGE1_SEGMENT, button), t.down_after);
        EXPECT_EQ(actions, t.actions_after);
    }
}

TEST_F(WidgetTest, ButtonReleasedInsideActsOnce) {
    run_turns({{1, 210, 110, true, 0}, {1, 212, 111, true, 0}, {0, 212, 111, true, 1}, {0, 212, 111, true, 1}});
    EXPECT_EQ(last_arg, 7);
    // The release clears the pressed mark without drawing: the next screen
    // draws everything anew.
    EXPECT_FALSE(button.flags & WF_DOWN);
}

TEST_F(WidgetTest, ButtonReleasedOutsideDoesNothing) {
    run_turns({{1, 210, 110, true, 0}, {1, 400, 110, false, 0}, {0, 400, 110, false, 0}});
    EXPECT_FALSE(button.flags & WF_DOWN);
}

TEST_F(WidgetTest, ButtonMovedOutAndBackActsOnce) {
    // x 199 and y 124 are one pixel outside, (295, 123) is the last pixel inside. After the
    // release the button keeps its down look, and a press elsewhere neither redraws it nor acts.
    run_turns({{1, 210, 110, true, 0},
               {1, 199, 110, false, 0},
               {1, 250, 124, false, 0},
               {1, 295, 123, true, 0},
               {0, 295, 123, true, 1},
               {1, 500, 300, true, 1},
               {0, 500, 300, true, 1}});
}

TEST_F(WidgetTest, ButtonDoesNotConfineThePointer) {
    pointer_dispatch(1, 210, 110);
    pointer_dispatch(1, 211, 110);
    EXPECT_EQ(machine().limit_left, 0);
    EXPECT_EQ(machine().limit_right, 639);
    pointer_dispatch(0, 211, 110);
}

TEST_F(WidgetTest, PressHeldOnAPlainWidgetActsOnceAndConfinesThePointer) {
    static Widget size_box = {nullptr, 40, 200, 120, 60, WF_BOX, WIDGET_PLAIN, nullptr, count_action, 1, 9, 8};
    screen.widgets = &size_box;
    // Five seconds of timer ticks with the button held.
    for (int turn = 0; turn < 91; ++turn) {
        // Each call moves the pointer and runs one timer tick, and event_turn then acts on the
        // sampled state. x wanders between 60 and 66, so movement within the box must not count as
        // a new press either.
        move_mouse(static_cast<int16_t>(60 + turn % 7), 230, 1);
        event_turn();
        EXPECT_EQ(actions, 1) << "turn " << turn;
    }
    EXPECT_EQ(last_arg, 1);
    EXPECT_EQ(machine().limit_left, 40);
    // The limits are inclusive: 40 + 120 - 1 = 159, and 200 + 60 - 1 = 259 below.
    EXPECT_EQ(machine().limit_right, 159);
    EXPECT_EQ(machine().limit_top, 200);
    EXPECT_EQ(machine().limit_bottom, 259);
    move_mouse(60, 230, 0);
    event_turn();
    EXPECT_EQ(machine().limit_left, 0);
    EXPECT_EQ(machine().limit_bottom, 349);
    // A new press acts again.
    move_mouse(60, 230, 1);
    event_turn();
    EXPECT_EQ(actions, 2);
}

TEST_F(WidgetTest, TheEarlierOfTwoOverlappingWidgetsTakesThePress) {
    static Widget lower = {nullptr, 100, 100, 100, 100, WF_BOX, WIDGET_PLAIN, nullptr, count_action, 2, 9, 8};
    // The first field links to the next widget, so upper is searched before lower. (170, 170) lies
    // in both, (120, 120) in lower alone.
    static Widget upper = {&lower, 150, 150, 100, 100, WF_BOX, WIDGET_PLAIN, nullptr, count_action, 1, 9, 8};
    screen.widgets = &upper;
    pointer_dispatch(1, 170, 170);
    pointer_dispatch(0, 170, 170);
    EXPECT_EQ(last_arg, 1);
    pointer_dispatch(1, 120, 120);
    pointer_dispatch(0, 120, 120);
    EXPECT_EQ(last_arg, 2);
    EXPECT_EQ(actions, 2);
}

TEST_F(WidgetTest, APressOnALayerWithoutAWidgetThereSearchesTheNextLayer) {
    static Widget far_box = {nullptr, 0, 0, 20, 20, WF_BOX, WIDGET_PLAIN, nullptr, count_action, 1, 9, 8};
    // The dialog covers (160, 160), but its one widget ends at (119, 69) on the screen, so the
    // search goes on to the layer linked behind it. (105, 55) is (5, 5) within the dialog and
    // would miss far_box if positions were absolute.
    static Layer dialog = {&screen, nullptr, &far_box, 100, 50, 300, 200};
    static Widget under = {nullptr, 150, 150, 50, 50, WF_BOX, WIDGET_PLAIN, nullptr, count_action, 2, 9, 8};
    screen.widgets = &under;
    layers = &dialog;
    pointer_dispatch(1, 160, 160);
    pointer_dispatch(0, 160, 160);
    EXPECT_EQ(last_arg, 2);
    // Widget positions are relative to their layer.
    pointer_dispatch(1, 105, 55);
    pointer_dispatch(0, 105, 55);
    EXPECT_EQ(last_arg, 1);
}

TEST_F(WidgetTest, APressOutsideEveryWidgetDoesNothing) {
    pointer_dispatch(1, 600, 300);
    pointer_dispatch(1, 210, 110);  // dragged onto the button: not a press of it
    pointer_dispatch(0, 210, 110);
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(looks_down(draw_page, button));
}

// Which character of `text` lies in the 8x8 cell at (x, y), or -1.
int cell_char(const char* text, int x, int y) {
    for (int i = 0; text[i]; ++i) {
        bool same = true;
        for (int r = 0; r < 8 && same; ++r)
            for (int c = 0; c < 8 && same; ++c)
                same = ((glyphs[static_cast<uint8_t>(text[i])][r] & (0x80 >> c)) != 0) == (pixel(draw_page, x + c, y + r) == 15);
        if (same) return i;
    }
    return -1;
}

TEST_F(WidgetTest, LabelsAreCentredAndALongOneShowsItsEnd) {
    // "OK" in a 96-pixel button: 11 characters fit, 9 spare, so it starts
    // 4 + 4 * 9 pixels in, on the glyph row centred in the height.
    EXPECT_EQ(cell_char("OK", 240, 108), 0);
    EXPECT_EQ(cell_char("OK", 248, 108), 1);

    // A 53-character path in the 416-pixel field: its last 51 characters.
    static char path[] = "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ\\0123456789\\abcdefghijkl";
    ASSERT_EQ(std::strlen(path), 53u);
    static Widget field = {nullptr, 112, 160, 416, 14, WF_SUNKEN | WF_BOTH_PAGES | WF_REDRAW | WF_LABEL | WF_BOX,
                           WIDGET_PLAIN, path, nullptr, 0, 9, 8};
    draw_widget(&screen, &field);
    int y = 160 + (14 + 1) / 2 - 4;
    // 53 - 51 = 2 characters are dropped, so the text starts with the first backslash. That
    // character recurs in the path, which is why the last cell is checked as well.
    EXPECT_EQ(cell_char(path, 116, y), 2);
    EXPECT_EQ(cell_char(path + 52, 116 + 50 * 8, y), 0);
    EXPECT_EQ(pixel(draw_page, 112 + 3, y + 3), 9) << "the field's fill left of the text";
}

TEST_F(WidgetTest, ALabelInAWidgetTooNarrowForOneCharacterShowsNothing) {
    static Widget sliver = {nullptr, 400, 40, 7, 14, WF_LABEL, WIDGET_PLAIN, "OK", nullptr, 0, 9, 8};
    // With neither box nor frame in the flags, the label is all this widget could draw, so the
    // whole page must stay unchanged.
    std::vector<uint8_t> before = page_pixels(draw_page);
    draw_widget(&screen, &sliver);
    EXPECT_EQ(page_pixels(draw_page), before);
}

TEST_F(WidgetTest, FrameIsDrawnLastOverTheBox) {
    static Widget flag = {nullptr, 48, 48, 64, 32, WF_FRAME, WIDGET_PLAIN, nullptr, nullptr, 0, 9, 8};
    // Colour 12 is not one of the widget's own, so finding it inside afterwards shows that the
    // frame left the interior alone.
    fill_rect(48, 48, 64, 32, 12);
    draw_widget(&screen, &flag);
    EXPECT_EQ(pixel(draw_page, 60, 48), 7);
    EXPECT_EQ(pixel(draw_page, 60, 60), 12) << "no fill";
    flag.flags = WF_FRAME | WF_DOWN;
    draw_widget(&screen, &flag);
    EXPECT_EQ(pixel(draw_page, 60, 48), 4);
}

void paint_green(Layer*) { fill_rect(0, 0, 640, 350, 8); }

TEST_F(WidgetTest, RefreshScreenPutsTheSamePictureOnBothPages) {
    // The pointer is drawn on the shown page alone and would make the pages differ, so this
    // display is opened without a mouse.
    open_display(false);
    static Widget box = {nullptr, 300, 200, 64, 40, WF_BOX, WIDGET_PLAIN, nullptr, nullptr, 0, 13, 8};
    static Layer painted = {nullptr, paint_green, &box, 0, 0, 640, 350};
    layers = &painted;
    refresh_screen();
    EXPECT_EQ(pixel(PAGE0_SEGMENT, 10, 10), 8);
    // The layer's paint function covers the whole screen, so the box's colour survives here only
    // if widgets are drawn after it.
    EXPECT_EQ(pixel(PAGE0_SEGMENT, 320, 220), 13);
    EXPECT_EQ(page_pixels(PAGE0_SEGMENT), page_pixels(PAGE1_SEGMENT));
}

}  // namespace
}  // namespace gfx_test
