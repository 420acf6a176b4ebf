// What a CPU write to video memory needs, worked out once per register
// write (the accesses themselves are inline in vga.h), the write modes off
// the short paths, runs of writes, a window's watch on writes, and the
// planes handed out one by one.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/vga/lanes.h"
#include "platform/vga/vga.h"

namespace kt {

using vga::rotate_right;
using vga::spread;

void Vga::derive_access() const {
    using F = vga::GraphicsController::Function;
    const bool plain = gc_.function == F::REPLACE && gc_.rotate == 0;
    const uint32_t planes = seq_.write_planes;
    const bool one_plane = planes == 0xFFu || planes == 0xFF00u || planes == 0xFF0000u || planes == 0xFF000000u;
    write_op_ = WriteOp::OTHER;
    if (plain && gc_.write_mode == 0 && gc_.enable_set_reset == 0 && gc_.bit_mask == 0xFFFFFFFFu) {
        if (planes == 0xFFFFFFFFu) write_op_ = WriteOp::COPY_ALL;
        if (one_plane) write_op_ = WriteOp::COPY_ONE;
    } else if (plain && gc_.write_mode == 3 && planes == 0xFFFFFFFFu) {
        write_op_ = WriteOp::SOLID_ALL;
    }
    copy_plane_ = static_cast<uint8_t>(std::countr_zero(planes | 0x80000000u) / 8);
    if (watched_) write_op_ = WriteOp::OTHER;
}

void Vga::watch_writes() const {
    watched_ = true;
    memory_written = false;
    derive_access();
}

void Vga::write_other(uint16_t offset, uint8_t value) {
    if (watched_) {
        watched_ = false;
        memory_written = true;
        derive_access();
    }
    uint32_t data = latches_;
    uint32_t mask = gc_.bit_mask;
    switch (gc_.write_mode) {
    case 0:
        data = (spread(rotate_right(value, gc_.rotate)) & ~gc_.enable_set_reset) | gc_.fixed;
        data = gc_.combine(data, latches_);
        break;
    case 1:  // the latches go back unchanged: bit mask and function do not apply
        mask = 0;
        break;
    case 2:  // the CPU byte's low four bits are a colour for all 8 pixels
        data = gc_.combine(vga::lanes(value), latches_);
        break;
    default:  // 3: set/reset colour, the rotated CPU byte narrowing the bit mask
        data = gc_.combine(gc_.set_reset, latches_);
        mask &= spread(rotate_right(value, gc_.rotate));
        break;
    }
    data = (data & mask) | (latches_ & ~mask);
    uint32_t& word = memory_[offset];
    word ^= (word ^ data) & seq_.write_planes;
}

// A watched run ends the watch with its first byte, the long way; the rest
// takes the short path the registers give.
void Vga::write_run(uint16_t offset, const uint8_t* source, size_t count) {
    if (count == 0) return;
    if (watched_) {
        write_mem(offset++, *source++);
        --count;
    }
    while (count > 0) {
        const size_t span = std::min<size_t>(count, 65536u - offset);
        write_span(offset, source, span);
        offset = static_cast<uint16_t>(offset + span);
        source += span;
        count -= span;
    }
}

void Vga::fill_run(uint16_t offset, uint8_t value, size_t count) {
    if (count == 0) return;
    if (watched_) {
        write_mem(offset++, value);
        --count;
    }
    while (count > 0) {
        const size_t span = std::min<size_t>(count, 65536u - offset);
        fill_span(offset, value, span);
        offset = static_cast<uint16_t>(offset + span);
        count -= span;
    }
}

namespace {

// The short paths go through a run in blocks of 16: a fixed count and the
// source bytes copied to a local leave the vectoriser nothing to check while
// running (the planes could alias the source), so it takes the loop even
// under -O2's cheap cost model. A run's last bytes are a block that ends
// with it, overlapping the one before: writing a byte's word again as it
// now stands changes nothing, on every short path. Runs under one block go
// singly.
constexpr size_t BLOCK = 16;

template <typename Word>
void write_block(uint32_t* words, const uint8_t* source, Word word) {
    uint8_t bytes[BLOCK];
    std::memcpy(bytes, source, BLOCK);
    for (size_t k = 0; k < BLOCK; ++k) words[k] = word(words[k], bytes[k]);
}

template <typename Word>
void write_words(uint32_t* words, const uint8_t* source, size_t count, Word word) {
    if (count < BLOCK) {
        for (size_t i = 0; i < count; ++i) words[i] = word(words[i], source[i]);
        return;
    }
    for (size_t i = 0; i + BLOCK <= count; i += BLOCK) write_block(words + i, source + i, word);
    if (count % BLOCK != 0) write_block(words + count - BLOCK, source + count - BLOCK, word);
}

}  // namespace

// Writes do not load the latches, so what a solid-colour write keeps of
// them is the same for every byte of a run. One plane's byte is put in its
// lane of the word, which leaves the other planes as they are.
void Vga::write_span(uint16_t offset, const uint8_t* source, size_t count) {
    uint32_t* words = memory_.data() + offset;
    switch (write_op_) {
    case WriteOp::SOLID_ALL: {
        // Locals: a store to the planes could alias the latches member.
        const uint32_t latches = latches_;
        const uint32_t paint = (gc_.set_reset ^ latches) & gc_.bit_mask;
        write_words(words, source, count, [=](uint32_t, uint8_t byte) { return latches ^ (paint & spread(byte)); });
        break;
    }
    case WriteOp::COPY_ONE: {
        const unsigned shift = 8u * copy_plane_;
        const uint32_t others = ~(0xFFu << shift);
        write_words(words, source, count,
                    [=](uint32_t word, uint8_t byte) { return (word & others) | uint32_t{byte} << shift; });
        break;
    }
    case WriteOp::COPY_ALL:
        write_words(words, source, count, [](uint32_t, uint8_t byte) { return spread(byte); });
        break;
    default:
        for (size_t i = 0; i < count; ++i) write_other(static_cast<uint16_t>(offset + i), source[i]);
        break;
    }
}

void Vga::fill_span(uint16_t offset, uint8_t value, size_t count) {
    uint32_t* words = memory_.data() + offset;
    switch (write_op_) {
    case WriteOp::SOLID_ALL:
        std::fill_n(words, count, latches_ ^ ((gc_.set_reset ^ latches_) & gc_.bit_mask & spread(value)));
        break;
    case WriteOp::COPY_ONE: {
        const unsigned shift = 8u * copy_plane_;
        const uint32_t others = ~(0xFFu << shift), lane = uint32_t{value} << shift;
        for (size_t i = 0; i < count; ++i) words[i] = (words[i] & others) | lane;
        break;
    }
    case WriteOp::COPY_ALL:
        std::fill_n(words, count, spread(value));
        break;
    default:
        for (size_t i = 0; i < count; ++i) write_other(static_cast<uint16_t>(offset + i), value);
        break;
    }
}

const uint8_t* Vga::plane(int index) const {
    if (index < 0 || index > 3) return nullptr;
    if (!plane_copies_) plane_copies_ = std::make_unique<std::array<std::array<uint8_t, 65536>, 4>>();
    uint8_t* copy = (*plane_copies_)[index].data();
    for (size_t i = 0; i < memory_.size(); ++i) copy[i] = vga::lane(memory_[i], index);
    return copy;
}

}  // namespace kt
