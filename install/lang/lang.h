// Message tables and the build parameters of the three installer builds.
// Each build links exactly one of lang_intl / lang_de / lang_nl.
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

inline constexpr int MESSAGE_COUNT = 34;
using MessageTable = const char* const[MESSAGE_COUNT];

extern const char* const* messages;  // the current language's table
extern int16_t language_index;

extern const char* const language_codes[];          // "ENG", "FRE", "GER", "SPA", "ITA" (+ "NL")
extern const char language_letters[];               // "EFGSI" ("EFGSID")
extern const char* const* const language_tables[];  // by language number; null where absent
extern const uint16_t allowed_languages;            // bit n: language n can be chosen
// By language number, the 64x32 picture (gfx Image format) of its language
// button; null where a language has none (every entry outside the
// international build).
extern const uint8_t* const flag_bitmaps[5];

// Build parameters.
enum BuildKind : uint8_t { BUILD_INTERNATIONAL,
                           BUILD_GERMAN,
                           BUILD_DUTCH };
extern const BuildKind build_kind;
extern const int16_t build_language;      // fixed language (German/Dutch builds)
extern const char archive_template[13];   // "KESTR_Ed.CMP" ...
extern const char default_dir_name[];     // "KESTRANE" / "ORLAVEN"
extern const int16_t drive_list_rect[4];  // x, y, width, height
extern const int16_t size_box_x[3];
extern const int16_t size_band_rect[4];  // band behind the size labels
extern const int16_t size_label_x[3];
