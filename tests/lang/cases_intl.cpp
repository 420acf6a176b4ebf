// The international build's cases.
#include "build_cases.h"
#include "lang/lang.h"
#include "spine/fatal_error.h"

namespace {

// Supplies the expectations for a build that carries four languages, which the shared tests read
// through build_cases. They want a table and a flag for each row here, a null table for every
// other language, and a language choice on offer. English stands first because the tests start in
// the first row.
const CarriedLanguage carried[] = {
    {LANG_ENGLISH, "KESTR_E1.CMP", "ENG"},
    {LANG_FRENCH, "KESTR_F1.CMP", "FRE"},
    {LANG_SPANISH, "KESTR_S1.CMP", "SPA"},
    {LANG_ITALIAN, "KESTR_I1.CMP", "ITA"},
};

// Where a letter from a to f follows a hex escape the literal is split, as after cr\x82, since the
// escape would otherwise read on as \x82e. Trailing spaces belong to the texts and are compared
// too.
const ExactText exact_texts[] = {
    {LANG_FRENCH, fatal_error_message(errCreateFile),
     "Impossible de cr\x82"
     "er le fichier \"%s\"."},
    {LANG_FRENCH, MSG_ERROR_HEADING, "L'erreur suivante s'est produite /n/n"},
    {LANG_FRENCH, MSG_YOUR_SYSTEM,
     "Votre syst\x8A"
     "me"},
    {LANG_FRENCH, MSG_DISK_FREE_SPACE, "Espace disque libre "},
    {LANG_FRENCH, fatal_error_message(errAborted),
     "Installation abandonn\x82"
     "e "},
    {LANG_FRENCH, fatal_error_message(errNoMemory), "Impossible d'allouer de la m\x82moire \x85 l'espace de travail "},
    {LANG_ENGLISH, MSG_SIZE_NORMAL, "Normal  - "},
    {LANG_ENGLISH, MSG_SIZE_LARGE, "Large   - "},
    {LANG_ENGLISH, MSG_ERROR_HEADING, "The following error occured/n/n"},
    {LANG_SPANISH, MSG_SIZE_MINIMUM, "M\xA1nimo - "},
    {LANG_SPANISH, MSG_QUIT, "Abortar"},
    {LANG_SPANISH, MSG_ABORT, "Abortar"},
    {LANG_SPANISH, fatal_error_message(errAborted), "Instalaci\xA2n interrumpida"},
    {LANG_SPANISH, fatal_error_message(errPackedRead), "Error de lectura en el fichero  comprimido %s."},
    {LANG_ITALIAN, MSG_DRIVES, "Unit\x85 Disco"},
    {LANG_ITALIAN, fatal_error_message(errFindFile), "Inabile a trovare file\"%s\"."},
    {LANG_ITALIAN, MSG_ERROR_HEADING, "Si \x8A verificato il seguente errore/n/n"},
};

}  // namespace

// size_box_x also settles the labels, which the tests want 24 further right: 88, 264 and 440.
constinit const BuildCases build_cases = {
    .carried = carried,
    .exact_texts = exact_texts,
    .flag_buttons = true,
    .archive_template = "KESTR_Ed.CMP",
    .default_dir_name = "KESTRANE",
    .drive_list_rect = {64, 240, 512, 72},
    .size_box_x = {64, 240, 416},
    .size_band_rect = {48, 224, 544, 24},
};
