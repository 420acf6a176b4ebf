#include "extract/unpack_driver.h"

#include <cstdlib>
#include <cstring>

#include "extract/decode_ahead.h"
#include "extract/decode_engine.h"

[[noreturn]] static void fault(Unpack* u, UnpackFault what) {
    decode_ahead_stop(u->ahead);
    decode_release(&u->run);
    u->calls->fail(u->context, what);
    std::abort();  // fail never returns
}

static uint32_t read_header_field(Unpack* u) {
    uint8_t bytes[4];
    uint32_t done = u->calls->read(u->context, bytes, 4);
    u->header_got += done;
    if (done != 4)
        fault(u, FAULT_HEADER);
    return read_le32(bytes);
}

void unpack_read_header(Unpack* u) {
    u->header_got = 0;
    u->header.packed_size = read_header_field(u);
    u->header.dir_size = read_header_field(u);
    u->header.dir_crc = read_header_field(u);
    u->packed_left = static_cast<int32_t>(u->header.packed_size);
}

// A hostile header must not make us take gigabytes: a directory the stream
// could never produce is the allocation failure it would be on a DOS
// machine. The decoder can never take more than the file holds after its
// header, whatever packed_size claims.
void unpack_take_directory(Unpack* u, uint32_t file_size) {
    u->packed_present = u->header.packed_size;
    if (file_size >= ARCHIVE_HEADER_SIZE && file_size - ARCHIVE_HEADER_SIZE < u->header.packed_size)
        u->packed_present = file_size - ARCHIVE_HEADER_SIZE;
    if (u->header.dir_size == 0 || !dir_size_possible(u->header.dir_size, u->packed_present))
        fault(u, FAULT_NO_MEMORY);
    u->dir_buf = static_cast<uint8_t*>(std::malloc(u->header.dir_size));
    if (u->dir_buf == nullptr)
        fault(u, FAULT_NO_MEMORY);
    u->dir_fill = 0;
    u->run_crc = 0;
    u->cur_entry = 0;
    u->file_open = false;
}

// The decoder starves (and the stream is at fault) once packed_size bytes
// are used: no read is made for it then.
static AheadChunk read_refill(void* context, uint8_t* into) {
    Unpack* u = static_cast<Unpack*>(context);
    if (u->packed_left <= 0)
        return {0, 0, true, false};
    uint32_t done = u->calls->read(u->context, into, IN_BUF_SIZE);
    uint32_t left = static_cast<uint32_t>(u->packed_left);
    uint32_t usable = left < done ? left : done;
    u->packed_left -= static_cast<int32_t>(usable);
    return {usable, done, done == 0, true};
}

// Where the decoder goes on to a refill, whenever it was read: a failed
// read is a fault only here.
static void refill_taken(void* context, const AheadChunk& chunk) {
    Unpack* u = static_cast<Unpack*>(context);
    if (!chunk.made)
        return;
    if (u->calls->refill_used != nullptr)
        u->calls->refill_used(u->context, chunk.got);
    if (chunk.got == 0)
        fault(u, FAULT_READ);
}

// Asked for only when everything given before is used.
static uint32_t take_input(void* context, const uint8_t** next) {
    Unpack* u = static_cast<Unpack*>(context);
    AheadChunk chunk = read_refill(u, u->in_buf);
    refill_taken(u, chunk);
    *next = u->in_buf;
    return chunk.usable;
}

static uint32_t gather_directory(Unpack* u, const uint8_t* chunk, uint32_t length) {
    uint32_t left = u->header.dir_size - u->dir_fill;
    uint32_t n = left < length ? left : length;
    std::memcpy(u->dir_buf + u->dir_fill, chunk, n);
    u->dir_fill += n;
    u->run_crc = crc32_update(chunk, n, u->run_crc);
    if (u->dir_fill == u->header.dir_size && u->run_crc != u->header.dir_crc)
        fault(u, FAULT_DIR_CRC);
    return n;
}

// The name comes off the disc: it is refused before anything is made for it
// unless it fits and stays below the destination.
static void open_next_file(Unpack* u) {
    if (entry_at(u->dir_buf, u->header.dir_size, u->cur_entry, &u->entry) != ENTRY_OK)
        fault(u, u->cur_entry == u->header.dir_size ? FAULT_BYTES_LEFT : FAULT_ENTRY_CUT);
    u->run_crc = 0;
    u->sum_state = 0;
    u->file_left = u->entry.size;
    if (u->calls->file_begins != nullptr)
        u->calls->file_begins(u->context, &u->entry);
    if (std::strlen(u->entry.name) > u->name_room || !entry_name_safe(u->entry.name))
        fault(u, FAULT_NAME);
    u->file_filtered = name_is_filtered(u->entry.name);
    u->calls->file_open(u->context, &u->entry);
    u->file_open = true;
}

static void file_pass(Unpack* u, const uint8_t* bytes, uint32_t n) {
    if (u->file_filtered) {
        u->sum_state = sum_decode(bytes, u->summed, n, u->sum_state);
        u->calls->file_data(u->context, u->summed, n);
    } else {
        u->calls->file_data(u->context, bytes, n);
    }
    u->run_crc = crc32_update(bytes, n, u->run_crc);
}

static void finish_file(Unpack* u) {
    u->file_open = false;
    u->calls->file_close(u->context);
    if (u->run_crc != u->entry.crc)
        fault(u, FAULT_FILE_CRC);
    u->cur_entry = u->entry.next;
}

// Every full window, and the last one once the stream has ended well: the
// directory first, then the file loop.
static void flush_output(void* context, const uint8_t* chunk, uint32_t length) {
    Unpack* u = static_cast<Unpack*>(context);
    if (u->dir_fill < u->header.dir_size) {
        uint32_t n = gather_directory(u, chunk, length);
        chunk += n;
        length -= n;
    }
    while (length > 0) {
        if (!u->file_open)
            open_next_file(u);
        uint32_t n = u->file_left < length ? u->file_left : length;
        file_pass(u, chunk, n);
        chunk += n;
        length -= n;
        u->file_left -= n;
        if (u->file_left == 0)
            finish_file(u);
        if (u->calls->pass_done != nullptr)
            u->calls->pass_done(u->context);
    }
}

// What the stream left unfinished is an error; empty entries after the last
// file data are never made, so their names are never looked at.
static void check_stream_end(Unpack* u) {
    if (u->dir_fill < u->header.dir_size)
        fault(u, FAULT_DIR_CUT);
    if (u->file_open)
        fault(u, FAULT_FILE_CUT);
    for (;;) {
        EntryWalk walk = entry_at(u->dir_buf, u->header.dir_size, u->cur_entry, &u->entry);
        if (walk == ENTRY_END)
            return;
        if (walk == ENTRY_CUT)
            fault(u, FAULT_ENTRY_CUT);
        if (u->entry.size != 0)
            fault(u, FAULT_FILES_LEFT);
        if (u->calls->file_skipped != nullptr)
            u->calls->file_skipped(u->context, &u->entry);
        u->cur_entry = u->entry.next;
    }
}

// The partly filled last window comes back also when the stream is at
// fault, so it is handed on only once the decoder says the stream ended
// well.
static uint8_t* take_window(void* context, uint8_t* window, uint32_t length) {
    flush_output(context, window, length);
    return window;
}

static const AheadCalls ahead_calls = {read_refill, refill_taken, flush_output};

// The decoder runs on a thread of its own where the build has threads; the
// calls come in the same order either way.
void unpack_decode(Unpack* u) {
    const uint8_t* last = u->window;
    uint32_t last_fill = 0;
    u->ahead = decode_ahead_start(decode_engine, &ahead_calls, u);
    DecodeEnd end = u->ahead != nullptr
                        ? decode_ahead_run(u->ahead, &last, &last_fill)
                        : decode_stream(&u->run, decode_engine, u->window, WINDOW_SIZE, take_input, take_window, u,
                                        &last_fill);
    if (end != DECODE_FINISHED)
        fault(u, end == DECODE_STARVED ? FAULT_STARVED : FAULT_DAMAGED);
    flush_output(u, last, last_fill);
    check_stream_end(u);
    decode_ahead_end(u->ahead);
    u->ahead = nullptr;
}

void unpack_release(Unpack* u) {
    decode_ahead_end(u->ahead);
    u->ahead = nullptr;
    decode_release(&u->run);
    std::free(u->dir_buf);
    u->dir_buf = nullptr;
    u->file_open = false;
}
