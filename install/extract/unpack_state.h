// State the unpacking driver and the file writer share while one archive is
// unpacked. Only install/extract and the harnesses that drive it include this.
#pragma once

#include <cstdint>

#include "extract/archive_format.h"
#include "platform/pc.h"

inline constexpr uint32_t WINDOW_SIZE = 32768;
inline constexpr uint16_t IN_BUF_SIZE = 8192;

// The decoder's output window and the CRC table: one static block, which a
// real-mode build keeps outside its single 64 KiB data segment.
struct WorkBlock {
    uint8_t window[WINDOW_SIZE];
    uint32_t crc_table[256];
};
extern WorkBlock work;

extern char archive_name[13];
extern char archive_path[80];
extern dos_handle archive_handle;
extern ArchiveHeader header;

extern uint8_t* dir_buf;          // the directory, taken from the heap for one unpack
extern uint32_t dir_left;         // directory bytes still to be gathered
extern uint32_t dir_fill;         // where the next directory byte goes
extern uint32_t run_crc;          // of the directory, then of the current file
extern uint32_t cur_entry;        // offset in dir_buf of the current or next entry
extern dos_handle out_handle;     // -1 while no output file is open
extern uint32_t file_left;        // bytes of the current file still to come
extern bool file_filtered;        // decided once, when the file is opened
extern void (*paint_progress)();  // what run_install was given

void set_archive_name();
void open_archive();
void unpack_archive();
void flush_output(uint8_t* chunk, uint32_t length);
// After the last flush: what the stream left unfinished is an error.
void check_stream_end();
void update_install_dat();

// For harnesses whose fatal_error returns control to them instead of ending
// the process: closes what an interrupted unpack left open, frees its memory
// and puts every counter back to its start value.
void extract_reset();
