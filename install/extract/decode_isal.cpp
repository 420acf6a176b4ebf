// ISA-L decodes fast, but it takes a Huffman code that leaves part of its
// code space unused and fails only if an unused code turns up, where zlib
// refuses the block at its header. To fail where the reference fails, every
// block header is read by zlib first (zlib can stop at a header's end), and
// ISA-L is stopped at every block's end so the next header's place is
// known: it is told that each block is the last, then started again with
// the last 32 KiB of output as its dictionary. Where ISA-L finds damage it
// may have written a little past it, so zlib takes over from the start of
// that call (with the block's codes from its header reading) and decides
// where the damage is, or that there is none.
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstring>

#include "extract/decode_engine.h"

namespace {

constexpr uint32_t HISTORY = 32768;

enum Phase : uint8_t {
    AT_HEADER,       // a block header begins at ISA-L's first unread bit
    CHECKING,        // zlib has read part of that header and needs more input
    READING_HEADER,  // ISA-L is given the header's bits and no more
    IN_BLOCK,        // ISA-L decodes the block, told it is the last
    DRAINING,        // ISA-L found damage; what it had decoded before that call goes out
    TAKEN_OVER,      // zlib decodes the rest
};

// A header zlib reads takes at most 19 * 3 + 316 * 14 bits and a little.
constexpr uint32_t HEADER_MAX = 1024;

inflate_state isal;  // tables and 64 KiB of history; static like the installer's window
z_stream checker;    // zlib, reading block headers only
bool checker_open;
Phase phase;
bool final_block;       // the block ISA-L decodes is the stream's last
uint8_t* window;        // where all output goes; it keeps the older bytes
uint32_t window_size;   //   between steps, so it is the history
uint64_t delivered;     // bytes handed out since the start
uint64_t taken;         // input bytes ISA-L has taken
uint64_t header_at;     // bit position of the header being read
uint64_t header_end;    // bit position just after it
uint32_t header_bytes;  // bytes of the current input the header still takes
// A header that goes on in the next input waits here until zlib has read
// all of it, so ISA-L gets it whole and never ahead of zlib's verdict.
uint8_t header_wait[HEADER_MAX];
uint32_t header_wait_length;
uint32_t header_wait_given;
const uint8_t* drain_next;
uint32_t drain_left;
uint8_t history[HISTORY];

// Where an ISA-L call began, for zlib to take over from there.
struct CallStart {
    const uint8_t* in;
    uint32_t avail_in;
    uint8_t* out;
    uint32_t avail_out;
    uint64_t delivered;
    uint32_t pending_at;  // ISA-L's decoded bytes not yet handed out
    uint32_t pending;
    uint64_t bits;  // ISA-L's unread bits
    int32_t bit_count;
};
CallStart call;
z_stream takeover;
bool takeover_open;
bool takeover_dictionary_due;
uint8_t takeover_held[8];
uint32_t takeover_held_length;
const uint8_t* header_input_end;  // the input just past the header zlib read

void note_call_start(const DecodeBuffers* io) {
    call.in = io->next_in;
    call.avail_in = io->avail_in;
    call.out = io->next_out;
    call.avail_out = io->avail_out;
    call.delivered = delivered;
    call.pending_at = static_cast<uint32_t>(isal.tmp_out_processed);
    call.pending = isal.tmp_out_valid > isal.tmp_out_processed
                       ? static_cast<uint32_t>(isal.tmp_out_valid - isal.tmp_out_processed)
                       : 0;
    call.bits = isal.read_in;
    call.bit_count = isal.read_in_length;
}

// Bits ISA-L has parsed: what it took, less what it holds unread.
uint64_t parsed_bits() {
    return taken * 8 - static_cast<uint64_t>(isal.tmp_in_size) * 8 - static_cast<uint64_t>(isal.read_in_length);
}

// One call of ISA-L on `input_limit` bytes at `in`, its output into io.
int run_isal(const uint8_t** in, uint32_t input_limit, DecodeBuffers* io) {
    isal.next_in = const_cast<uint8_t*>(*in);
    isal.avail_in = input_limit;
    isal.next_out = io->next_out;
    isal.avail_out = io->avail_out;
    int ret = isal_inflate(&isal);
    uint32_t used = input_limit - isal.avail_in;
    *in += used;
    taken += used;
    delivered += static_cast<uint64_t>(isal.next_out - io->next_out);
    io->next_out = isal.next_out;
    io->avail_out = isal.avail_out;
    return ret;
}

int run_isal_on_input(DecodeBuffers* io, uint32_t input_limit) {
    const uint8_t* before = io->next_in;
    int ret = run_isal(&io->next_in, input_limit, io);
    io->avail_in -= static_cast<uint32_t>(io->next_in - before);
    return ret;
}

enum Check : uint8_t { CHECK_DONE,
                       CHECK_MORE,
                       CHECK_BAD };
uint64_t checker_fed_bits;  // bits given to zlib for this header

Check check(const uint8_t* bytes, uint32_t n, uint32_t* used) {
    uint8_t none = 0;
    checker.next_in = const_cast<uint8_t*>(bytes);
    checker.avail_in = n;
    checker.next_out = &none;
    checker.avail_out = 0;
    int ret = inflate(&checker, Z_TREES);
    *used = n - checker.avail_in;
    checker_fed_bits += static_cast<uint64_t>(*used) * 8;
    if (ret != Z_OK && ret != Z_BUF_ERROR && ret != Z_STREAM_END)
        return CHECK_BAD;
    if ((checker.data_type & 256) == 0)
        return CHECK_MORE;
    // zlib holds the bits it read past the header's end.
    header_end = header_at + checker_fed_bits - static_cast<uint64_t>(checker.data_type & 63);
    return CHECK_DONE;
}

// Hands zlib a bit buffer of ISA-L's: the bits of its partly read byte
// primed in, its whole bytes laid out in `whole` for zlib's input.
uint32_t split_bits(z_stream* z, uint64_t bits, int32_t count, uint8_t whole[8]) {
    uint32_t part = static_cast<uint32_t>(count) % 8;
    if (part != 0)
        inflatePrime(z, static_cast<int>(part), static_cast<int>(bits & ((1u << part) - 1)));
    uint32_t bytes = static_cast<uint32_t>(count) / 8;
    for (uint32_t i = 0; i < bytes; ++i)
        whole[i] = static_cast<uint8_t>(bits >> (part + 8 * i));
    return bytes;
}

// zlib starts on the header with what ISA-L holds unread: the bits left in
// its bit buffer, then any bytes it set aside.
Check start_check() {
    inflateReset(&checker);
    header_at = parsed_bits();
    header_bytes = 0;
    header_wait_length = header_wait_given = 0;
    uint8_t held[8];
    uint32_t whole = split_bits(&checker, isal.read_in, isal.read_in_length, held);
    checker_fed_bits = static_cast<uint32_t>(isal.read_in_length) % 8;
    uint32_t used = 0;
    Check c = check(held, whole, &used);
    if (c == CHECK_MORE && isal.tmp_in_size > 0)
        c = check(isal.tmp_in_buffer, static_cast<uint32_t>(isal.tmp_in_size), &used);
    return c;
}

// A header that ends inside the bits ISA-L already holds is cut there for
// one call, so ISA-L cannot read on into a header zlib has not seen.
int read_header_held(DecodeBuffers* io) {
    int32_t keep = static_cast<int32_t>(header_end - parsed_bits());
    uint64_t spare = keep == 64 ? 0 : isal.read_in >> keep;
    int32_t spare_length = isal.read_in_length - keep;
    isal.read_in = keep == 0 ? 0 : isal.read_in & (~0ull >> (64 - keep));
    isal.read_in_length = keep;
    int ret = run_isal_on_input(io, 0);
    if (spare_length > 0) {
        isal.read_in |= spare << isal.read_in_length;
        isal.read_in_length += spare_length;
    }
    return ret;
}

// The last 32 KiB of output (less at the start), in one piece.
uint32_t last_output(const DecodeBuffers* io, const uint8_t** bytes) {
    uint32_t fill = static_cast<uint32_t>(io->next_out - window);
    uint32_t keep = delivered < HISTORY ? static_cast<uint32_t>(delivered) : HISTORY;
    if (fill >= keep) {
        *bytes = window + fill - keep;
        return keep;
    }
    uint32_t older = keep - fill;
    std::memcpy(history, window + window_size - older, older);
    std::memcpy(history + older, window, fill);
    *bytes = history;
    return keep;
}

// After a block that was not the last: a fresh start, with the bits ISA-L
// held and the last 32 KiB of output as the dictionary.
void restart(const DecodeBuffers* io) {
    uint64_t bits = isal.read_in;
    int32_t bit_count = isal.read_in_length;
    isal_inflate_reset(&isal);
    isal.read_in = bits;
    isal.read_in_length = bit_count;
    const uint8_t* dictionary = nullptr;
    uint32_t length = last_output(io, &dictionary);
    if (length != 0)
        isal_inflate_set_dict(&isal, const_cast<uint8_t*>(dictionary), length);
}

void start_drain() {
    drain_left = 0;
    if (isal.tmp_out_valid > isal.tmp_out_processed) {
        drain_next = isal.tmp_out_buffer + isal.tmp_out_processed;
        drain_left = static_cast<uint32_t>(isal.tmp_out_valid - isal.tmp_out_processed);
    }
    phase = DRAINING;
}

// zlib stopped reading at the header's end, holding the rest of its last
// byte. If the (empty) block ends within those bits, ISA-L has gone on into
// the block after it, whose header fits there only with fixed codes.
bool block_ended_in_header_byte() {
    z_stream probe;
    if (inflateCopy(&probe, &checker) != Z_OK)
        return false;
    uint8_t scratch[1024];
    probe.next_in = scratch;
    probe.avail_in = 0;
    probe.next_out = scratch;
    probe.avail_out = sizeof scratch;
    int ret = inflate(&probe, Z_BLOCK);
    bool ended = (ret == Z_OK || ret == Z_BUF_ERROR) && (probe.data_type & 128) != 0;
    inflateEnd(&probe);
    return ended;
}

// ISA-L failed in the call noted in `call`: its output from that call is
// dropped but for what it had decoded before, which goes out first; zlib
// then goes on from the call's first unread bit with the block's codes.
// `from_header_end`: the call read the header, so zlib goes on from where
// its header reading stopped instead.
void take_over(DecodeBuffers* io, bool from_header_end) {
    uint32_t kept = call.pending < call.avail_out ? call.pending : call.avail_out;
    io->next_out = call.out + kept;
    io->avail_out = call.avail_out - kept;
    delivered = call.delivered + kept;
    drain_next = isal.tmp_out_buffer + call.pending_at + kept;
    drain_left = call.pending - kept;
    if (takeover_open)
        inflateEnd(&takeover);
    takeover_open = inflateCopy(&takeover, &checker) == Z_OK;
    takeover_dictionary_due = true;
    takeover_held_length = 0;
    if (from_header_end) {
        io->avail_in -= static_cast<uint32_t>(header_input_end - io->next_in);
        io->next_in = header_input_end;
    } else {
        io->next_in = call.in;
        io->avail_in = call.avail_in;
        if (takeover_open && block_ended_in_header_byte()) {
            // zlib reads that fixed header afresh, for the block's codes.
            uint8_t none = 0;
            inflateReset(&takeover);
            inflatePrime(&takeover, 3, (final_block ? 1 : 0) | 2);
            takeover.next_in = &none;
            takeover.avail_in = 0;
            takeover.next_out = &none;
            takeover.avail_out = 0;
            inflate(&takeover, Z_TREES);
        }
        if (takeover_open) {
            inflatePrime(&takeover, -1, 0);
            takeover_held_length = split_bits(&takeover, call.bits, call.bit_count, takeover_held);
        }
    }
    phase = TAKEN_OVER;
}

// zlib's step once it has taken over; the dictionary is set at its first.
DecodeStep zlib_goes_on(DecodeBuffers* io) {
    if (!takeover_open)
        return STEP_FAULT;
    if (takeover_dictionary_due) {
        takeover_dictionary_due = false;
        const uint8_t* dictionary = nullptr;
        uint32_t length = last_output(io, &dictionary);
        if (length != 0 && inflateSetDictionary(&takeover, dictionary, length) != Z_OK)
            return STEP_FAULT;
    }
    bool held = takeover_held_length != 0;
    takeover.next_in = held ? takeover_held : const_cast<uint8_t*>(io->next_in);
    takeover.avail_in = held ? takeover_held_length : io->avail_in;
    takeover.next_out = io->next_out;
    takeover.avail_out = io->avail_out;
    int ret = inflate(&takeover, Z_NO_FLUSH);
    uint32_t used = (held ? takeover_held_length : io->avail_in) - takeover.avail_in;
    if (held) {
        std::memmove(takeover_held, takeover_held + used, takeover_held_length - used);
        takeover_held_length -= used;
    } else {
        io->next_in += used;
        io->avail_in -= used;
    }
    delivered += static_cast<uint64_t>(takeover.next_out - io->next_out);
    io->next_out = takeover.next_out;
    io->avail_out = takeover.avail_out;
    if (ret == Z_STREAM_END)
        return STEP_END;
    if (ret != Z_OK && ret != Z_BUF_ERROR)
        return STEP_FAULT;
    if (held && takeover_held_length == 0 && io->avail_out != 0)
        return zlib_goes_on(io);  // on to the input proper
    return STEP_GOING;
}

bool isal_start(uint8_t* out_window, uint32_t out_window_size) {
    if (out_window_size < HISTORY)
        return false;
    if (!checker_open) {
        std::memset(&checker, 0, sizeof checker);
        checker_open = inflateInit2(&checker, -15) == Z_OK;
        if (!checker_open)
            return false;
    }
    isal_inflate_init(&isal);
    isal.crc_flag = ISAL_DEFLATE;  // raw Deflate, no wrapper, no check value
    isal.hist_bits = 15;
    window = out_window;
    window_size = out_window_size;
    delivered = taken = 0;
    phase = AT_HEADER;
    return true;
}

// What the header's call left: the block under way, the block over already,
// or (false) a header ISA-L has not finished.
bool after_header() {
    isal_block_state state = isal.block_state;
    if (state == ISAL_BLOCK_CODED || state == ISAL_BLOCK_TYPE0) {
        final_block = isal.bfinal != 0;
        isal.bfinal = 1;
        phase = IN_BLOCK;
    } else if (state == ISAL_BLOCK_INPUT_DONE || state == ISAL_BLOCK_FINISH) {
        final_block = true;  // the whole last block came with its header
        phase = IN_BLOCK;
    } else if (parsed_bits() > header_at) {
        phase = AT_HEADER;  // the block ended within its header's last byte
    } else {
        return false;
    }
    return true;
}

DecodeStep isal_step(DecodeBuffers* io) {
    for (;;) {
        if (phase == DRAINING || phase == TAKEN_OVER) {
            uint32_t n = drain_left < io->avail_out ? drain_left : io->avail_out;
            if (n != 0) {
                std::memcpy(io->next_out, drain_next, n);
                io->next_out += n;
                io->avail_out -= n;
                drain_next += n;
                drain_left -= n;
                delivered += n;
            }
            if (drain_left != 0)
                return STEP_GOING;
            if (phase == DRAINING)
                return STEP_FAULT;
            if (io->avail_out == 0)
                return STEP_GOING;
            return zlib_goes_on(io);
        }
        if (io->avail_out == 0)
            return STEP_GOING;
        switch (phase) {
        case AT_HEADER: {
            Check c = start_check();
            if (c == CHECK_BAD) {
                start_drain();
                continue;
            }
            phase = c == CHECK_DONE ? READING_HEADER : CHECKING;
            header_input_end = io->next_in;
            break;
        }
        case CHECKING: {
            if (io->avail_in == 0)
                return STEP_GOING;
            uint32_t used = 0;
            Check c = check(io->next_in, io->avail_in, &used);
            if (c == CHECK_BAD) {
                start_drain();
                continue;
            }
            if (c == CHECK_DONE && header_wait_length == 0) {
                header_bytes = used;
                header_input_end = io->next_in + used;
                phase = READING_HEADER;
                break;
            }
            if (header_wait_length + used > HEADER_MAX) {
                start_drain();
                continue;
            }
            std::memcpy(header_wait + header_wait_length, io->next_in, used);
            header_wait_length += used;
            io->next_in += used;
            io->avail_in -= used;
            if (c == CHECK_MORE)
                return STEP_GOING;
            header_input_end = io->next_in;
            phase = READING_HEADER;
            break;
        }
        case READING_HEADER: {
            int ret = 0;
            note_call_start(io);
            bool before_header = isal.block_state == ISAL_BLOCK_NEW_HDR || isal.block_state == ISAL_BLOCK_HDR;
            const uint8_t* before_in = io->next_in;
            const uint8_t* before_out = io->next_out;
            uint32_t waiting = header_wait_length - header_wait_given;
            uint32_t consumed = 0;
            if (waiting != 0) {
                const uint8_t* in = header_wait + header_wait_given;
                ret = run_isal(&in, waiting, io);
                consumed = static_cast<uint32_t>(in - (header_wait + header_wait_given));
                header_wait_given += consumed;
            } else if (header_bytes == 0 && header_end < parsed_bits() + static_cast<uint64_t>(isal.read_in_length) &&
                       isal.tmp_in_size == 0) {
                ret = read_header_held(io);
            } else {
                uint32_t limit = header_bytes < io->avail_in ? header_bytes : io->avail_in;
                ret = run_isal_on_input(io, limit);
                consumed = static_cast<uint32_t>(io->next_in - before_in);
                header_bytes -= consumed;
            }
            if (ret < 0) {
                take_over(io, before_header);
                continue;
            }
            if (header_wait_given < header_wait_length || header_bytes != 0) {
                if (consumed == 0 && io->next_out == before_out) {
                    take_over(io, before_header);  // ISA-L took nothing and gave nothing
                    continue;
                }
                break;  // the output filled up first
            }
            if (!after_header()) {
                take_over(io, true);  // ISA-L wants more of the header than zlib did
                continue;
            }
            break;
        }
        case IN_BLOCK: {
            note_call_start(io);
            if (run_isal_on_input(io, io->avail_in) < 0) {
                take_over(io, false);
                continue;
            }
            if (isal.block_state != ISAL_BLOCK_FINISH)
                return STEP_GOING;
            if (final_block)
                return STEP_END;
            restart(io);
            phase = AT_HEADER;
            break;
        }
        case DRAINING:
        case TAKEN_OVER:
            break;
        }
    }
}

void isal_end() {
    if (takeover_open)
        inflateEnd(&takeover);
    takeover_open = false;
}

}  // namespace

const DecodeEngine isal_engine = {"isa-l", isal_start, isal_step, isal_end};
