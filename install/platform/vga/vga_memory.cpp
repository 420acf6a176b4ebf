// What a CPU write to video memory needs, worked out once per register
// write (the accesses themselves are inline in vga.h), the write modes off
// the short paths, runs of writes, a window's watch on writes, and the
// planes handed out one by one.
#include <algorithm>
#include <bit>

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

// Writes do not load the latches, so what a solid-colour write keeps of
// them is the same for every byte of a run.
void Vga::write_span(uint16_t offset, const uint8_t* source, size_t count) {
    uint32_t* words = memory_.data() + offset;
    switch (write_op_) {
    case WriteOp::SOLID_ALL: {
        // Locals: a store to the planes could alias the latches member.
        const uint32_t latches = latches_;
        const uint32_t paint = (gc_.set_reset ^ latches) & gc_.bit_mask;
        for (size_t i = 0; i < count; ++i) words[i] = latches ^ (paint & spread(source[i]));
        break;
    }
    case WriteOp::COPY_ONE: {
        uint8_t* lane = reinterpret_cast<uint8_t*>(words) + copy_plane_;
        for (size_t i = 0; i < count; ++i) lane[i * 4] = source[i];
        break;
    }
    case WriteOp::COPY_ALL:
        for (size_t i = 0; i < count; ++i) words[i] = spread(source[i]);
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
        uint8_t* lane = reinterpret_cast<uint8_t*>(words) + copy_plane_;
        for (size_t i = 0; i < count; ++i) lane[i * 4] = value;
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
