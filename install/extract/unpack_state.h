// State the installer's side of the unpacking driver and the file writer
// share while one archive is unpacked. Only install/extract and the
// harnesses that drive it include this.
#pragma once

#include <cstdint>

#include "extract/unpack_driver.h"
#include "platform/pc.h"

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
extern dos_handle out_handle;     // -1 while no output file is open
extern void (*paint_progress)();  // what run_install was given

void set_archive_name();
void open_archive();
void unpack_archive();
void update_install_dat();

// The file writer's part of the driver's calls (output_files.cpp).
void begin_output_file(void* context, const DirEntry* entry);
void create_output_file(void* context, const DirEntry* entry);
void write_output(void* context, const uint8_t* bytes, uint32_t count);
void close_output_file(void* context);
void show_progress(void* context);

// For harnesses whose fatal_error returns control to them instead of ending
// the process: closes what an interrupted unpack left open, frees its memory
// and puts every counter back to its start value.
void extract_reset();
