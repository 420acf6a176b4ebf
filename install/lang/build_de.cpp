// The German build: one fixed language and its own game directory name.
#include "lang/tables.h"

const char* const language_codes[] = {"ENG", "FRE", "GER", "SPA", "ITA"};
const char language_letters[] = "EFGSI";
const char* const* const language_tables[] = {
    nullptr,
    nullptr,
    german_messages,
    nullptr,
    nullptr,
};
const uint16_t allowed_languages = 1u << LANG_GERMAN;

const BuildKind build_kind = BUILD_GERMAN;
const int16_t build_language = LANG_GERMAN;
const char archive_template[13] = "KESTR_Gd.CMP";
const char default_dir_name[] = "ORLAVEN";
const int16_t drive_list_rect[4] = {128, 240, 384, 72};
const int16_t size_box_x[3] = {64, 240, 416};
const int16_t size_band_rect[4] = {48, 224, 544, 24};
const int16_t size_label_x[3] = {88, 264, 440};
