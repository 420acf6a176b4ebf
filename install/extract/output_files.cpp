#include <cstring>

#include "extract/extract.h"
#include "extract/unpack_state.h"
#include "gfx/display.h"
#include "gfx/input.h"
#include "spine/fatal_error.h"
#include "spine/state.h"

char output_path[80];
uint32_t progress_file_done = 0;
uint32_t progress_file_size = 0x7FFFFFFF;  // an empty file bar before the first file

dos_handle out_handle = -1;
void (*paint_progress)();  // what run_install was given

// Shown from here on, also in the error that may refuse the name.
void begin_output_file(void*, const DirEntry* entry) {
    progress_file_size = entry->size;
    progress_file_done = 0;
    join_path(output_path, dest_dir, entry->name);
}

static void make_parent_dirs() {
    char* cut = std::strrchr(output_path, '\\');
    if (cut != nullptr && cut - output_path > 2) {
        *cut = 0;
        make_dir_path(output_path);
        *cut = '\\';
    }
}

void create_output_file(void*, const DirEntry*) {
    make_parent_dirs();
    if (dos_create(output_path, DOS_ATTR_NORMAL, &out_handle) != 0) {
        out_handle = -1;
        fatal_error(errCreateFile, output_path);
    }
}

// One unbuffered write of what the driver hands over, then the user's chance to
// abort.
void write_output(void*, const uint8_t* bytes, uint32_t count) {
    uint16_t done = 0;
    uint16_t status = dos_write(out_handle, bytes, static_cast<uint16_t>(count), &done);
    if (status != 0 || done != count)
        fatal_error(errWriteFile, output_path);
    progress_file_done += count;
    event_turn();
    if (screen_result != RESULT_PENDING)
        fatal_error(errAborted, nullptr);
}

void close_output_file(void*) {
    uint16_t status = dos_close(out_handle);
    out_handle = -1;
    if (status != 0)
        fatal_error(errWriteFile, output_path);
}

void show_progress(void*) {
    paint_progress();
    flip_page();
}
