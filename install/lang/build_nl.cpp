// The Dutch build: one fixed language, numbered after the five others, and a
// wider band for its longer size labels.
#include "lang/tables.h"

const BuildParameters build_parameters = {
    .language_tables = {nullptr, nullptr, nullptr, nullptr, nullptr, dutch_messages},
    .flags = {},
    .archive_template = "KESTR_ld.CMP",
    .default_dir_name = KT_BUILD_FOLDER,  // the row's game name in capitals
    .drive_list_rect = {64, 240, 512, 72},
    .size_box_x = {24, 224, 432},
    .size_band_rect = {16, 224, 608, 24},
    .size_label_x = {48, 248, 456},
};
