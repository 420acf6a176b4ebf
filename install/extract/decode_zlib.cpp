/*
 * Decodes raw Deflate with zlib, each stream in its own heap z_stream; a step copies the caller's
 * buffer positions in and the advanced ones back.
 */
#include <zlib.h>

#include <new>

#include "extract/decode_engine.h"

static void* zlib_start() {
    // The zeroed zalloc and zfree make inflateInit2 use zlib's own allocator.
    z_stream* z = new (std::nothrow) z_stream{};
    if (z != nullptr && inflateInit2(z, -15) != Z_OK) {  // raw Deflate, 32 KiB of history
        delete z;
        z = nullptr;
    }
    return z;
}

static DecodeStep zlib_step(void* state, DecodeBuffers* io) {
    z_stream* z = static_cast<z_stream*>(state);
    z->next_in = const_cast<uint8_t*>(io->next_in);
    z->avail_in = io->avail_in;
    z->next_out = io->next_out;
    z->avail_out = io->avail_out;
    int ret = inflate(z, Z_NO_FLUSH);
    // Copied back even on a fault, so run_steps still hands over a window filled before it.
    io->next_in = z->next_in;
    io->avail_in = z->avail_in;
    io->next_out = z->next_out;
    io->avail_out = z->avail_out;
    if (ret == Z_STREAM_END)
        return STEP_END;
    // Z_BUF_ERROR only says that no progress was possible: more input is due.
    return ret == Z_OK || ret == Z_BUF_ERROR ? STEP_GOING : STEP_FAULT;
}

static void zlib_end(void* state) {
    z_stream* z = static_cast<z_stream*>(state);
    // Must precede the delete: zlib's inner state is reached through z.
    inflateEnd(z);
    delete z;
}

const DecodeEngine zlib_engine = {"zlib", zlib_start, zlib_step, zlib_end};
