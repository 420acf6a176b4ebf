// CPU reads and writes of video memory: every access goes through the
// latches, then the write or read mode picks how bytes and registers meet.
#include "platform/vga/lanes.h"
#include "platform/vga/vga.h"

namespace kt {

using vga::lane;
using vga::rotate_right;
using vga::spread;

uint8_t Vga::read_mem(uint16_t offset) {
    latches_ = uint32_t{planes_[0][offset]} | uint32_t{planes_[1][offset]} << 8 |
               uint32_t{planes_[2][offset]} << 16 | uint32_t{planes_[3][offset]} << 24;
    if (gc_.read_mode == 0) return lane(latches_, gc_.read_plane);
    // Read mode 1: a bit is 1 where the pixel's colour equals colour compare
    // in every plane that colour don't care lets take part.
    uint32_t differ = (latches_ ^ gc_.compare) & gc_.care;
    differ |= differ >> 16;
    differ |= differ >> 8;
    return static_cast<uint8_t>(~differ);
}

void Vga::write_mem(uint16_t offset, uint8_t value) {
    uint32_t data = latches_;
    uint32_t mask = gc_.bit_mask;
    switch (gc_.write_mode) {
    case 0: {
        const uint32_t cpu = spread(rotate_right(value, gc_.rotate));
        data = (cpu & ~gc_.enable_set_reset) | (gc_.set_reset & gc_.enable_set_reset);
        data = gc_.combine(data, latches_);
        break;
    }
    case 1:  // the latches go back unchanged: bit mask and function do not apply
        mask = 0xFFFFFFFFu;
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
    for (int p = 0; p < 4; ++p)
        if (lane(seq_.write_planes, p)) planes_[p][offset] = lane(data, p);
    if (seq_.write_planes) note_write(offset);
}

void Vga::note_write(uint16_t offset) {
    if (mode_ == 0x10 && static_cast<uint16_t>(offset - crtc_.start_address()) < 28000)
        picture_changed = true;
}

}  // namespace kt
