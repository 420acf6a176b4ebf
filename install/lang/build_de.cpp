// The German build: one fixed language and its own game directory name.
#include "lang/tables.h"

const BuildParameters build_parameters = {
    {nullptr, nullptr, german_messages, nullptr, nullptr, nullptr},
    {"ENG", "FRE", "GER", "SPA", "ITA", nullptr},
    "EFGSI",
    {},
    "KESTR_Gd.CMP",
    "ORLAVEN",
    {128, 240, 384, 72},
    {64, 240, 416},
    {48, 224, 544, 24},
    {88, 264, 440},
};
