// What sets one installer build apart from the others: its languages and the
// few places where it names or lays out things differently. Each build's file
// in install/lang fills one record; start-up makes it current_build.
#pragma once

#include <cstdint>

enum : int16_t {
    LANG_ENGLISH = 0,
    LANG_FRENCH = 1,
    LANG_GERMAN = 2,
    LANG_SPANISH = 3,
    LANG_ITALIAN = 4,
    LANG_DUTCH = 5,
};
inline constexpr int LANGUAGE_COUNT = 6;

// By language number, the same in every build: the code written after
// LANGUAGE= in install.dat and the letter put into the archive's name.
inline constexpr const char* language_codes[LANGUAGE_COUNT] = {"ENG", "FRE", "GER", "SPA", "ITA", "NL"};
inline constexpr char language_letters[LANGUAGE_COUNT + 1] = "EFGSID";

struct BuildParameters {
    // By language number: the message table, null for a language the build
    // does not carry.
    const char* const* language_tables[LANGUAGE_COUNT];
    // By language number: the 64x32 picture (gfx Image format) on the
    // language's button, null where it has none.
    const uint8_t* flags[LANGUAGE_COUNT];
    char archive_template[13];  // "KESTR_Ed.CMP": letter and size digit put in
    const char* default_dir_name;
    int16_t drive_list_rect[4];  // x, y, width, height
    int16_t size_box_x[3];
    int16_t size_band_rect[4];  // the band behind the size labels
    int16_t size_label_x[3];
};

constexpr bool carries_language(const BuildParameters& build, int language) {
    return build.language_tables[language] != nullptr;
}

// A build of more than one language lets the user choose it on the drive
// screen; one of a single language starts in it and offers no choice.
constexpr bool offers_language_choice(const BuildParameters& build) {
    int carried = 0;
    for (int n = 0; n < LANGUAGE_COUNT; ++n) carried += carries_language(build, n) ? 1 : 0;
    return carried > 1;
}

// The one language of a build without a choice; the first carried otherwise.
constexpr int16_t first_language(const BuildParameters& build) {
    for (int16_t n = 0; n < LANGUAGE_COUNT; ++n)
        if (carries_language(build, n)) return n;
    return LANG_ENGLISH;
}

// Whether `letters` are the archive letters of the build's languages, in
// language order.
constexpr bool archive_letters_are(const BuildParameters& build, const char* letters) {
    for (int n = 0; n < LANGUAGE_COUNT; ++n) {
        if (!carries_language(build, n)) continue;
        if (*letters != language_letters[n]) return false;
        ++letters;
    }
    return *letters == '\0';
}
