// The message tables of one installer build: exact bytes where a slip is easy
// (code page 437 letters, double and trailing spaces), and properties every
// text must have so that printf and the text panel treat it right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "build_cases.h"
#include "lang/lang.h"
#include "spine/fatal_error.h"

namespace {

// Checks the one build that KT_TEST_BUILD selects at compile time, reached through this reference.
// The same switch picks carried, the languages whose tables must be present, and exact_texts, the
// spot checks of single messages. One test compares those spot checks, another scans each message
// of the carried tables using the helpers below, and a third makes sure that languages outside
// carried have no table. The remaining tests compare the record's letters, names and screen
// positions with fixed values. Nothing here is modified, so the tests can run in any order.
const BuildParameters& build = build_parameters;

const BuildCases& cases = build_cases;

// The printf conversions a caller passes for each message number; a text
// with other placeholders would read the wrong arguments.
std::string expected_conversions(int16_t language, int message) {
    switch (message) {
    case MSG_INSERT_DISK:
        return "dsc";
    case MSG_DRIVE_LINE:
        return "css";
    case MSG_HELP_DIRECTORY:
    case MSG_HELP_FINISHED:
        return "cs";
    case fatal_error_message(errFindFile):
    case fatal_error_message(errCreateFile):
    case fatal_error_message(errReadFile):
    case fatal_error_message(errWriteFile):
    case fatal_error_message(errMakeDir):
    case fatal_error_message(errPackedRead):
        return "s";
    case fatal_error_message(errCrc):
        return language == LANG_GERMAN ? "" : "s";
    default:
        return "";
    }
}

// Collects the character right after each percent sign, so "Station %c: (%sM) heeft %sKb vrij"
// gives "css". Flags, widths and length prefixes are not parsed: "%5d" would give "5" and so fail
// the comparison.
std::string conversions(const char* text) {
    std::string found;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        // Stepping here consumes the pair as a unit. In "%%s" the second percent sign is thus not
        // taken for the start of "%s", and nothing is collected.
        ++p;
        // Without this stop the loop's own ++p would step over the terminating zero and read past
        // the text.
        if (*p == '\0') break;
        if (*p != '%') found += *p;
    }
    return found;
}

// Every byte above 7Fh that the five languages use: the code page 437
// letters with accents. Anything else (a UTF-8 lead byte, a box-drawing
// glyph) means a text was encoded wrongly.
bool accented_letter(uint8_t byte) {
    static const uint8_t letters[] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x88, 0x8A, 0x8B, 0x8C, 0x8D, 0x90,
                                      0x93, 0x94, 0x95, 0x96, 0x97, 0x99, 0x9A, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
    // The array has no terminating zero, so its length comes from sizeof, which equals the element
    // count because the elements are single bytes.
    return std::memchr(letters, byte, sizeof letters) != nullptr;
}

TEST(MessageTables, ExactBytesOfTextsThatAreEasyToGetWrong) {
    for (const ExactText& t : cases.exact_texts) {
        SCOPED_TRACE("language " + std::to_string(t.language) + " message " + std::to_string(t.message));
        ASSERT_NE(build.language_tables[t.language], nullptr);
        EXPECT_STREQ(build.language_tables[t.language][t.message], t.bytes);
    }
}

TEST(MessageTables, EveryTextIsCodePage437WithPanelBreaksAndTheCallersPlaceholders) {
    for (const CarriedLanguage& carried : cases.carried) {
        int16_t language = carried.language;
        const char* const* table = build.language_tables[language];
        ASSERT_NE(table, nullptr) << "language " << language;
        for (int m = 0; m < MESSAGE_COUNT; ++m) {
            SCOPED_TRACE("language " + std::to_string(language) + " message " + std::to_string(m));
            const char* text = table[m];
            ASSERT_NE(text, nullptr);
            EXPECT_GT(std::strlen(text), 0u);
            for (const char* p = text; *p; ++p) {
                uint8_t byte = static_cast<uint8_t>(*p);
                EXPECT_GE(byte, 0x20) << "control byte in the text: a real line end instead of \"/n\"?";
                if (byte >= 0x80) {
                    EXPECT_TRUE(accented_letter(byte)) << "byte " << int(byte);
                }
            }
            EXPECT_EQ(conversions(text), expected_conversions(language, m));
        }
    }
}

TEST(MessageTables, OnlyTheBuildsOwnTablesArePresent) {
    for (int16_t n = 0; n < LANGUAGE_COUNT; ++n) {
        bool wanted = std::any_of(cases.carried.begin(), cases.carried.end(),
                                  [n](const CarriedLanguage& c) { return c.language == n; });
        EXPECT_EQ(build.language_tables[n] != nullptr, wanted) << "language " << n;
        EXPECT_EQ(carries_language(build, n), wanted) << "language " << n;
    }
    EXPECT_EQ(offers_language_choice(build), cases.carried.size() > 1);
    if (cases.carried.size() == 1) {
        EXPECT_EQ(first_language(build), cases.carried[0].language);
    }
    // Flags exist only where there is a choice, for each language carried.
    for (int16_t n = 0; n < LANGUAGE_COUNT; ++n) {
        const uint8_t* flag = build.flags[n];
        bool wanted = cases.flag_buttons && carries_language(build, n);
        ASSERT_EQ(flag != nullptr, wanted) << "language " << n;
        if (flag) {
            EXPECT_EQ(flag[0] | flag[1] << 8, 64) << "language " << n;
            EXPECT_EQ(flag[2] | flag[3] << 8, 32) << "language " << n;
        }
    }
}

// The tools know a build by its row in the root list; the installer by its
// record. Both must name the same languages.
TEST(BuildParameters, LanguagesAreThoseOfTheBuildsRow) {
    EXPECT_TRUE(archive_letters_are(build, KT_ROW_LETTERS)) << "the row's letters are " << KT_ROW_LETTERS;
}

TEST(BuildParameters, ArchiveNameDirectoryAndLayout) {
    EXPECT_STREQ(build.archive_template, cases.archive_template);
    EXPECT_STREQ(build.default_dir_name, cases.default_dir_name);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(build.drive_list_rect[i], cases.drive_list_rect[i]) << "drive list " << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(build.size_box_x[i], cases.size_box_x[i]) << "size box " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(build.size_band_rect[i], cases.size_band_rect[i]) << "size band " << i;
    // The size labels sit 24 pixels right of their boxes in every build.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(build.size_label_x[i], build.size_box_x[i] + 24);
}

}  // namespace
