// The Dutch build's cases.
#include "build_cases.h"
#include "lang/lang.h"

namespace {

// Supplies the expectations for a build with Dutch alone, where the shared tests want
// first_language to return this row's language.
const CarriedLanguage carried[] = {{LANG_DUTCH, "KESTR_D1.CMP", "NL"}};

// The drive line's %c, %s, %s must keep this order, which expected_conversions spells css.
const ExactText exact_texts[] = {
    {LANG_DUTCH, MSG_QUIT, "Stoppen"},
    {LANG_DUTCH, MSG_DRIVE_LINE, "Station %c: (%sM) heeft %sKb vrij"},
    {LANG_DUTCH, MSG_HELP_INSTALLING,
     "Bestanden worden ge\x8Bnstalleerd. Je kunt de installatie op ieder moment stoppen door "
     "AFBREKEN te selecteren. Je moet dan wel de reeds gekopieerde bestanden met de hand "
     "verwijderen."},
};

}  // namespace

// With these boxes the labels are expected at 48, 248 and 456.
constinit const BuildCases build_cases = {
    .carried = carried,
    .exact_texts = exact_texts,
    .flag_buttons = false,
    .archive_template = "KESTR_ld.CMP",
    .default_dir_name = "KESTRANE",
    .drive_list_rect = {64, 240, 512, 72},
    .size_box_x = {24, 224, 432},
    .size_band_rect = {16, 224, 608, 24},
};
