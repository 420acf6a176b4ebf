// What the host says of the installer before it starts: its --help and
// --version, and the archives its folder should hold. The installer itself
// takes no arguments.
#include <cstdio>

#include "extract/extract.h"
#include "flow/installer_builds.h"
#include "flow/screens.h"
#include "lang/lang.h"
#include "platform/pc.h"
#include "spine/state.h"

namespace {

// By language number, as --version names the build's languages.
const char* const language_names[] = {"English", "French", "German", "Spanish", "Italian", "Dutch"};
// language_names is indexed by every number below this count, so a new language needs its name
// there as well.
constexpr int LANGUAGES = LANGUAGE_COUNT;
constexpr int SIZES = 3;

// Empty until installer_title builds it on its first call, then kept for the whole run.
char title_line[160];
// Thirteen bytes hold a DOS 8.3 name and its terminator.
char archive_names[LANGUAGES * SIZES][13];
// -1 means the names are not built yet, which 0 could not tell from a build without archives.
int archive_count = -1;

// build_parameters must be set before the first call, since the finished line is returned
// unchanged from then on.
const char* installer_title() {
    if (title_line[0] != '\0') return title_line;
    // A build of one language is called after it; the one with a choice is
    // the international build.
    const char* kind = offers_language_choice(build_parameters) ? "international"
                                                                : language_names[first_language(build_parameters)];
    // length counts the characters written so far, and the room left is computed unsigned, so it
    // must stay below 160. The longest title, international with all six names, takes 93.
    int length = std::snprintf(title_line, sizeof title_line, "Kestrane CD installer, %s build (", kind);
    // Empty before the first name, so that the comma stands only between names.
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
    // The first call fills the table whatever n it asks for; later calls only look names up.
    if (archive_count < 0) {
        archive_count = 0;
        for (int16_t language = 0; language < LANGUAGES; ++language) {
            if (!carries_language(build_parameters, language)) continue;
            // Names are packed without gaps: if a build carries languages 0 and 2 only, language
            // 2's three sizes are entries 3 to 5.
            for (int16_t size = 0; size < SIZES; ++size) format_archive_name(archive_names[archive_count++], build_parameters, language, size);
        }
    }
    // Numbers on either side of the list give null, so a caller can count up from 0 until it gets
    // one.
    return n >= 0 && n < archive_count ? archive_names[n] : nullptr;
}

constexpr int BUILD_ROWS = static_cast<int>(sizeof installer_build_rows / sizeof installer_build_rows[0]);
constexpr int OTHER_FILES_MAX = BUILD_ROWS * LANGUAGES * SIZES;
char other_names[OTHER_FILES_MAX][13];
// Runs parallel to other_names: entry n points to the line in whose_lines for the build that reads
// file n. All names of one build share that line, so it must outlive the call.
const char* other_whose[OTHER_FILES_MAX];
char whose_lines[BUILD_ROWS][80];
int other_count = -1;

// Every archive the other builds of the root list read, by their letters.
const char* other_build_archive(int n, const char** whose) {
    if (other_count < 0) {
        other_count = 0;
        for (int row = 0; row < BUILD_ROWS; ++row) {
            const InstallerBuildRow& build = installer_build_rows[row];
            // The running build's own row is left out, known by its letters; its archives come
            // from installer_archive.
            if (archive_letters_are(build_parameters, build.letters)) continue;
            std::snprintf(whose_lines[row], sizeof whose_lines[row], "%s: use %s", build.cd, build.program);
            // Room for all three sizes is checked before a letter is begun, so a letter is listed
            // with every size or not at all.
            for (const char* letter = build.letters; *letter && other_count + SIZES <= OTHER_FILES_MAX; ++letter) {
                for (int16_t size = 0; size < SIZES; ++size) {
                    format_archive_name_for_letter(other_names[other_count], build_parameters, *letter, size);
                    // The count moves on only here, after both the name and its owner are stored
                    // under the same index.
                    other_whose[other_count++] = whose_lines[row];
                }
            }
        }
    }
    // On null *whose is left as it was, so it may be read only after a name came back.
    if (n < 0 || n >= other_count) return nullptr;
    *whose = other_whose[n];
    return other_names[n];
}

// The directory screen edits the name of the game's directory.
const char* screen_typed_text(int screen) { return screen == 1 ? dir_name_chars() : nullptr; }

// DIR_NAME_SIGNS is pasted in from screens.h, so a change to that list shows in the help by
// itself.
const char installer_help[] =
    "Keys (everything can be done with the keyboard; Ctrl-C, Ctrl-Break and\n"
    "closing the window quit on every screen):\n"
    "  drive selection  Up/Down: the drive; Left/Right: the language\n"
    "                   (international build); Enter: on; Esc: quit\n"
    "  directory        letters, digits and the signs " DIR_NAME_SIGNS
    "\n"
    "                   type into the name, no other character (the first\n"
    "                   replaces the default name); Left, Right, Home, End move\n"
    "                   the caret; Insert: insert or overwrite; Delete,\n"
    "                   Backspace, Ctrl+Backspace delete; Esc deletes the whole\n"
    "                   name; Enter: on\n"
    "  install size     Left/Up and Right/Down: the size; 1, 2, 3: Minimum,\n"
    "                   Normal, Large; Enter: install; Esc: quit\n"
    "  installation     Enter or Esc: abort\n"
    "  finished         Enter or Esc: end, in the game's directory\n"
    "  error message    Enter or Esc: close it; the installer ends (exit code 10)\n";

// Plain text for the host to show; changing a number here does not change what the installer
// returns.
const char installer_exit_codes[] =
    "  0   the installer ended normally (installed, or quit)\n"
    "  10  an error or an aborted installation, after its error message (in a\n"
    "      scripted run also when the script has no step left for the message)\n";

}  // namespace

// A const object at namespace scope is local to its file unless it is declared extern. The title
// and the archive lists are given as functions, so they are built only when asked for.
extern const DosProgramAbout dos_program_about = {
    .title = installer_title,
    .help = installer_help,
    .exit_codes = installer_exit_codes,
    .takes_arguments = false,
    .own_file = installer_archive,
    .screens = SCREEN_COUNT,
    .typed_text = screen_typed_text,
    .other_file = other_build_archive,
};
