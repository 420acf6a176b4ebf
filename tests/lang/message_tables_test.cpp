// The message tables of one installer build: exact bytes where a slip is easy
// (code page 437 letters, double and trailing spaces), and properties every
// text must have so that printf and the text panel treat it right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lang/lang.h"

namespace {

// Checks the one build that KT_TEST_BUILD selects at compile time, reached through this reference.
// The same switch picks carried, the languages whose tables must be present, and exact_texts, the
// spot checks of single messages. One test compares those spot checks, another scans each message
// of the carried tables using the helpers below, and a third makes sure that languages outside
// carried have no table. The remaining tests compare the record's letters, names and screen
// positions with fixed values. Nothing here is modified, so the tests can run in any order.
const BuildParameters& build = build_parameters;

// language indexes language_tables and message indexes the table found there; bytes is the whole
// expected text, compared up to its terminating zero.
struct ExactText {
    int16_t language;
    int message;
    const char* bytes;
};

#if KT_TEST_BUILD == 0
const std::vector<int16_t> carried = {LANG_ENGLISH, LANG_FRENCH, LANG_SPANISH, LANG_ITALIAN};
// A literal is split after an escape when the next letter is a hex digit: in "cr\x82" "er" the e
// would otherwise be read as part of the escape. Before a letter such as n, as in
// "Instalaci\xA2n", no split is needed.
const ExactText exact_texts[] = {
    {LANG_FRENCH, 25,
     "Impossible de cr\x82"
     "er le fichier \"%s\"."},
    {LANG_FRENCH, 6, "L'erreur suivante s'est produite /n/n"},
    {LANG_FRENCH, 14,
     "Votre syst\x8A"
     "me"},
    {LANG_FRENCH, 18, "Espace disque libre "},
    {LANG_FRENCH, 30,
     "Installation abandonn\x82"
     "e "},
    {LANG_FRENCH, 33, "Impossible d'allouer de la m\x82moire \x85 l'espace de travail "},
    {LANG_ENGLISH, 11, "Normal  - "},
    {LANG_ENGLISH, 12, "Large   - "},
    {LANG_ENGLISH, 6, "The following error occured/n/n"},
    {LANG_SPANISH, 10, "M\xA1nimo - "},
    {LANG_SPANISH, 1, "Abortar"},
    {LANG_SPANISH, 3, "Abortar"},
    {LANG_SPANISH, 30, "Instalaci\xA2n interrumpida"},
    {LANG_SPANISH, 32, "Error de lectura en el fichero  comprimido %s."},
    {LANG_ITALIAN, 5, "Unit\x85 Disco"},
    {LANG_ITALIAN, 24, "Inabile a trovare file\"%s\"."},
    {LANG_ITALIAN, 6, "Si \x8A verificato il seguente errore/n/n"},
};
#elif KT_TEST_BUILD == 1
const std::vector<int16_t> carried = {LANG_GERMAN};
// Message 31 has no placeholder in German, which is why expected_conversions makes an exception
// for it.
const ExactText exact_texts[] = {
    {LANG_GERMAN, 24,
     "\x99"
     "ffnen der Archiv-Datei nicht m\x94glich \"%s\""},
    {LANG_GERMAN, 26, "File error reading from file \"%s\"."},
    {LANG_GERMAN, 31, "Die entpackte Datei hat einen CRC Fehler"},
    {LANG_GERMAN, 11, "Normal  - "},
    {LANG_GERMAN, 13, "KB"},
};
#elif KT_TEST_BUILD == 2
const std::vector<int16_t> carried = {LANG_DUTCH};
const ExactText exact_texts[] = {
    {LANG_DUTCH, 1, "Stoppen"},
    {LANG_DUTCH, 8, "Station %c: (%sM) heeft %sKb vrij"},
    {LANG_DUTCH, 22,
     "Bestanden worden ge\x8Bnstalleerd. Je kunt de installatie op ieder moment stoppen door "
     "AFBREKEN te selecteren. Je moet dan wel de reeds gekopieerde bestanden met de hand "
     "verwijderen."},
};
#else
#error "a build of the root list without its cases here"
#endif

// The printf conversions a caller passes for each message number; a text
// with other placeholders would read the wrong arguments.
std::string expected_conversions(int16_t language, int message) {
    // Each letter stands for one argument, in the order passed. The order matters as much as the
    // number: "cs" and "sc" would take the same two arguments wrongly.
    switch (message) {
    case 7:
        return "dsc";
    case 8:
        return "css";
    case 20:
    case 23:
        return "cs";
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 32:
        return "s";
    case 31:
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
    for (const ExactText& t : exact_texts) {
        SCOPED_TRACE("language " + std::to_string(t.language) + " message " + std::to_string(t.message));
        // An assertion rather than an expectation, since the next line indexes the table and a
        // null one would crash the run.
        ASSERT_NE(build.language_tables[t.language], nullptr);
        EXPECT_STREQ(build.language_tables[t.language][t.message], t.bytes);
    }
}

TEST(MessageTables, EveryTextIsCodePage437WithPanelBreaksAndTheCallersPlaceholders) {
    for (int16_t language : carried) {
        const char* const* table = build.language_tables[language];
        ASSERT_NE(table, nullptr) << "language " << language;
        for (int m = 0; m < MESSAGE_COUNT; ++m) {
            SCOPED_TRACE("language " + std::to_string(language) + " message " + std::to_string(m));
            const char* text = table[m];
            ASSERT_NE(text, nullptr);
            EXPECT_GT(std::strlen(text), 0u);
            for (const char* p = text; *p; ++p) {
                // Plain char may be signed; \x82 would then be -126 and fail the lower bound of
                // 0x20 instead of reaching the accent check.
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
        // Looked up for each language number, not just the carried ones, so a table that slipped
        // into the wrong build fails as surely as a missing one.
        bool wanted = std::find(carried.begin(), carried.end(), n) != carried.end();
        EXPECT_EQ(build.language_tables[n] != nullptr, wanted) << "language " << n;
        EXPECT_EQ(carries_language(build, n), wanted) << "language " << n;
    }
    // Build 0 carries four languages and must offer the choice; builds 1 and 2 carry one each and
    // must not. Only for those two is first_language checked, as it then has a single possible
    // answer.
    EXPECT_EQ(offers_language_choice(build), carried.size() > 1);
    if (carried.size() == 1) {
        EXPECT_EQ(first_language(build), carried[0]);
    }
    // Flags exist only where there is a choice: the international build.
    for (int16_t n = 0; n < LANGUAGE_COUNT; ++n) {
        const uint8_t* flag = build.flags[n];
        bool wanted = KT_TEST_BUILD == 0 && n != LANG_GERMAN && n != LANG_DUTCH;
        ASSERT_EQ(flag != nullptr, wanted) << "language " << n;
        // Null is the right answer for a language without a flag, so the assertion above can pass
        // with nothing to read here.
        if (flag) {
            // The header holds two 16-bit numbers, low byte first: 40h 00h gives 64 and 20h 00h
            // gives 32. The shift binds tighter than the or.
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

TEST(BuildParameters, ArchiveNameDirectoryAndLanguageCodes) {
    const char* const codes[] = {"ENG", "FRE", "GER", "SPA", "ITA", "NL"};
    // Only build 2 is held to a sixth code, "NL"; for the others the entry is not read.
    int entries = KT_TEST_BUILD == 2 ? 6 : 5;
    for (int n = 0; n < entries; ++n) EXPECT_STREQ(build.language_codes[n], codes[n]);
    switch (KT_TEST_BUILD) {
    case 0:
        EXPECT_STREQ(build.language_letters, "EFGSI");
        EXPECT_STREQ(build.archive_template, "KESTR_Ed.CMP");
        EXPECT_STREQ(build.default_dir_name, "KESTRANE");
        break;
    case 1:
        // The same five letters as in build 0 although this build carries German alone, so
        // language_letters is no list of the tables present.
        EXPECT_STREQ(build.language_letters, "EFGSI");
        EXPECT_STREQ(build.archive_template, "KESTR_Gd.CMP");
        EXPECT_STREQ(build.default_dir_name, "ORLAVEN");
        EXPECT_EQ(build.drive_list_rect[0], 128);
        EXPECT_EQ(build.drive_list_rect[2], 384);
        break;
    case 2:
        EXPECT_STREQ(build.language_letters, "EFGSID");
        EXPECT_STREQ(build.archive_template, "KESTR_ld.CMP");
        EXPECT_STREQ(build.default_dir_name, "KESTRANE");
        // Together with the loop after the switch this also fixes the first label, at 24 + 24 =
        // 48.
        EXPECT_EQ(build.size_box_x[0], 24);
        EXPECT_EQ(build.size_band_rect[2], 608);
        break;
    }
    // The size labels sit 24 pixels right of their boxes in every build.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(build.size_label_x[i], build.size_box_x[i] + 24);
}

}  // namespace
