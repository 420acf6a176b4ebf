// The key word table, and DOS's national answers (country from the locale,
// the extended country information block).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/backend/keys.h"
#include "platform/dos/country.h"

namespace {

// Checks two sets of answers against expected values: keyboard words, found by key name and
// modifier or by typed character, and DOS country data. The key tests go from a name to a table
// entry and from that entry to its word, and a further test walks the whole table for duplicates.
// The country tests derive a code from three locale strings, then read a filled information block
// byte by byte. The tests share no variables, so their order does not matter.
TEST(Keys, WordsOfTheExtendedKeyboard) {
    struct Case {
        const char* name;
        // High byte is the scan code, low byte the character: 0x1E61 is scan 0x1E with 'a' (0x61),
        // and Ctrl turns the low byte into 0x01. A 0 means the combination yields no word, as for
        // Ctrl+1.
        uint16_t plain, shift, ctrl;
    } cases[] = {
        {"Enter", 0x1C0D, 0x1C0D, 0x1C0A},
        {"Esc", 0x011B, 0x011B, 0x011B},
        {"Backspace", 0x0E08, 0x0E08, 0x0E7F},
        {"Tab", 0x0F09, 0x0F00, 0x9400},
        {"Space", 0x3920, 0x3920, 0x3920},
        {"Up", 0x48E0, 0x48E0, 0x8DE0},
        {"Down", 0x50E0, 0x50E0, 0x91E0},
        {"Left", 0x4BE0, 0x4BE0, 0x73E0},
        {"Right", 0x4DE0, 0x4DE0, 0x74E0},
        {"Home", 0x47E0, 0x47E0, 0x77E0},
        {"End", 0x4FE0, 0x4FE0, 0x75E0},
        {"Insert", 0x52E0, 0x52E0, 0x92E0},
        {"Delete", 0x53E0, 0x53E0, 0x93E0},
        {"PgUp", 0x49E0, 0x49E0, 0x84E0},
        {"PgDn", 0x51E0, 0x51E0, 0x76E0},
        {"KpEnter", 0xE00D, 0xE00D, 0xE00A},
        {"F1", 0x3B00, 0x5400, 0x5E00},
        {"F10", 0x4400, 0x5D00, 0x6700},
        {"F12", 0x8600, 0x8800, 0x8A00},
        {"a", 0x1E61, 0x1E41, 0x1E01},
        {"c", 0x2E63, 0x2E43, 0x2E03},
        {"1", 0x0231, 0x0221, 0},
        {"Kp8", 0x4838, 0x4800, 0x8D00},
    };
    for (const Case& c : cases) {
        const kt::KeyDef* key = kt::find_key(c.name);
        // Must stop the test here, since the checks below dereference the pointer.
        ASSERT_NE(key, nullptr) << c.name;
        EXPECT_EQ(kt::key_word(*key, false, false), c.plain) << c.name;
        EXPECT_EQ(kt::key_word(*key, true, false), c.shift) << c.name;
        EXPECT_EQ(kt::key_word(*key, false, true), c.ctrl) << c.name;
    }
    // Compares pointers: both spellings must reach the same entry, so lookup ignores case. The
    // PgDn row above has already ruled out two nulls.
    EXPECT_EQ(kt::find_key("pgdn"), kt::find_key("PgDn"));
    EXPECT_EQ(kt::find_key("NoSuchKey"), nullptr);
}

TEST(Keys, TableIsConsistent) {
    std::set<std::string> names;
    std::set<uint16_t> plain_words;
    for (const kt::KeyDef& key : kt::key_table()) {
        EXPECT_TRUE(names.insert(key.name).second) << "name twice: " << key.name;
        EXPECT_NE(key.plain, 0) << key.name;
        // insert() reports false in second when the word is already present, so two keys may not
        // share an unshifted word. Enter (0x1C0D) and KpEnter (0xE00D) differ only in the high
        // byte.
        EXPECT_TRUE(plain_words.insert(key.plain).second) << "word twice: " << key.name;
        EXPECT_EQ(key.plain >> 8 == 0, false) << key.name;  // every key has a scan code
    }
}

TEST(Keys, TypedCharacters) {
    struct Case {
        uint8_t c;
        // A shifted character keeps its key's scan code: '0' and ')' both have 0x0B. A character
        // without a key gets scan code 0, so 0x82 becomes 0x0082.
        uint16_t word;
    } cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'0', 0x0B30}, {')', 0x0B29}, {'\\', 0x2B5C}, {' ', 0x3920}, {'\r', 0x1C0D}, {'.', 0x342E}, {'_', 0x0C5F}, {0x82, 0x0082},  // é has no key on the US keyboard: Alt+keypad style
        {0xE0, 0x00E0},                                                                                                                                                          // the grey keys' marker is not typed as Home
    };
    for (const Case& c : cases) EXPECT_EQ(kt::key_word_for_char(c.c), c.word) << int(c.c);
}

TEST(Country, FromTheHostLocale) {
    struct Case {
        const char *lc_all, *lc_messages, *lang;
        // The language part decides: de_CH gives 49 like de_DE, and a bare nl gives 31. en_GB, C
        // and no locale at all give 1.
        uint16_t country;
    } cases[] = {
        {nullptr, nullptr, "fr_FR.UTF-8", 33},
        {nullptr, nullptr, "es_ES", 34},
        {nullptr, nullptr, "it_IT.UTF-8", 39},
        {nullptr, nullptr, "de_DE.UTF-8", 49},
        {nullptr, nullptr, "de_CH", 49},
        {nullptr, nullptr, "nl_NL", 31},
        {nullptr, nullptr, "nl", 31},
        {nullptr, nullptr, "en_GB.UTF-8", 1},
        {nullptr, nullptr, "C", 1},
        {nullptr, nullptr, nullptr, 1},
        {"it_IT", "fr_FR", "de_DE", 39},  // LC_ALL first
        {"", "fr_FR", "de_DE", 33},       // empty ones are skipped
        {nullptr, "", "es_ES@euro", 34},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kt::country_from_locale(c.lc_all, c.lc_messages, c.lang), c.country)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST(Country, InformationBlockLayout) {
    for (uint16_t country : {1, 31, 32, 33, 34, 39, 41, 49, 61}) {
        // Four bytes larger than the block, so the returned size must be the block's and not the
        // buffer's.
        uint8_t buf[kt::COUNTRY_INFO_SIZE + 4] = {};
        ASSERT_EQ(kt::fill_country_info(country, buf, sizeof buf), kt::COUNTRY_INFO_SIZE);
        EXPECT_EQ(buf[0], 1);
        // Words are stored low byte first. The length leaves out the id byte and itself, three
        // bytes in all, so a 41-byte block says 38.
        EXPECT_EQ(buf[1] | buf[2] << 8, kt::COUNTRY_INFO_SIZE - 3);
        EXPECT_EQ(buf[3] | buf[4] << 8, country);
        EXPECT_EQ(buf[5] | buf[6] << 8, 437);
        EXPECT_LE(buf[7], 2);  // date format
    }
    // Just enough for the id, the length and the country word: a short buffer gets the block's
    // beginning, and the result is the bytes written.
    uint8_t five[5];
    EXPECT_EQ(kt::fill_country_info(41, five, 5), 5u);
    EXPECT_EQ(five[3] | five[4] << 8, 41);
}

}  // namespace
