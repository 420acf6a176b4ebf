#include <cstring>

#include "extract/unpack_state.h"
#include "flow/flow.h"
#include "lang/lang.h"

static void upper_case(char* text) {
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
}

static bool keeps_line(const char* segment) {
    return std::strstr(segment, "PATH=") == nullptr && std::strstr(segment, "LANGUAGE=") == nullptr;
}

// Copies the old lines, upper-cased, in segments of at most 79 characters.
// Returns whether the last segment written left the line unended.
static bool copy_old_lines(DosStream* out) {
    DosStream* old = dos_fopen("install.bak", "rt");
    if (old == nullptr)
        return false;
    char line[80];
    bool open_line = false;
    while (dos_fgets(line, sizeof line, old) != nullptr) {
        upper_case(line);
        if (!keeps_line(line))
            continue;
        dos_fputs(line, out);
        size_t length = std::strlen(line);
        open_line = length > 0 && line[length - 1] != '\n';
    }
    dos_fclose(old);
    return open_line;
}

void update_install_dat() {
    dos_delete("install.bak");
    dos_rename("install.dat", "install.bak");
    DosStream* out = dos_fopen("install.dat", "wt");
    if (out == nullptr)
        fatal_error(errCreateFile, "install.dat");
    // An old last line without its line end would otherwise swallow PATH=.
    if (copy_old_lines(out))
        dos_fputs("\n", out);
    dos_fprintf(out, "PATH=%s\n", source_dir);
    if (build_kind == BUILD_GERMAN)
        dos_fputs("LANGUAGE=GER\n", out);
    else
        dos_fprintf(out, "LANGUAGE=%s\n", language_codes[build_kind == BUILD_DUTCH ? int16_t{LANG_DUTCH} : language_index]);
    if (dos_ferror(out)) {
        dos_fclose(out);
        fatal_error(errWriteFile, "install.dat");
    }
    dos_fclose(out);
}
