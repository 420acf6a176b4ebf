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

uint8_t* dir_buf;
uint32_t dir_left;
uint32_t dir_fill;
uint32_t run_crc;
uint32_t cur_entry;
dos_handle out_handle = -1;
uint32_t file_left;
bool file_filtered;
void (*paint_progress)();
static uint32_t entry_crc;   // of the open file, compared when it is complete
static uint32_t entry_next;  // where the entry after the open file begins

[[noreturn]] static void malformed() {
    fatal_error(errPackedRead, archive_path);
}

static uint32_t gather_directory(const uint8_t* chunk, uint32_t length) {
    uint32_t n = dir_left < length ? dir_left : length;
    std::memcpy(dir_buf + dir_fill, chunk, n);
    dir_fill += n;
    run_crc = crc32_update(chunk, n, run_crc);
    dir_left -= n;
    if (dir_left == 0) {
        if (run_crc != header.dir_crc)
            fatal_error(errCrc, output_path);
        cur_entry = 0;
    }
    return n;
}

// The name comes off the disc: it is refused before anything is made for it
// unless the whole path fits and stays below dest_dir.
static void name_output_file(const DirEntry& entry) {
    size_t joined = std::strlen(dest_dir) + (std::strlen(dest_dir) > 3 ? 1 : 0) + std::strlen(entry.name);
    join_path(output_path, dest_dir, entry.name);
    if (joined > OUTPUT_PATH_MAX || !entry_name_safe(entry.name))
        fatal_error(errCreateFile, output_path);
}

static void make_parent_dirs() {
    char* cut = std::strrchr(output_path, '\\');
    if (cut != nullptr && cut - output_path > 2) {
        *cut = 0;
        make_dir_path(output_path);
        *cut = '\\';
    }
}

static void open_next_file() {
    DirEntry entry;
    if (entry_at(dir_buf, header.dir_size, cur_entry, &entry) != ENTRY_OK)
        malformed();  // file bytes after the last entry, or an entry cut off
    run_crc = 0;
    sum_state = 0;
    file_left = progress_file_size = entry.size;
    progress_file_done = 0;
    entry_crc = entry.crc;
    entry_next = entry.next;
    name_output_file(entry);
    file_filtered = name_is_filtered(entry.name);
    make_parent_dirs();
    if (dos_create(output_path, DOS_ATTR_NORMAL, &out_handle) != 0) {
        out_handle = -1;
        fatal_error(errCreateFile, output_path);
    }
}

static void finish_file() {
    uint16_t status = dos_close(out_handle);
    out_handle = -1;
    if (status != 0)
        fatal_error(errWriteFile, output_path);
    if (run_crc != entry_crc)
        fatal_error(errCrc, output_path);
    cur_entry = entry_next;
}

static void write_pass(uint8_t* bytes, uint32_t n) {
    if (file_filtered)
        sum_decode(bytes, n);
    uint16_t done = 0;
    uint16_t status = dos_write(out_handle, bytes, static_cast<uint16_t>(n), &done);
    if (status != 0 || done != n)
        fatal_error(errWriteFile, output_path);
    if (file_filtered)
        sum_encode(bytes, n);
    progress_file_done += n;
    event_turn();
    if (screen_result != 0)
        fatal_error(errAborted, nullptr);
    run_crc = crc32_update(bytes, n, run_crc);
}

void flush_output(uint8_t* chunk, uint32_t length) {
    if (dir_left != 0) {
        uint32_t n = gather_directory(chunk, length);
        chunk += n;
        length -= n;
    }
    while (length > 0) {
        if (out_handle == -1)
            open_next_file();
        uint32_t n = file_left < length ? file_left : length;
        write_pass(chunk, n);
        chunk += n;
        length -= n;
        file_left -= n;
        if (file_left == 0)
            finish_file();
        paint_progress();
        flip_page();
    }
}

void check_stream_end() {
    if (dir_left != 0)
        malformed();  // the stream ended inside the directory
    if (out_handle != -1) {
        // A file cut short by the end of the stream is not a good file.
        dos_close(out_handle);
        out_handle = -1;
        fatal_error(errCrc, output_path);
    }
    DirEntry entry;
    for (uint32_t at = cur_entry;; at = entry.next) {
        EntryWalk walk = entry_at(dir_buf, header.dir_size, at, &entry);
        if (walk == ENTRY_END)
            return;
        if (walk == ENTRY_CUT || entry.size != 0)
            malformed();
    }
}
