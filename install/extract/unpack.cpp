#include <cstdlib>
#include <cstring>

#include "extract/decode_engine.h"
#include "extract/extract.h"
#include "extract/unpack_state.h"
#include "flow/flow.h"
#include "lang/lang.h"

WorkBlock work;
static_assert(sizeof(WorkBlock) == 33792, "window and CRC table form one block");

static uint8_t in_buf[IN_BUF_SIZE];

char archive_name[13];
char archive_path[80];
dos_handle archive_handle = -1;
ArchiveHeader header;
static int32_t packed_left;  // compressed bytes the decoder may still take

uint32_t progress_read = 0;
uint32_t progress_total = 0x7FFFFFFF;  // an empty overall bar until the header is read

void set_archive_name() {
    std::memcpy(archive_name, archive_template, sizeof archive_name);
    if (build_kind == BUILD_INTERNATIONAL)
        archive_name[6] = language_letters[language_index];
    else if (build_kind == BUILD_DUTCH)
        archive_name[6] = language_letters[LANG_DUTCH];
    archive_name[7] = static_cast<char>('1' + install_size);
}

void open_archive() {
    join_path(archive_path, source_dir, archive_name);
    // A missing archive shows itself at the first header read.
    archive_handle = -1;
    dos_open(archive_path, DOS_OPEN_READ, &archive_handle);
}

static uint32_t read_header_field() {
    uint8_t bytes[4];
    uint16_t done = 0;
    if (dos_read(archive_handle, bytes, 4, &done) != 0 || done != 4)
        fatal_error(errReadFile, archive_path);
    return read_le32(bytes);
}

[[noreturn]] static void stream_fault() {
    fatal_error(errPackedRead, archive_path);
}

// Reads the next 8192 bytes of the archive; the decoder is handed no more of
// them than packed_size allows, the rest only counts as read.
static uint32_t refill_input() {
    uint16_t done = 0;
    if (dos_read(archive_handle, in_buf, IN_BUF_SIZE, &done) != 0 || done == 0) {
        decode_release();
        fatal_error(errReadFile, archive_name);
    }
    progress_read += done;
    uint32_t usable = static_cast<uint32_t>(packed_left) < done ? static_cast<uint32_t>(packed_left) : done;
    packed_left -= static_cast<int32_t>(usable);
    return usable;
}

// The decoder can never take more than the archive holds after its header,
// whatever packed_size claims.
static uint32_t packed_bytes_present() {
    DosFindData found;
    if (dos_find_first(archive_path, DOS_ATTR_NORMAL, &found) == 0 && found.size >= ARCHIVE_HEADER_SIZE &&
        found.size - ARCHIVE_HEADER_SIZE < header.packed_size)
        return found.size - ARCHIVE_HEADER_SIZE;
    return header.packed_size;
}

static uint32_t packed_present;  // what packed_bytes_present found for this archive

static void take_directory_buffer() {
    // A hostile header must not make us take gigabytes: a directory the
    // stream could never produce is the allocation failure it would be on a
    // DOS machine.
    packed_present = packed_bytes_present();
    if (header.dir_size == 0 || !dir_size_possible(header.dir_size, packed_present))
        fatal_error(errNoMemory, nullptr);
    dir_buf = static_cast<uint8_t*>(std::malloc(header.dir_size));
    if (dir_buf == nullptr)
        fatal_error(errNoMemory, nullptr);
    dir_fill = 0;
}

// The decoder asks for input only when it has used up what it was given; it
// starves (and the stream is at fault) once packed_size bytes are used.
static uint32_t take_input(void*, const uint8_t** next) {
    if (packed_left <= 0)
        return 0;
    *next = in_buf;
    return refill_input();
}

static void take_window(void*, uint8_t* window, uint32_t length) {
    flush_output(window, length);
}

// The partly filled last window comes back also when the stream is at fault,
// so it is flushed only once the decoder says the stream ended well.
static void decode_archive_stream() {
    uint32_t last_fill = 0;
    if (decode_stream(decode_engine, work.window, WINDOW_SIZE, take_input, take_window, nullptr, &last_fill) !=
        DECODE_FINISHED)
        stream_fault();
    flush_output(work.window, last_fill);
}

void unpack_archive() {
    open_archive();
    header.packed_size = read_header_field();
    header.dir_size = read_header_field();
    header.dir_crc = read_header_field();
    progress_total = header.packed_size;
    packed_left = static_cast<int32_t>(header.packed_size);
    dir_left = header.dir_size;
    take_directory_buffer();
    run_crc = 0;
    decode_archive_stream();
    check_stream_end();
    std::free(dir_buf);
    dir_buf = nullptr;
    dos_close(archive_handle);
    archive_handle = -1;
}

void run_install() {
    build_crc_table(work.crc_table);
    set_archive_name();
    unpack_archive();
    enter_dir(dest_dir);
    update_install_dat();
}

void extract_reset() {
    decode_release();
    if (out_handle != -1)
        dos_close(out_handle);
    if (archive_handle != -1)
        dos_close(archive_handle);
    out_handle = archive_handle = -1;
    std::free(dir_buf);
    dir_buf = nullptr;
    dir_left = dir_fill = run_crc = cur_entry = file_left = 0;
    file_filtered = false;
    output_path[0] = 0;
    progress_read = 0;
    progress_total = 0x7FFFFFFF;
    progress_file_done = 0;
    progress_file_size = 0x7FFFFFFF;
}
