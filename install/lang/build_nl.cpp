// The Dutch build: one fixed language, numbered after the five others, and a
// wider band for its longer size labels.
#include "lang/tables.h"

const char* const language_codes[] = {"ENG", "FRE", "GER", "SPA", "ITA", "NL"};
const char language_letters[] = "EFGSID";
const char* const* const language_tables[] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    dutch_messages,
};
const uint16_t allowed_languages = 1u << LANG_DUTCH;

const BuildKind build_kind = BUILD_DUTCH;
const int16_t build_language = LANG_DUTCH;
const char archive_template[13] = "KESTR_ld.CMP";
const char default_dir_name[] = "KESTRANE";
const int16_t drive_list_rect[4] = {64, 240, 512, 72};
const int16_t size_box_x[3] = {24, 224, 432};
const int16_t size_band_rect[4] = {16, 224, 608, 24};
const int16_t size_label_x[3] = {48, 248, 456};
