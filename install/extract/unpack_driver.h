// The one walk through an archive, for the installer and the CD maker's tool
// alike: the header, the directory gathered and checked by its CRC, the
// entries taken in order with their names checked, the decode loop, the
// running sum undone and each file's CRC compared, and what the end of the
// stream may leave. The caller reads the archive and makes the files through
// callbacks that carry its context; every fault goes to its `fail`, which
// never returns (the installer's fatal exit, the tool's exception).
#pragma once

#include <cstdint>

#include "extract/archive_format.h"
#include "extract/decode_engine.h"

struct DecodeAhead;

inline constexpr uint32_t WINDOW_SIZE = 32768;  // the decoder's output window
inline constexpr uint16_t IN_BUF_SIZE = 8192;   // one read of packed data

enum UnpackFault : uint8_t {
    FAULT_HEADER,      // a header read came back short
    FAULT_NO_MEMORY,   // dir_size 0, more than the stream could hold, or no memory for it
    FAULT_READ,        // no more bytes while the decoder still needs packed data
    FAULT_STARVED,     // packed_size bytes used up before the stream's final block
    FAULT_DAMAGED,     // the Deflate stream breaks the format
    FAULT_DIR_CRC,     // the directory does not match dir_crc
    FAULT_DIR_CUT,     // the stream ends inside the directory
    FAULT_ENTRY_CUT,   // the directory ends inside the entry at cur_entry
    FAULT_BYTES_LEFT,  // file bytes follow the last entry
    FAULT_NAME,        // `entry`'s name is unsafe or too long for the destination
    FAULT_FILE_CRC,    // `entry`'s bytes do not match its CRC
    FAULT_FILE_CUT,    // the stream ends inside `entry`'s bytes
    FAULT_FILES_LEFT,  // the stream ends before the bytes of `entry`, which has some
};

// What the caller does for the driver; `context` is handed to each.
struct UnpackCalls {
    // Up to `most` bytes of the archive at `into`; 0 at its end or when the
    // read fails.
    // The reads may run a few refills ahead of the decoding (on a disc that
    // cannot change), so the caller counts what it shows as read here: the
    // decoder goes on to a refill that gave `count` bytes (0: the read
    // failed, and FAULT_READ follows). May be null.
    uint32_t (*read)(void* context, uint8_t* into, uint32_t most);
    void (*refill_used)(void* context, uint32_t count);
    // A file is next (its name not yet checked): what the caller shows of it.
    // May be null.
    void (*file_begins)(void* context, const DirEntry* entry);
    // The name passed: make the file.
    void (*file_open)(void* context, const DirEntry* entry);
    // The file's next `count` bytes, running sum undone (count may be 0, for
    // an empty file). They must be left as they are: they may be the
    // decoder's window.
    void (*file_data)(void* context, const uint8_t* bytes, uint32_t count);
    // Every byte is there: close the file (its CRC is compared after).
    void (*file_close)(void* context);
    // After each pass of the file loop (one write and what follows it). May
    // be null.
    void (*pass_done)(void* context);
    // An empty entry after the last file data: listed, never made. May be
    // null.
    void (*file_skipped)(void* context, const DirEntry* entry);
    // Never returns.
    void (*fail)(void* context, UnpackFault fault);
};

// One archive being unpacked. The caller fills the first group; the
// driver keeps the rest, which the caller may read (for its messages).
struct Unpack {
    const UnpackCalls* calls;
    void* context;
    uint8_t* window;     // WINDOW_SIZE bytes, also the decoder's history
    uint8_t* in_buf;     // IN_BUF_SIZE bytes of packed data (when decoding on this thread)
    uint32_t name_room;  // characters a name may have below the destination

    ArchiveHeader header;
    uint32_t header_got;      // header bytes read
    int32_t packed_left;      // packed bytes the decoder may still take: signed, as
                              // on DOS, so a packed_size of 2 GiB or more leaves none
    uint32_t packed_present;  // packed bytes the archive file can hold
    uint8_t* dir_buf;         // the directory, from the heap
    uint32_t dir_fill;        // directory bytes gathered
    uint32_t run_crc;         // of the directory, then of the current file
    uint32_t cur_entry;       // offset in dir_buf of the current or next entry
    DirEntry entry;           // the current entry
    bool file_open;
    uint32_t file_left;  // bytes of the current file still to come
    bool file_filtered;  // decided once, from the stored name
    uint8_t sum_state;   // the running sum's last written value
    DecodeRun run;       // the decoder, when it runs on this thread
    DecodeAhead* ahead;  // the decoder, when it runs on a thread of its own
    // A filtered file's bytes, summed on the way out: a window stays as the
    // stream made it.
    uint8_t summed[WINDOW_SIZE];
};

// The three steps, in this order; each ends in `fail` or returns having done
// its part.
// Three reads of 4 bytes: packed_size, dir_size, dir_crc.
void unpack_read_header(Unpack* u);
// Takes the directory's memory; `file_size` is the archive file's length
// (0xFFFFFFFF when it is not known), which bounds what the header may claim.
void unpack_take_directory(Unpack* u, uint32_t file_size);
// Decodes the whole stream, handing out every file, and checks its end.
void unpack_decode(Unpack* u);
// Frees the directory and stops the decoder, after a fault too.
void unpack_release(Unpack* u);
