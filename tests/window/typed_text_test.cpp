// The SDL window's typed text in the machine's code page.
#include "platform/sdl/typed_text.h"

#include <gtest/gtest.h>

using namespace kt::sdl;

TEST(TypedText, LayoutCharactersInTheMachinesCodePage) {
    struct Case {
        const char* utf8;
        std::string cp437;
    };
    const Case cases[] = {
        {"a", "a"}, {"Ab~", "Ab~"}, {"\xC3\xA9", "\x82"},  // é
        {"\xC3\xBC", "\x81"},                              // ü
        {"\xC3\x9F", "\xE1"},                              // ß
        {"\xE2\x88\x9A", "\xFB"},                          // the check mark
        {"\xE2\x82\xAC", ""},                              // the euro sign is not in the code page
        {"\x01\x7F", ""},                                  // control characters
        {"\xC3", ""},                                      // cut off
        {"\xFFx", "x"},                                    // a malformed byte is skipped
    };
    for (const Case& c : cases) EXPECT_EQ(typed_cp437(c.utf8), c.cp437) << c.utf8;
}
