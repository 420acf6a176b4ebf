// Lists: lines, the scroll bar and its thumb, scrolling by the boxes and
// the track, and item presses.
#include <string>
#include <vector>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

// Items are indexes 0..n-1 carried in the handle.
ListItem next_index(ListItem item) { return reinterpret_cast<ListItem>(reinterpret_cast<intptr_t>(item) + 1); }

// One record for each item drawn. The defaulted comparison lets a test check the whole sequence,
// order included, at once.
struct DrawnItem {
    intptr_t index;
    int16_t x, y, max_chars;
    uint8_t colour, background;
    bool operator==(const DrawnItem&) const = default;
};
std::vector<DrawnItem> drawn;

void log_item(ListItem item, int16_t x, int16_t y, int16_t max_chars, uint8_t colour, uint8_t background) {
    drawn.push_back({reinterpret_cast<intptr_t>(item), x, y, max_chars, colour, background});
}

std::vector<int16_t> chosen;
void choose(int16_t index) { chosen.push_back(index); }

// The first item is the null handle, which stands for index 0. Tests change this object in place.
ListInfo info = {next_index, log_item, nullptr, nullptr, 0, 24, 12, 11, 9, 8};
Widget list = {nullptr, 120, 80, 200, 72, WF_DOWN | WF_BOTH_PAGES | WF_REDRAW | WF_BOX, WIDGET_LIST, &info, choose, 0, 9, 9};
Layer screen = {nullptr, nullptr, &list, 0, 0, 640, 350};

class ListTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // The list lives as long as the program, so what one test changed is put back here.
        info.top = 0;
        info.count = 24;
        info.item_colour = nullptr;
        list.height = 72;
        drawn.clear();
        chosen.clear();
        layers = &screen;
    }
    // Ends a press that a failed test may have left on the list, and unlinks the layer.
    void TearDown() override { forget_press(); }
};

TEST_F(ListTest, ShowsTheLinesThatFitFromTop) {
    info.top = 3;
    draw_widget(&screen, &list);
    // 5 lines of 12 pixels; the scroll bar leaves 200 - 16 - 16 pixels of text.
    std::vector<DrawnItem> expected;
    for (int i = 0; i < 5; ++i)
        expected.push_back({3 + i, 128, static_cast<int16_t>(80 + 3 + 12 * i + 2), 21, 15, 8});
    EXPECT_EQ(drawn, expected);
}

TEST_F(ListTest, AScrollBarOnlyWhenTheItemsDoNotFit) {
    struct Case {
        int16_t count;
        int16_t max_chars;
        uint8_t at_bar;
    };
    // Five lines fit. Up to five items get (200 - 16) / 8 = 23 characters; a sixth brings the bar,
    // which takes 16 pixels and leaves 21.
    for (Case c : {Case{5, 23, 9}, Case{6, 21, 11}, Case{1, 23, 9}}) {
        // A fresh display, so that the pixel read below cannot come from the case before.
        open_display();
        drawn.clear();
        info.count = c.count;
        draw_widget(&screen, &list);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0].max_chars, c.max_chars) << c.count << " items";
        EXPECT_EQ(pixel(draw_page, 308, 96), c.at_bar) << c.count << " items: list fill or thumb";
    }
}

TEST_F(ListTest, ItemColoursComeFromTheCallback) {
    info.item_colour = [](int16_t index) -> uint8_t { return static_cast<uint8_t>(index % 2 ? 13 : 14); };
    info.count = 2;
    draw_widget(&screen, &list);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].colour, 14);
    EXPECT_EQ(drawn[1].colour, 13);
    EXPECT_EQ(drawn[0].max_chars, 23) << "no scroll bar for two items";
}

TEST_F(ListTest, ThumbSitsWhereTopSays) {
    // Track t = 72 - 32 = 40, thumb h = 40 * 5 / 24 = 8 rows, from y + 16
    // at the top to y + 16 + 32 at top 19.
    struct Case {
        int16_t top;
        int thumb_y;
    };
    // The last case puts the thumb at 96 + 320 / 19 = 112, as the division drops the fraction.
    for (Case c : {Case{0, 96}, Case{19, 128}, Case{10, 96 + 32 * 10 / 19}}) {
        info.top = c.top;
        draw_widget(&screen, &list);
        SCOPED_TRACE(testing::Message() << "top " << c.top);
        // Checks just above, at and just below the thumb: it covers rows thumb_y to thumb_y + 7,
        // and 315 is its last column.
        EXPECT_EQ(pixel(draw_page, 308, c.thumb_y - 1), 9);
        EXPECT_EQ(pixel(draw_page, 308, c.thumb_y), 11);
        EXPECT_EQ(pixel(draw_page, 315, c.thumb_y + 7), 11);
        EXPECT_EQ(pixel(draw_page, 316, c.thumb_y + 7), 9);
        EXPECT_EQ(pixel(draw_page, 308, c.thumb_y + 8), 9);
    }
}

TEST_F(ListTest, HoldingTheDownBoxScrollsOneLinePerTurnToTheEnd) {
    // With 24 items and five lines, top can reach 24 - 5 = 19; the turns after that show that it
    // stops there.
    for (int turn = 1; turn <= 25; ++turn) {
        pointer_dispatch(1, 120 + 190, 80 + 65);
        EXPECT_EQ(info.top, turn < 19 ? turn : 19) << "turn " << turn;
    }
    pointer_dispatch(0, 310, 145);
    // The up box, held for one turn more than the 19 needed, to show that top does not go below 0.
    for (int turn = 1; turn <= 20; ++turn) pointer_dispatch(1, 310, 85);
    EXPECT_EQ(info.top, 0);
    pointer_dispatch(0, 310, 85);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ListTest, PressingTheTrackMovesTheThumbsMiddleToThePointer) {
    // t = 72 - 20 = 52, h = 52 * 5 / 24 = 10, s = 42:
    // top = ((rel_y - 10 - 5) * 19 + 21) / 42.
    struct Case {
        int16_t rel_y;
        int16_t top;
    };
    // For rel_y 40 this is (25 * 19 + 21) / 42 = 496 / 42 = 11. Adding 21, half of 42, rounds to
    // the nearest line. At 13 the sum is -17, which divides to 0.
    for (Case c : {Case{13, 0}, Case{40, 11}, Case{58, 19}, Case{30, 7}}) {
        pointer_dispatch(1, 312, static_cast<int16_t>(80 + c.rel_y));
        EXPECT_EQ(info.top, c.top) << "rel_y " << c.rel_y;
        // While the track is held the pointer is kept to the scroll bar, from column 304 and
        // between rows 93 and 138.
        EXPECT_EQ(machine().limit_left, 120 + 200 - 16);
        EXPECT_EQ(machine().limit_top, 80 + 13);
        EXPECT_EQ(machine().limit_bottom, 80 + 13 + 72 - 26 - 1);
        pointer_dispatch(0, 312, static_cast<int16_t>(80 + c.rel_y));
    }
}

TEST_F(ListTest, ScrollingRedrawsBothPages) {
    pointer_dispatch(1, 310, 145);
    pointer_dispatch(0, 310, 145);
    ASSERT_EQ(info.top, 1);
    // Thumb at y + 16 + 32 * 1 / 19 = 97 on both pages.
    EXPECT_EQ(pixel(PAGE0_SEGMENT, 308, 97), 11);
    EXPECT_EQ(pixel(PAGE1_SEGMENT, 308, 97), 11);
    EXPECT_EQ(pixel(PAGE0_SEGMENT, 308, 96), 9);
}

TEST_F(ListTest, AnItemPressActsOncePerPress) {
    info.top = 4;
    pointer_dispatch(1, 150, 80 + 2 + 12 * 2 + 5);  // third line
    pointer_dispatch(1, 150, 80 + 2 + 12 * 3 + 5);  // held, moved to the fourth
    pointer_dispatch(1, 150, 80 + 2 + 12 * 4 + 5);
    pointer_dispatch(0, 150, 80 + 2 + 12 * 4 + 5);
    EXPECT_EQ(chosen, std::vector<int16_t>{6});
    pointer_dispatch(1, 150, 84);
    pointer_dispatch(0, 150, 84);
    EXPECT_EQ(chosen, (std::vector<int16_t>{6, 4}));
    // The list keeps the pointer inside during the press.
    pointer_dispatch(1, 150, 84);
    EXPECT_EQ(machine().limit_left, 120);
    EXPECT_EQ(machine().limit_right, 319);
    pointer_dispatch(0, 150, 84);
    // The release gives the pointer the whole screen width again.
    EXPECT_EQ(machine().limit_right, 639);
}

TEST_F(ListTest, AClickBelowTheLastItemChoosesNothing) {
    info.count = 3;
    struct Case {
        int16_t y;
        std::vector<int16_t> chosen;
    };
    // Lines start at row 82. With three items the last row that chooses is 117, on item 2; row 119
    // is below the items, and row 81 is in the border above them.
    for (const Case& c : {Case{80 + 2 + 12 * 3 + 1, {}}, Case{80 + 2 + 12 * 4 + 6, {}}, Case{80 + 2 + 12 * 2 + 11, {2}},
                          Case{80 + 1, {}}}) {
        chosen.clear();
        pointer_dispatch(1, 300, c.y);
        pointer_dispatch(0, 300, c.y);
        EXPECT_EQ(chosen, c.chosen) << "y " << c.y;
    }
}

}  // namespace
}  // namespace gfx_test
