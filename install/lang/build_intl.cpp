// The international build: English, French, Spanish and Italian, chosen from
// the DOS country at start-up and changeable on the drive screen.
#include "lang/tables.h"

const BuildParameters build_parameters = {
    {english_messages, french_messages, nullptr, spanish_messages, italian_messages, nullptr},
    {"ENG", "FRE", "GER", "SPA", "ITA", nullptr},
    "EFGSI",
    {flag_english, flag_french, nullptr, flag_spanish, flag_italian, nullptr},
    "KESTR_Ed.CMP",
    "KESTRANE",
    {64, 240, 512, 72},
    {64, 240, 416},
    {48, 224, 544, 24},
    {88, 264, 440},
};
