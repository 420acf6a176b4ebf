/*
 * Runs zlib's inflate behind the start, step and end calls of a DecodeEngine. The stream is one
 * static object, so only one decode can be under way, and a step needs a successful start before
 * it.
 */
#include <zlib.h>

#include <cstring>

#include "extract/decode_engine.h"

static z_stream inflater;
static bool inflater_open;

static bool zlib_start() {
    std::memset(&inflater, 0, sizeof inflater);
    inflater_open = inflateInit2(&inflater, -15) == Z_OK;  // raw Deflate, 32 KiB of history
    return inflater_open;
}

static DecodeStep zlib_step(DecodeBuffers* io) {
    inflater.next_in = const_cast<uint8_t*>(io->next_in);
    inflater.avail_in = io->avail_in;
    inflater.next_out = io->next_out;
    inflater.avail_out = io->avail_out;
    int ret = inflate(&inflater, Z_NO_FLUSH);
    io->next_in = inflater.next_in;
    io->avail_in = inflater.avail_in;
    io->next_out = inflater.next_out;
    io->avail_out = inflater.avail_out;
    if (ret == Z_STREAM_END)
        return STEP_END;
    // Z_BUF_ERROR only says that no progress was possible: more input is due.
    return ret == Z_OK || ret == Z_BUF_ERROR ? STEP_GOING : STEP_FAULT;
}

static void zlib_end() {
    // The flag makes a second end, or one after a failed start, do nothing.
    if (inflater_open)
        inflateEnd(&inflater);
    inflater_open = false;
}

const DecodeEngine zlib_engine = {"zlib", zlib_start, zlib_step, zlib_end};
