// The international build: English, French, Spanish and Italian, chosen from
// the DOS country at start-up and changeable on the drive screen.
#include "lang/tables.h"

const BuildParameters build_parameters = {
    .language_tables = {english_messages, french_messages, nullptr, spanish_messages, italian_messages, nullptr},
    .flags = {flag_english, flag_french, nullptr, flag_spanish, flag_italian, nullptr},
    .archive_template = "KESTR_Ed.CMP",
    .default_dir_name = KT_BUILD_FOLDER,  // the row's game name in capitals
    .drive_list_rect = {64, 240, 512, 72},
    .size_box_x = {64, 240, 416},
    .size_band_rect = {48, 224, 544, 24},
    .size_label_x = {88, 264, 440},
};
