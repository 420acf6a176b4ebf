// What a CPU write to video memory needs, worked out once per register
// write (the accesses themselves are inline in vga.h), the write modes off
// the short paths, a window's watch on writes, and the planes handed out one
// by one.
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

const uint8_t* Vga::plane(int index) const {
    if (index < 0 || index > 3) return nullptr;
    if (!plane_copies_) plane_copies_ = std::make_unique<std::array<std::array<uint8_t, 65536>, 4>>();
    uint8_t* copy = (*plane_copies_)[index].data();
    for (size_t i = 0; i < memory_.size(); ++i) copy[i] = vga::lane(memory_[i], index);
    return copy;
}

}  // namespace kt
