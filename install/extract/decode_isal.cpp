// ISA-L's streaming inflate on raw Deflate. It keeps the last 32 KiB of
// output in its own state, so the driver may hand the window back at its
// first byte after every step.
//
// It takes a Huffman code that leaves part of its code space unused, which
// the reference refuses at the block's header; it then fails only where an
// unused code turns up. The data it gives for such a block is what the
// block codes, so the CRCs above decide: every one right, or an error.
#include <isa-l/igzip_lib.h>

#include "extract/decode_engine.h"

namespace {

inflate_state isal;  // tables and history: static, like the installer's window

bool isal_start() {
    isal_inflate_init(&isal);
    isal.crc_flag = ISAL_DEFLATE;  // no wrapper, no check value
    isal.hist_bits = 15;           // the whole 32 KiB of Deflate's history
    return true;
}

DecodeStep isal_step(DecodeBuffers* io) {
    isal.next_in = const_cast<uint8_t*>(io->next_in);
    isal.avail_in = io->avail_in;
    isal.next_out = io->next_out;
    isal.avail_out = io->avail_out;
    int ret = isal_inflate(&isal);
    io->next_in = isal.next_in;
    io->avail_in = isal.avail_in;
    io->next_out = isal.next_out;
    io->avail_out = isal.avail_out;
    if (ret < 0)
        return STEP_FAULT;
    // ISAL_BLOCK_INPUT_DONE: the final block is read, but output is still held.
    return isal.block_state == ISAL_BLOCK_FINISH ? STEP_END : STEP_GOING;
}

void isal_end() {}

}  // namespace

const DecodeEngine isal_engine = {"isa-l", isal_start, isal_step, isal_end};
