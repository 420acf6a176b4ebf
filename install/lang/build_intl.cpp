// The international build: English, French, Spanish and Italian, chosen from
// the DOS country at start-up and changeable on the drive screen.
#include "lang/tables.h"

const char* const language_codes[] = {"ENG", "FRE", "GER", "SPA", "ITA"};
const char language_letters[] = "EFGSI";
const char* const* const language_tables[] = {
    english_messages,
    french_messages,
    nullptr,
    spanish_messages,
    italian_messages,
};
const uint16_t allowed_languages = 0x1B;

const BuildKind build_kind = BUILD_INTERNATIONAL;
const int16_t build_language = LANG_ENGLISH;
const char archive_template[13] = "KESTR_Ed.CMP";
const char default_dir_name[] = "KESTRANE";
const int16_t drive_list_rect[4] = {64, 240, 512, 72};
const int16_t size_box_x[3] = {64, 240, 416};
const int16_t size_band_rect[4] = {48, 224, 544, 24};
const int16_t size_label_x[3] = {88, 264, 440};
