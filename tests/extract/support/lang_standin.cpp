// The build parameters the extraction reads, for one build chosen by
// KT_STANDIN_BUILD (0 international, 1 German, 2 Dutch).
#include "lang/lang.h"

#ifndef KT_STANDIN_BUILD
// Without a choice from the build, the international one is made.
#define KT_STANDIN_BUILD 0
#endif

int16_t language_index = KT_STANDIN_BUILD == 1 ? LANG_GERMAN : KT_STANDIN_BUILD == 2 ? LANG_DUTCH
                                                                                     : LANG_ENGLISH;
// The codes and the letters below share one order: index 2 is "GER" and 'G'.
const char* const language_codes[] = {"ENG", "FRE", "GER", "SPA", "ITA", "NL"};
const char language_letters[] = "EFGSID";
#if KT_STANDIN_BUILD == 1
extern const BuildKind build_kind = BUILD_GERMAN;
// Twelve characters of an 8.3 name and the terminator fill the 13 bytes exactly.
extern const char archive_template[13] = "KESTR_Gd.CMP";
#elif KT_STANDIN_BUILD == 2
extern const BuildKind build_kind = BUILD_DUTCH;
extern const char archive_template[13] = "KESTR_ld.CMP";
#else
extern const BuildKind build_kind = BUILD_INTERNATIONAL;
extern const char archive_template[13] = "KESTR_Ed.CMP";
#endif
