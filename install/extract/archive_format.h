// The archive format as the installer and the CD maker's tool both read it:
// the 12-byte header, the entry walk over the directory, the checks a name
// must pass before anything is made for it, the CRC and the running-sum
// filter. Nothing here touches a file; all of it works on bytes in memory.
#pragma once

#include <cstdint>

#include "platform/crc32.h"  // crc32_update

inline constexpr uint32_t ARCHIVE_HEADER_SIZE = 12;
inline constexpr uint32_t ENTRY_HEAD_SIZE = 8;  // size, crc
inline constexpr int OUTPUT_PATH_MAX = 79;      // characters, without the NUL

// What an install of each size takes (Minimum, Normal, Large: the archive
// names' size digits 1, 2, 3), as the size screen counts it against the
// disk's free space; an archive may unpack to no more.
inline constexpr uint32_t INSTALL_SIZE_BYTES[3] = {3145728, 8388608, 22020096};

// Raw Deflate turns one input byte into at most about 1032 output bytes; a
// directory longer than this bound could never come out of the stream.
inline constexpr uint64_t DEFLATE_MAX_RATIO = 1032;

struct ArchiveHeader {
    uint32_t packed_size;
    uint32_t dir_size;
    uint32_t dir_crc;
};

// One directory record as it lies in the directory bytes.
struct DirEntry {
    uint32_t size;
    uint32_t crc;
    const char* name;  // points into the directory, NUL-terminated there
    uint32_t next;     // offset of the following entry
};

enum EntryWalk : uint8_t {
    ENTRY_OK,   // a whole entry lies at the offset
    ENTRY_END,  // the offset is the end of the directory
    ENTRY_CUT,  // the directory ends inside the entry's head or name
};

uint32_t read_le32(const uint8_t* bytes);
void write_le32(uint8_t* bytes, uint32_t value);

// Never looks at a byte at or after dir + dir_size.
EntryWalk entry_at(const uint8_t* dir, uint32_t dir_size, uint32_t offset, DirEntry* entry);

// Would a stream of packed_size bytes be able to hold a directory this long?
bool dir_size_possible(uint32_t dir_size, uint32_t packed_size);

// The name of an entry may only name a file below the destination: no empty,
// "." or ".." component, no separator at the start, no colon, no control
// character, no DOS device as a component. Both '\' and '/' separate.
bool entry_name_safe(const char* name);

// Whether one component of a name (`length` bytes from `part`) names a DOS
// device: CON, PRN, AUX, NUL, COM1-COM9 or LPT1-LPT9 in any ASCII case.
// DOS finds them whatever the extension, and ignores blanks at the end of the
// base name; no file of such a name can be made.
bool is_dos_device_name(const char* part, int length);

// A file is stored through the running sum when its extension (the text after
// the last '.' of its last component) begins with an upper-case V.
bool name_is_filtered(const char* name);

// ------------------------------------------------------------------- CRC
// Reflected polynomial 0xEDB88320, running value from 0, no inversions.

void build_crc_table(uint32_t table[256]);
uint32_t crc32_by_table(const uint32_t table[256], const uint8_t* bytes, uint32_t length, uint32_t crc);

// ----------------------------------------------------------- running sum
// Stored bytes s0, s1, ... become s0, s0+s1, ... (mod 256) when written.
// `sum_state` is the last value written before these bytes (0 at a file's
// start); each returns the state after them. sum_decode leaves the stored
// bytes as they are (they are the decoder's history) and puts the written
// ones at `written`; sum_encode turns written bytes back into stored ones in
// place.

uint8_t sum_decode(const uint8_t* stored, uint8_t* written, uint32_t count, uint8_t sum_state);
uint8_t sum_encode(uint8_t* bytes, uint32_t count, uint8_t sum_state);
