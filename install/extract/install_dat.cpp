#include <cstring>

#include "extract/unpack_state.h"
#include "platform/ascii_case.h"
#include "spine/fatal_error.h"
#include "spine/state.h"

static bool keeps_line(const char* segment) {
    return std::strstr(segment, "PATH=") == nullptr && std::strstr(segment, "LANGUAGE=") == nullptr;
}

// The new file is written under this name beside install.dat and put in
// place by renames, so that the previous settings are on the disk, in
// install.dat or install.bak, at every moment.
static const char new_dat[] = "install.$$$";

static bool file_exists(const char* name) {
    DosFindData found;
    return dos_find_first(name, DOS_ATTR_NORMAL, &found) == 0;
}

// Copies the lines of the current settings, upper-cased, in segments of at
// most 79 characters. Returns whether the last segment written left the line
// unended.
static bool copy_old_lines(DosStream* out) {
    DosStream* old = dos_fopen("install.dat", "rt");
    if (old == nullptr)
        return false;
    char line[80];
    bool open_line = false;
    while (dos_fgets(line, sizeof line, old) != nullptr) {
        ascii_upper_text(line);
        if (!keeps_line(line))
            continue;
        dos_fputs(line, out);
        size_t length = std::strlen(line);
        open_line = length > 0 && line[length - 1] != '\n';
    }
    dos_fclose(old);
    return open_line;
}

static void write_new_dat() {
    DosStream* out = dos_fopen(new_dat, "wt");
    if (out == nullptr)
        fatal_error(errCreateFile, "install.dat");
    // An old last line without its line end would otherwise swallow PATH=.
    if (copy_old_lines(out))
        dos_fputs("\n", out);
    dos_fprintf(out, "PATH=%s\n", source_dir);
    dos_fprintf(out, "LANGUAGE=%s\n", language_codes[language_index]);
    // The close writes what the stream still buffers: a full disk may show
    // only there.
    bool failed = dos_ferror(out) != 0;
    if (dos_fclose(out) != 0 || failed) {
        dos_delete(new_dat);  // half a file is no settings; install.dat is untouched
        fatal_error(errWriteFile, "install.dat");
    }
}

void update_install_dat() {
    // A run stopped between moving install.dat aside and putting the new
    // one in place left the finished new one under its temporary name.
    if (!file_exists("install.dat") && file_exists(new_dat))
        dos_rename(new_dat, "install.dat");
    write_new_dat();
    dos_delete("install.bak");
    dos_rename("install.dat", "install.bak");
    if (dos_rename(new_dat, "install.dat") == 0)
        return;
    // install.bak could take neither the old file nor be removed: the old
    // install.dat gives way to the new one, which carries its lines.
    dos_delete("install.dat");
    if (dos_rename(new_dat, "install.dat") != 0)
        fatal_error(errCreateFile, "install.dat");
}
