/*
 * Turns small integer handles into host file or console operations through a fixed table of slots.
 * A slot goes from Closed to File in install() and back in close() or close_all(), and the
 * services look it up through open_handle() first. Reads, writes and seeks share the slot's
 * read-ahead window and its running write count, so a change to one of them must keep both in step
 * with the host's file position.
 */
#include "platform/dos/dos_handles.h"

#include <algorithm>
#include <cstring>

#include "platform/crc32.h"

namespace kt {

DosHandles::DosHandles(const DosDrives& drives, DosConsole& console, DosDiskSpace& space)
    : drives_(drives), fs_(drives.fs()), console_(console), space_(space) {
    handles_.resize(DOS_HANDLE_COUNT);
    for (int i = 0; i < DOS_STANDARD_HANDLES; ++i) {
        Handle& h = handles_[i];
        h.kind = Handle::Device;
        h.device = standard_device(i);
        h.readable = h.writable = true;
    }
}

DosHandles::~DosHandles() { close_all(); }

// Each closed slot is reset, so the destructor's call after an explicit one finds nothing to close
// twice.
void DosHandles::close_all() {
    for (Handle& h : handles_)
        if (h.kind == Handle::File) {
            fs_.close(h.file);
            h = Handle{};
        }
}

// A closed standard device frees its slot too: after close(1), the next file installed gets handle
// 1.
std::optional<int> DosHandles::free_slot() const {
    for (int i = 0; i < DOS_HANDLE_COUNT; ++i)
        if (handles_[i].kind == Handle::Closed) return i;
    return std::nullopt;
}

DosHandles::Handle* DosHandles::open_handle(dos_handle handle) {
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || handles_[handle].kind == Handle::Closed) return nullptr;
    return &handles_[handle];
}

// Takes ownership of `file` on success and failure alike, so the caller must not close it. `drive`
// must be mapped, as its entry is dereferenced below.
uint16_t DosHandles::install(HostHandle file, int drive, bool readable, bool writable, dos_handle* handle) {
    auto slot = free_slot();
    if (!slot) {
        fs_.close(file);
        return DOSERR_TOO_MANY_OPEN;
    }
    Handle& h = handles_[*slot];
    h = Handle{};
    h.kind = Handle::File;
    h.file = file;
    h.drive = drive;
    h.readable = readable;
    h.writable = writable;
    if (drives_.drive(drive)->cdrom && !writable) h.ahead = std::make_unique<uint8_t[]>(READ_AHEAD);
    *handle = static_cast<dos_handle>(*slot);
    return 0;
}

uint16_t DosHandles::close(dos_handle handle) {
    Handle* h = open_handle(handle);
    if (!h) return DOSERR_INVALID_HANDLE;
    // The slot is freed even when the host's close fails; the caller gets the error but can't
    // retry with the same handle.
    bool failed = h->kind == Handle::File && fs_.close(h->file) != HostError::None;
    if (h->kind == Handle::Device && (h->device == DosDevice::ConsoleOut || h->device == DosDevice::ConsoleErr))
        console_.flush();
    *h = Handle{};
    return failed ? DOSERR_ACCESS_DENIED : 0;
}

uint16_t DosHandles::read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done) {
    if (done) *done = 0;
    Handle* h = open_handle(handle);
    if (!h) return DOSERR_INVALID_HANDLE;
    if (!h->readable) return DOSERR_ACCESS_DENIED;
    if (h->kind != Handle::File) return 0;  // the console has no input here
    if (h->ahead) return read_ahead(*h, static_cast<uint8_t*>(buffer), count, done);
    size_t got = 0;
    // An error counts only when no bytes came; after a partial read the program gets the short
    // count. End of file is a count of 0 with no error.
    if (fs_.read(h->file, buffer, count, got) != HostError::None && got == 0) return DOSERR_ACCESS_DENIED;
    // A read that moved the position breaks the unbroken run of writes; one that got nothing
    // leaves the count valid.
    if (got != 0) h->counting = false;
    if (done) *done = static_cast<uint16_t>(got);
    return 0;
}

// Copies from the window and refills it when empty. With 40 bytes left and a count of 100, it
// copies 40, refills, copies 60 and leaves ahead_at at 60.
uint16_t DosHandles::read_ahead(Handle& h, uint8_t* buffer, uint16_t count, uint16_t* done) {
    size_t given = 0;
    while (given < count) {
        if (h.ahead_at == h.ahead_end) {
            size_t got = 0;
            HostError err = fs_.read(h.file, h.ahead.get(), READ_AHEAD, got);
            h.ahead_at = 0;
            h.ahead_end = static_cast<uint32_t>(got);
            if (got == 0) {
                // If some bytes were already given, the failure is held back; the window is empty,
                // so the next read asks the host again.
                if (err != HostError::None && given == 0) return DOSERR_ACCESS_DENIED;
                break;
            }
        }
        size_t n = std::min<size_t>(count - given, h.ahead_end - h.ahead_at);
        std::memcpy(buffer + given, h.ahead.get() + h.ahead_at, n);
        h.ahead_at += static_cast<uint32_t>(n);
        given += n;
    }
    if (done) *done = static_cast<uint16_t>(given);
    return 0;
}

uint16_t DosHandles::write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done) {
    if (done) *done = 0;
    Handle* h = open_handle(handle);
    if (!h) return DOSERR_INVALID_HANDLE;
    if (!h->writable) return DOSERR_ACCESS_DENIED;
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (h->kind == Handle::File) return write_file(*h, in, count, done);
    console_.write(h->device, in, count);
    if (done) *done = count;
    return 0;
}

uint16_t DosHandles::write_file(Handle& h, const uint8_t* in, uint16_t count, uint16_t* done) {
    // The write count needs no change: while counting holds, the position equals `counted`, so the
    // cut removes no counted byte.
    if (count == 0) return fs_.truncate_here(h.file) == HostError::None ? 0 : DOSERR_ACCESS_DENIED;
    size_t put = 0;
    HostError err = fs_.write(h.file, in, space_.allowed(h.drive, count), put);
    // A full disk gives a short count; another failure is an error when
    // nothing was written.
    if (err != HostError::None && err != HostError::NoSpace && put == 0) return DOSERR_ACCESS_DENIED;
    // Charges what the host took, not what was asked for, so a short write uses up no more of the
    // drive's allowance than it filled.
    space_.spent(h.drive, put);
    if (h.counting && put != 0) {
        // h.crc holds the finished, inverted CRC between writes; it is inverted back to continue
        // and again to store. The starting 0 thus becomes the usual 0xFFFFFFFF.
        h.crc = ~crc32_update(in, static_cast<uint32_t>(put), ~h.crc);
        h.counted += static_cast<uint32_t>(put);
    }
    if (done) *done = static_cast<uint16_t>(put);
    return 0;
}

uint16_t DosHandles::seek(dos_handle handle, int32_t offset, int whence, uint32_t* position) {
    if (position) *position = 0;
    Handle* h = open_handle(handle);
    if (!h) return DOSERR_INVALID_HANDLE;
    if (whence < 0 || whence > 2) return DOSERR_INVALID_FUNCTION;
    if (h->kind != Handle::File) return 0;
    // The host stands past what was read ahead: a move from here is one
    // from the program's place, and the bytes ahead are read again after it.
    int64_t from_here = offset;
    // With 65536 bytes fetched and 100 consumed, the host stands at 65536; a move of 0 becomes
    // -65436 and lands on 100.
    if (whence == 1) from_here -= static_cast<int64_t>(h->ahead_end - h->ahead_at);
    uint64_t pos = 0;
    if (fs_.seek(h->file, from_here, whence, pos) != HostError::None) return DOSERR_ACCESS_DENIED;
    // Dropped only after the host has moved, so a failed seek leaves the window and the program's
    // place intact.
    h->ahead_at = h->ahead_end = 0;
    // Seeking to where the writes ended, as when just asking for the position, keeps the count
    // going.
    if (pos != h->counted) h->counting = false;
    if (position) *position = static_cast<uint32_t>(pos);
    return 0;
}

// The position must be 0 here, since seek() compares it with `counted`. Devices and closed handles
// are ignored.
void DosHandles::count_writes(dos_handle handle) {
    if (Handle* h = open_handle(handle); h && h->kind == Handle::File) {
        h->counting = true;
        h->counted = 0;
        h->crc = 0;
    }
}

bool DosHandles::counted_writes(dos_handle handle, uint32_t& bytes, uint32_t& crc) const {
    if (handle < 0 || static_cast<size_t>(handle) >= handles_.size()) return false;
    const Handle& h = handles_[static_cast<size_t>(handle)];
    if (h.kind != Handle::File || !h.counting) return false;
    bytes = h.counted;
    crc = h.crc;
    return true;
}

}  // namespace kt
