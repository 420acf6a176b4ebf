// ISA-L's streaming inflate on raw Deflate. It keeps the last 32 KiB of
// output in its own state, so the driver may hand the window back at its
// first byte after every step.
//
// It takes a Huffman code that leaves part of its code space unused, which
// the reference refuses at the block's header; it then fails only where an
// unused code turns up. The data it gives for such a block is what the
// block codes, so the CRCs above decide: every one right, or an error.
#include <isa-l/igzip_lib.h>

#include <new>

#include "extract/decode_engine.h"

namespace {

void* isal_start() {
    inflate_state* isal = new (std::nothrow) inflate_state;  // tables and history
    if (isal == nullptr)
        return nullptr;
    isal_inflate_init(isal);
    isal->crc_flag = ISAL_DEFLATE;  // no wrapper, no check value
    isal->hist_bits = 15;           // the whole 32 KiB of Deflate's history
    return isal;
}

DecodeStep isal_step(void* state, DecodeBuffers* io) {
    inflate_state& isal = *static_cast<inflate_state*>(state);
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

void isal_end(void* state) { delete static_cast<inflate_state*>(state); }

}  // namespace

const DecodeEngine isal_engine = {"isa-l", isal_start, isal_step, isal_end};
