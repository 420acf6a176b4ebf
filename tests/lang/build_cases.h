// What one build must hold and do, for the tests of that build: each row of
// the root build list has its cases in tests/lang/cases_<build>.cpp
// (library kt_test_build_cases_<build>), linked into the build's test
// programs beside the build's own library.
#pragma once

#include <cstdint>
#include <span>

struct ExactText {
    int16_t language;
    int message;
    const char* bytes;
};

struct CarriedLanguage {
    int16_t language;
    const char* archive;  // the archive of the Minimum install in it
    const char* code;     // what install.dat says after LANGUAGE=
};

struct BuildCases {
    // The languages with a table, by number; the first is the one the
    // tests start in.
    std::span<const CarriedLanguage> carried;
    // Texts where a slip is easy: code page 437 letters, double and
    // trailing spaces.
    std::span<const ExactText> exact_texts;
    bool flag_buttons;  // whether the carried languages have flags to click
    const char* archive_template;
    const char* default_dir_name;
    int16_t drive_list_rect[4];
    int16_t size_box_x[3];
    int16_t size_band_rect[4];
};

// Constant-initialised (constinit), so that other tests' tables may be made
// from it before main.
extern const BuildCases build_cases;
