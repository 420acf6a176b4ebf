// DOS's handle table (FILES=20) and the services on a handle: read, write,
// seek, close. Handles 0-4 are the standard devices (dos_console.h); the
// others are files a path service opened and installed here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos/disk_space.h"
#include "platform/dos/dos_console.h"
#include "platform/dos/drives.h"
#include "platform/pc.h"

namespace kt {

inline constexpr int DOS_HANDLE_COUNT = 20;    // FILES=20
inline constexpr uint32_t READ_AHEAD = 65536;  // one host read of a CD-ROM's file

class DosHandles {
public:
    DosHandles(const DosDrives& drives, DosConsole& console, DosDiskSpace& space);
    ~DosHandles();
    DosHandles(const DosHandles&) = delete;
    DosHandles& operator=(const DosHandles&) = delete;

    bool full() const { return !free_slot(); }
    // Gives an open host file the lowest free handle; with none free the
    // file is closed again.
    uint16_t install(HostHandle file, int drive, bool readable, bool writable, dos_handle* handle);

    uint16_t close(dos_handle handle);
    uint16_t read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done);
    // A full disk gives a short count, not an error; a count of 0 cuts the
    // file at the current position, as DOS does.
    uint16_t write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done);
    // 42h: whence 0 start, 1 current, 2 end.
    uint16_t seek(dos_handle handle, int32_t offset, int whence, uint32_t* position);
    // Closes every open file (end of the program).
    void close_all();
    // From now on, for a file just created: the bytes written from its
    // start and their CRC-32, for as long as every write carries on where
    // the one before ended (no seek or read elsewhere, no cut before it).
    void count_writes(dos_handle handle);
    // False when the handle's writes were not counted or not all in order.
    bool counted_writes(dos_handle handle, uint32_t& bytes, uint32_t& crc) const;

private:
    struct Handle {
        enum Kind { Closed,
                    Device,
                    File } kind = Closed;
        DosDevice device = DosDevice::Null;
        HostHandle file = NO_HOST_HANDLE;
        int drive = 0;
        bool readable = false, writable = false;
        // A CD-ROM's file is read ahead in large pieces: the disc cannot
        // change under the program, and its many small reads then cost no
        // host call each. `ahead` holds the bytes from `ahead_at` to
        // `ahead_end` that the host has given and the program has not yet
        // read.
        std::unique_ptr<uint8_t[]> ahead;
        uint32_t ahead_at = 0, ahead_end = 0;
        bool counting = false;  // count_writes
        uint32_t counted = 0, crc = 0;
    };
    std::optional<int> free_slot() const;
    Handle* open_handle(dos_handle handle);  // null: not a handle in use
    uint16_t read_ahead(Handle& h, uint8_t* buffer, uint16_t count, uint16_t* done);
    uint16_t write_file(Handle& h, const uint8_t* in, uint16_t count, uint16_t* done);

    const DosDrives& drives_;
    HostFs& fs_;
    DosConsole& console_;
    DosDiskSpace& space_;
    std::vector<Handle> handles_;
};

}  // namespace kt
