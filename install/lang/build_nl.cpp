// The Dutch build: one fixed language, numbered after the five others, and a
// wider band for its longer size labels.
#include "lang/tables.h"

const BuildParameters build_parameters = {
    {nullptr, nullptr, nullptr, nullptr, nullptr, dutch_messages},
    {"ENG", "FRE", "GER", "SPA", "ITA", "NL"},
    "EFGSID",
    {},
    "KESTR_ld.CMP",
    "KESTRANE",
    {64, 240, 512, 72},
    {24, 224, 432},
    {16, 224, 608, 24},
    {48, 248, 456},
};
