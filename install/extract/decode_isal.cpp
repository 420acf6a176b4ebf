#include <isa-l/igzip_lib.h>

#include "extract/decode_engine.h"

// Tables and 64 KiB of history; static like the installer's window.
static inflate_state isal_state;

static bool isal_start() {
    isal_inflate_init(&isal_state);
    isal_state.crc_flag = ISAL_DEFLATE;  // raw Deflate, no wrapper, no check value
    isal_state.hist_bits = 15;
    return true;
}

static DecodeStep isal_step(DecodeBuffers* io) {
    isal_state.next_in = const_cast<uint8_t*>(io->next_in);
    isal_state.avail_in = io->avail_in;
    isal_state.next_out = io->next_out;
    isal_state.avail_out = io->avail_out;
    int ret = isal_inflate(&isal_state);
    io->next_in = isal_state.next_in;
    io->avail_in = isal_state.avail_in;
    io->next_out = isal_state.next_out;
    io->avail_out = isal_state.avail_out;
    if (ret != ISAL_DECOMP_OK)
        return STEP_FAULT;
    return isal_state.block_state == ISAL_BLOCK_FINISH ? STEP_END : STEP_GOING;
}

static void isal_end() {}

const DecodeEngine isal_engine = {"isa-l", isal_start, isal_step, isal_end};
