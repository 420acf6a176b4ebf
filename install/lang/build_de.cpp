// The German build: one fixed language and its own game directory name.
#include "lang/tables.h"

const BuildParameters build_parameters = {
    .language_tables = {nullptr, nullptr, german_messages, nullptr, nullptr, nullptr},
    .flags = {},
    .archive_template = "KESTR_Gd.CMP",
    .default_dir_name = KT_BUILD_FOLDER,  // the row's game name in capitals
    .drive_list_rect = {128, 240, 384, 72},
    .size_box_x = {64, 240, 416},
    .size_band_rect = {48, 224, 544, 24},
    .size_label_x = {88, 264, 440},
};
