#include <cstring>

#include "extract/extract.h"
#include "platform/pc.h"
#include "spine/fatal_error.h"
#include "spine/state.h"

// Bounded to 79 characters: a longer result is cut, and the caller that must
// not accept a cut path checks the lengths first.
void join_path(char* dest, const char* dir, const char* name) {
    char joined[PATH_SIZE];
    size_t at = 0;
    for (const char* p = dir; *p && at < PATH_SIZE - 1; ++p)
        joined[at++] = *p;
    if (std::strlen(dir) > 3 && at < PATH_SIZE - 1)
        joined[at++] = '\\';
    for (const char* p = name; *p && at < PATH_SIZE - 1; ++p)
        joined[at++] = *p;
    joined[at] = 0;
    std::memcpy(dest, joined, at + 1);  // dest may be dir itself
}

// "X:" or "X:\": a drive's root, which always exists and which DOS can
// neither find nor make.
static bool is_drive_root(const char* path) {
    return path[0] != 0 && path[1] == ':' && (path[2] == 0 || (path[2] == '\\' && path[3] == 0));
}

void make_dir_path(char* path) {
    if (is_drive_root(path))
        return;
    DosFindData found;
    if (dos_find_first(path, DOS_ATTR_DIRECTORY, &found) == 0)
        return;  // a directory, or a plain file whose create will then fail
    if (dos_mkdir(path) == 0)
        return;
    char* cut = std::strrchr(path, '\\');
    if (cut == nullptr)
        fatal_error(errMakeDir, path);
    *cut = 0;
    make_dir_path(path);
    *cut = '\\';
    if (dos_mkdir(path) != 0)
        fatal_error(errMakeDir, path);
}

void enter_dir(const char* path) {
    dos_chdir(path);
    Regs r;
    r.ax = 0x0E00;
    r.dx = static_cast<uint16_t>(path[0] - 'A');
    int86(0x21, r);
}
