// The German build's cases.
#include "build_cases.h"
#include "lang/lang.h"
#include "spine/fatal_error.h"

namespace {

// Supplies the expectations for a build whose sole language is German, so the shared tests look
// for one table, no language choice and no flags.
const CarriedLanguage carried[] = {{LANG_GERMAN, "KESTR_G1.CMP", "GER"}};

// The first literal is split after \x99 because a hex escape runs on through hex digits and would
// swallow the ff of ffnen.
const ExactText exact_texts[] = {
    {LANG_GERMAN, fatal_error_message(errFindFile),
     "\x99"
     "ffnen der Archiv-Datei nicht m\x94glich \"%s\""},
    {LANG_GERMAN, fatal_error_message(errReadFile), "File error reading from file \"%s\"."},
    {LANG_GERMAN, fatal_error_message(errCrc), "Die entpackte Datei hat einen CRC Fehler"},
    {LANG_GERMAN, MSG_SIZE_NORMAL, "Normal  - "},
    {LANG_GERMAN, MSG_KB, "KB"},
};

}  // namespace

constinit const BuildCases build_cases = {
    .carried = carried,
    .exact_texts = exact_texts,
    .flag_buttons = false,
    .archive_template = "KESTR_Gd.CMP",
    .default_dir_name = "ORLAVEN",
    .drive_list_rect = {128, 240, 384, 72},
    .size_box_x = {64, 240, 416},
    .size_band_rect = {48, 224, 544, 24},
};
