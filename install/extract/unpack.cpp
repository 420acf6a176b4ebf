#include <cstdlib>
#include <cstring>

#include "extract/decode_engine.h"
#include "extract/extract.h"
#include "extract/unpack_state.h"
#include "spine/fatal_error.h"
#include "spine/state.h"

WorkBlock work;
static_assert(sizeof(WorkBlock) == 33792, "window and CRC table form one block");

static uint8_t in_buf[IN_BUF_SIZE];

char archive_name[13];
char archive_path[80];
dos_handle archive_handle = -1;
static Unpack unpack;  // the one archive a run unpacks

uint32_t progress_read = 0;
uint32_t progress_total = 0x7FFFFFFF;  // an empty overall bar until the header is read

void format_archive_name_for_letter(char* name, const BuildParameters& build, char letter, int16_t size) {
    std::memcpy(name, build.archive_template, sizeof archive_name);
    name[6] = letter;
    name[7] = static_cast<char>('1' + size);
}

void format_archive_name(char* name, const BuildParameters& build, int16_t language, int16_t size) {
    format_archive_name_for_letter(name, build, language_letters[language], size);
}

// The fixed-language builds run in their own language, so the current
// language names the archive in every build.
void set_archive_name() { format_archive_name(archive_name, *current_build, language_index, install_size); }

void open_archive() {
    join_path(archive_path, source_dir, archive_name);
    // A missing archive shows itself at the first header read.
    archive_handle = -1;
    dos_open(archive_path, DOS_OPEN_READ, &archive_handle);
}

// Every read of the archive: the header's three and the 8192-byte refills.
static uint32_t read_archive(void*, uint8_t* into, uint32_t most) {
    uint16_t done = 0;
    if (dos_read(archive_handle, into, static_cast<uint16_t>(most), &done) != 0)
        return 0;
    return done;
}

// Only the refills count as read, once the decoder goes on to them.
static void count_refill(void*, uint32_t count) { progress_read += count; }

// What each fault of the driver is to the user: its message and what it
// names.
enum FaultNames : uint8_t { NAMES_NOTHING,
                            NAMES_ARCHIVE_PATH,
                            NAMES_ARCHIVE_NAME,
                            NAMES_OUTPUT_PATH };
struct FaultReport {
    int16_t code;
    FaultNames names;
};
static const FaultReport fault_reports[] = {
    {errReadFile, NAMES_ARCHIVE_PATH},    // FAULT_HEADER
    {errNoMemory, NAMES_NOTHING},         // FAULT_NO_MEMORY
    {errReadFile, NAMES_ARCHIVE_NAME},    // FAULT_READ
    {errPackedRead, NAMES_ARCHIVE_PATH},  // FAULT_STARVED
    {errPackedRead, NAMES_ARCHIVE_PATH},  // FAULT_DAMAGED
    {errCrc, NAMES_OUTPUT_PATH},          // FAULT_DIR_CRC (output_path still empty)
    {errPackedRead, NAMES_ARCHIVE_PATH},  // FAULT_DIR_CUT
    {errPackedRead, NAMES_ARCHIVE_PATH},  // FAULT_ENTRY_CUT
    {errPackedRead, NAMES_ARCHIVE_PATH},  // FAULT_BYTES_LEFT
    {errCreateFile, NAMES_OUTPUT_PATH},   // FAULT_NAME
    {errCrc, NAMES_OUTPUT_PATH},          // FAULT_FILE_CRC
    {errCrc, NAMES_OUTPUT_PATH},          // FAULT_FILE_CUT
    {errPackedRead, NAMES_ARCHIVE_PATH},  // FAULT_FILES_LEFT
};
static_assert(sizeof fault_reports / sizeof fault_reports[0] == FAULT_FILES_LEFT + 1, "one report per fault");

static void unpack_failed(void*, UnpackFault fault) {
    // A file cut short by the end of the stream is not a good file.
    if (fault == FAULT_FILE_CUT && out_handle != -1) {
        dos_close(out_handle);
        out_handle = -1;
    }
    const FaultReport& report = fault_reports[fault];
    const char* arg = report.names == NAMES_ARCHIVE_PATH   ? archive_path
                      : report.names == NAMES_ARCHIVE_NAME ? archive_name
                      : report.names == NAMES_OUTPUT_PATH  ? output_path
                                                           : nullptr;
    fatal_error(report.code, arg);
}

static const UnpackCalls installer_calls = {
    read_archive, count_refill, begin_output_file, create_output_file, write_output,
    close_output_file, show_progress, nullptr, unpack_failed};

// The archive file's length bounds what its header may claim.
static uint32_t archive_file_size() {
    DosFindData found;
    return dos_find_first(archive_path, DOS_ATTR_NORMAL, &found) == 0 ? found.size : 0xFFFFFFFFu;
}

// Room for a name below dest_dir in an 79-character output path.
static uint32_t name_room() {
    size_t used = std::strlen(dest_dir) + (std::strlen(dest_dir) > 3 ? 1 : 0);
    return used < OUTPUT_PATH_MAX ? static_cast<uint32_t>(OUTPUT_PATH_MAX - used) : 0;
}

void unpack_archive() {
    open_archive();
    unpack = Unpack{};
    unpack.calls = &installer_calls;
    unpack.window = work.window;
    unpack.in_buf = in_buf;
    unpack.name_room = name_room();
    unpack_read_header(&unpack);
    progress_total = unpack.header.packed_size;
    unpack_take_directory(&unpack, archive_file_size());
    unpack_decode(&unpack);
    unpack_release(&unpack);
    dos_close(archive_handle);
    archive_handle = -1;
}

void run_install(void (*paint)()) {
    paint_progress = paint;
    build_crc_table(work.crc_table);
    set_archive_name();
    unpack_archive();
    enter_dir(dest_dir);
    update_install_dat();
}

void extract_reset() {
    unpack_release(&unpack);
    if (out_handle != -1)
        dos_close(out_handle);
    if (archive_handle != -1)
        dos_close(archive_handle);
    out_handle = archive_handle = -1;
    output_path[0] = 0;
    progress_read = 0;
    progress_total = 0x7FFFFFFF;
    progress_file_done = 0;
    progress_file_size = 0x7FFFFFFF;
}
