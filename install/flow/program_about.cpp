// What the host says of the installer before it starts: its --help and
// --version, and the archives its folder should hold. The installer itself
// takes no arguments.
#include <cstdio>

#include "extract/extract.h"
#include "lang/lang.h"
#include "platform/pc.h"
#include "spine/state.h"

namespace {

// By language number, as --version names the build's languages.
const char* const language_names[] = {"English", "French", "German", "Spanish", "Italian", "Dutch"};
constexpr int LANGUAGES = LANGUAGE_COUNT;
constexpr int SIZES = 3;

char title_line[160];
char archive_names[LANGUAGES * SIZES][13];
int archive_count = -1;

const char* installer_title() {
    if (title_line[0] != '\0') return title_line;
    // A build of one language is called after it; the one with a choice is
    // the international build.
    const char* kind = offers_language_choice(build_parameters) ? "international"
                                                                : language_names[first_language(build_parameters)];
    int length = std::snprintf(title_line, sizeof title_line, "Kestrane CD installer, %s build (", kind);
    const char* separator = "";
    for (int language = 0; language < LANGUAGES; ++language) {
        if (!carries_language(build_parameters, language)) continue;
        length += std::snprintf(title_line + length, sizeof title_line - static_cast<size_t>(length), "%s%s", separator,
                                language_names[language]);
        separator = ", ";
    }
    std::snprintf(title_line + length, sizeof title_line - static_cast<size_t>(length), ")");
    return title_line;
}

// Every archive the build may read: each of its languages in each size.
const char* installer_archive(int n) {
    if (archive_count < 0) {
        archive_count = 0;
        for (int16_t language = 0; language < LANGUAGES; ++language) {
            if (!carries_language(build_parameters, language)) continue;
            for (int16_t size = 0; size < SIZES; ++size) format_archive_name(archive_names[archive_count++], build_parameters, language, size);
        }
    }
    return n >= 0 && n < archive_count ? archive_names[n] : nullptr;
}

const char installer_help[] =
    "Keys (everything can be done with the keyboard; Ctrl-C, Ctrl-Break and closing the window quit on every screen):\n"
    "  drive selection  Up/Down: the drive; Left/Right: the language (international build); Enter: on; Esc: quit\n"
    "  directory        letters, digits and \\ . _ ^ $ ~ ! # % & - { } @ ` ' ( ) type into the name (the first\n"
    "                   replaces the default name); Left, Right, Home, End move the caret; Insert: insert or\n"
    "                   overwrite; Delete, Backspace, Ctrl+Backspace delete; Esc deletes the whole name; Enter: on\n"
    "  install size     Left/Up and Right/Down: the size; 1, 2, 3: Minimum, Normal, Large; Enter: install; Esc: quit\n"
    "  installation     Enter or Esc: abort\n"
    "  finished         Enter or Esc: end, in the game's directory\n"
    "  error message    Enter or Esc: close it (the installer ends with exit code 10)\n";

const char installer_exit_codes[] =
    "  0   the installer ended normally (installed, or quit)\n"
    "  10  an error or an aborted installation (after its error message)\n";

}  // namespace

extern const DosProgramAbout dos_program_about = {
    .title = installer_title,
    .help = installer_help,
    .exit_codes = installer_exit_codes,
    .takes_arguments = false,
    .own_file = installer_archive,
    .screens = SCREEN_COUNT,
};
