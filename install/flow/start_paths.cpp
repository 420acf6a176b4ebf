/*
 * Works out two directories from DOS and the program's path: the one the installer was started in
 * and the one its program lies in. read_start_dir must run first, because read_source_dir fills
 * gaps in the path from start_dir.
 */
#include "flow/start_paths.h"

#include <cstring>

#include "platform/ascii_case.h"
#include "platform/pc.h"
#include "spine/state.h"
#include "spine/text.h"

namespace {

void copy_path(char* out, const char* text) { copy_text(out, text, PATH_SIZE); }
void append_path(char* out, const char* text) { append_text(out, text, PATH_SIZE); }

}  // namespace

void read_start_dir() {
    Regs r;
    // DOS function 19h returns the current drive in AL, 0 for A:.
    r.ax = 0x1900;
    int86(0x21, r);
    char dir[64] = "";
    // If the directory can't be read, start_dir becomes the drive's root.
    if (dos_getcwd(0, dir) != 0) dir[0] = '\0';
    start_dir[0] = static_cast<char>('A' + reg_lo(r.ax));
    start_dir[1] = ':';
    start_dir[2] = '\\';
    start_dir[3] = '\0';
    append_path(start_dir, dir);
    ascii_upper_text(start_dir);
}

void program_dir(char* out, const char* program_path) {
    copy_path(out, program_path);
    ascii_upper_text(out);
    char* cut = std::strrchr(out, '\\');
    if (cut == nullptr) return;
    // Keeps a root's backslash: D:\SETUP.EXE gives D:\, but C:\CD\SETUP.EXE gives C:\CD.
    if (cut == out + 2 && out[1] == ':') ++cut;
    *cut = '\0';
}

void read_source_dir(const char* program_path) {
    char full[PATH_SIZE] = "";
    const char* rest = program_path ? program_path : "";
    bool has_drive = rest[0] != '\0' && rest[1] == ':';
    if (has_drive && rest[2] == '\\') {
        copy_path(full, rest);
    } else {
        // A relative path names a file below the current directory of its
        // drive; only the start drive's directory is known here.
        if (has_drive && ascii_upper(rest[0]) != start_dir[0]) {
            full[0] = rest[0];
            full[1] = ':';
            full[2] = '\\';
            full[3] = '\0';
        } else {
            copy_path(full, start_dir);
        }
        if (has_drive) rest += 2;
        // A leading backslash counts from the root, so only the drive is kept.
        if (rest[0] == '\\') {
            full[3] = '\0';
            ++rest;
        }
        // A root already ends in a backslash.
        if (std::strlen(full) > 3 && rest[0] != '\0') append_path(full, "\\");
        append_path(full, rest);
    }
    program_dir(source_dir, full);
}
