// The installer's builds as the CD maker's tool sees them (from the root
// CMakeLists.txt's rows, through installer_builds.h): the languages each
// can unpack by archive letter, the sizes and the archives' names.
#pragma once

#include <string>
#include <vector>

#include "installer_builds.h"

namespace cmp {

struct Language {
    char letter;
    const char* name;
};

// `installer` is the internal name in the version block of that build's
// INSTALL.EXE.
struct CdBuild {
    const char* name;
    const char* title;
    const char* installer;
    std::vector<Language> languages;
};

inline const CdBuild cd_builds[] = {KT_CD_BUILDS};

// By size digit, 1 to 3.
inline const char* const size_names[] = {"Minimum", "Normal", "Large"};

// "KESTR_F2.CMP" for French (F) and the Normal size (1).
inline std::string archive_name(char letter, int size) {
    return std::string("KESTR_") + letter + static_cast<char>('1' + size) + ".CMP";
}

// "the Large English install" for an archive name some build looks for
// (archive_name_looked_for), from its letter and digit.
inline std::string install_of(const std::string& archive) {
    for (const CdBuild& b : cd_builds)
        for (const Language& l : b.languages)
            if (l.letter == archive[6])
                return std::string("the ") + size_names[archive[7] - '1'] + " " + l.name + " install";
    return "an install";
}

}  // namespace cmp
