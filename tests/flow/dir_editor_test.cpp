// The directory screen's name editor: keys in, name and caret out, for every
// key the installer's help names (Left, Right, Home, End, Insert, Delete,
// Backspace, Ctrl+Backspace, Esc, Enter, and the characters it takes) and
// for the name's length limits. The keys go through the event loop and the
// screen's own key list, on the toolkit's test machine, as on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_machine.h"
#include "flow/screens.h"
#include "gfx_fixture.h"
#include "spine/state.h"

namespace {

using gfx_test::machine;

// BIOS key words, scan code high and character low; the grey keys of the
// enhanced keyboard give E0h as their character. A character as a plain
// number (a char literal) comes with scan code 0, as Alt and the keypad
// type it: the editor reads only the character.
constexpr uint16_t HOME = 0x4700, END = 0x4F00, LEFT = 0x4B00, RIGHT = 0x4D00, INSERT = 0x5200, DELETE = 0x5300;
constexpr uint16_t GREY_HOME = 0x47E0, GREY_END = 0x4FE0, GREY_LEFT = 0x4BE0, GREY_RIGHT = 0x4DE0,
                   GREY_INSERT = 0x52E0, GREY_DELETE = 0x53E0;
constexpr uint16_t BACKSPACE = 0x0E08, CTRL_BACKSPACE = 0x0E7F, ESC = 0x011B, ENTER = 0x1C0D, TAB = 0x0F09,
                   F1 = 0x3B00, E_ACUTE = 0x0082;

const std::string DEFAULT_NAME = "KESTRANE";
const std::string NAME_39 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC";
const std::string NAME_45 = NAME_39 + "DEFGHI";
const std::string NAME_49 = std::string(47, 'A') + "YZ";

struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::string name;  // the name after the keys
    int caret;
    bool edited = true;
    // Before the keys: as on entering the screen, the default name untouched
    // with the caret at its end (-1), unless a case says otherwise.
    std::string start = DEFAULT_NAME;
    int start_caret = -1;
};

const Case cases[] = {
    // The caret.
    {"Home goes to the start", {HOME}, "KESTRANE", 0},
    {"End goes to the end", {HOME, END}, "KESTRANE", 8},
    {"Left moves one back", {LEFT}, "KESTRANE", 7},
    {"Left stops at the start", {HOME, LEFT}, "KESTRANE", 0},
    {"Right moves one on", {HOME, RIGHT}, "KESTRANE", 1},
    {"Right stops at the end, the name counting as edited", {RIGHT, 'x'}, "KESTRANEX", 9},
    {"the grey keys move as the others do", {GREY_HOME, GREY_RIGHT, GREY_RIGHT, GREY_END, GREY_LEFT}, "KESTRANE", 7},
    {"another extended key moves nothing but counts as an edit", {F1, 'x'}, "KESTRANEX", 9},
    // Deleting.
    {"Delete takes the character at the caret", {HOME, RIGHT, DELETE}, "KSTRANE", 1},
    {"Delete at the end takes nothing but counts as an edit", {DELETE, 'x'}, "KESTRANEX", 9},
    {"grey Delete as Delete", {HOME, GREY_DELETE}, "ESTRANE", 0},
    {"Backspace takes the character before the caret", {BACKSPACE, BACKSPACE}, "KESTRA", 6},
    {"Backspace at the start does nothing, the name untouched", {BACKSPACE}, "KESTRANE", 0, false, DEFAULT_NAME, 0},
    {"Ctrl+Backspace takes the character at the caret", {HOME, CTRL_BACKSPACE}, "ESTRANE", 0},
    {"Ctrl+Backspace at the end takes nothing but counts as an edit", {CTRL_BACKSPACE, 'x'}, "KESTRANEX", 9},
    {"Esc deletes the whole name", {HOME, RIGHT, ESC}, "", 0},
    {"typing after Esc starts a new name", {ESC, 'd', 'o', 's'}, "DOS", 3},
    // Insert and overwrite.
    {"typing inserts at the caret", {HOME, 'x', 'y'}, "XYKESTRANE", 2},
    {"Insert switches to overwriting", {HOME, INSERT, 'x', 'y'}, "XYSTRANE", 2},
    {"a second Insert switches back", {HOME, INSERT, GREY_INSERT, 'x'}, "XKESTRANE", 1},
    {"Insert leaves the name untouched: typing replaces it", {INSERT, 'x'}, "X", 1},
    {"overwriting at the end makes the name longer", {INSERT, END, 'x'}, "KESTRANEX", 9},
    // Typing.
    {"the first character typed replaces the untouched name", {'g', 'a', 'm', 'e', 's'}, "GAMES", 5},
    {"letters and digits, lower case made upper",
     {END, 'a', 'z', 'A', 'Z', '0', '9'},
     "KESTRANEAZAZ09",
     14},
    {"the eighteen other characters it takes",
     {END, '\\', '.', '_', '^', '$', '~', '!', '#', '%', '&', '-', '{', '}', '@', '`', '\'', '(', ')'},
     "KESTRANE\\._^$~!#%&-{}@`'()",
     26},
    {"every other character is refused",
     {END, ' ', '+', ',', ';', '=', '[', ']', '*', '?', '"', '/', ':', '<', '>', '|', E_ACUTE, TAB, 0x001B, 0x000D},
     "KESTRANE",
     8},
    {"a refused character leaves the name untouched", {' ', '+', E_ACUTE, 'x'}, "X", 1},
    {"a dot cannot start the name", {'.'}, "KESTRANE", 8, false},
    {"a backslash cannot start the name", {'\\'}, "KESTRANE", 8, false},
    {"a dot cannot stand first after Home either", {HOME, '.', '\\'}, "KESTRANE", 0},
    {"no two dots in a row", {END, '.', '.'}, "KESTRANE.", 9},
    {"no two backslashes in a row", {END, '\\', '\\'}, "KESTRANE\\", 9},
    {"no dot just before another", {END, '.', LEFT, '.'}, "KESTRANE.", 8},
    {"a dot and a backslash may meet", {END, '.', '\\', 'x'}, "KESTRANE.\\X", 11},
    // The length limits.
    {"the 40th character is taken, the 41st not", {END, 'x', 'y'}, NAME_39 + "X", 40, true, NAME_39},
    {"nothing is typed at position 40, inside the name either",
     {END, LEFT, LEFT, LEFT, LEFT, LEFT, 'x'},
     NAME_45,
     40,
     true,
     NAME_45},
    {"inserting goes on up to 50 characters, then the last is lost",
     {HOME, 'x', 'w'},
     "XW" + std::string(47, 'A') + "Y",
     2,
     true,
     NAME_49},
};

class DirEditor : public gfx_test::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        install_keys(directory_screen_keys);
        idle_hooks = &editor;
        screen_result = RESULT_PENDING;
    }
    void TearDown() override { idle_hooks = nullptr; }

    // The directory screen as it is entered, with `name` after C:\ .
    static void enter(const std::string& name, int caret) {
        std::snprintf(dest_dir, PATH_SIZE, "C:\\%s", name.c_str());
        cursor_pos = static_cast<int16_t>(caret < 0 ? name.size() : caret);
        name_edited = 0;
        overwrite_mode = 0;
    }

    // One key per turn of the event loop, as a user types.
    static void press(const std::vector<uint16_t>& keys) {
        for (uint16_t key : keys) {
            machine().keys.push_back(key);
            event_turn();
        }
    }

    IdleHook editor = {nullptr, dir_editor};
};

TEST_F(DirEditor, KeysGiveTheNameAndTheCaret) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(c.start, c.start_caret);
        press(c.keys);
        EXPECT_STREQ(dest_dir, ("C:\\" + c.name).c_str());
        EXPECT_EQ(cursor_pos, c.caret);
        EXPECT_EQ(name_edited != 0, c.edited);
        EXPECT_EQ(screen_result, RESULT_PENDING);
    }
}

TEST_F(DirEditor, EnterGoesOnWithTheNameAsItIs) {
    enter(DEFAULT_NAME, -1);
    press({HOME, 'x', ENTER});
    EXPECT_EQ(screen_result, RESULT_FORWARD);
    EXPECT_STREQ(dest_dir, "C:\\XKESTRANE");
    EXPECT_EQ(cursor_pos, 1);
}

// After a key the caret is shown at once: a solid block on the character at
// cursor_pos.
TEST_F(DirEditor, TheCaretIsDrawnWhereItStands) {
    enter(DEFAULT_NAME, -1);
    press({HOME, RIGHT});
    ASSERT_EQ(cursor_shown, 1);
    // The path is centred: "C:\KESTRANE", 11 characters, from x 276; the
    // name from x 300.
    auto solid = [](int character) {
        for (int y = 304; y < 312; ++y)
            for (int x = 300 + 8 * character; x < 308 + 8 * character; ++x)
                if (gfx_test::pixel(shown_page, x, y) != text_colour) return false;
        return true;
    };
    EXPECT_TRUE(solid(1));
    EXPECT_FALSE(solid(0));
    EXPECT_FALSE(solid(2));
}

}  // namespace
