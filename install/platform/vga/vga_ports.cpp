// The chip's I/O ports. Index/data pairs go to the register block that owns
// them; a port the chip does not decode reads as FFh (nothing drives the bus).
#include "platform/vga/vga.h"

namespace kt {

uint8_t Vga::in(uint16_t port, uint8_t status_bits) {
    switch (port) {
    case 0x3C0:
        return attr_.address;
    case 0x3C1:
        return attr_.read();
    case 0x3C2:
        return 0x00;  // input status 0: no switches, no interrupt
    case 0x3C4:
        return seq_.index;
    case 0x3C5:
        return seq_.read();
    case 0x3C6:
        return dac_.pel_mask;
    case 0x3C7:
        return dac_.state();
    case 0x3C8:
        return dac_.write_index;
    case 0x3C9:
        return dac_.read_data();
    case 0x3CA:
        return 0x00;  // feature control
    case 0x3CC:
        return misc_;
    case 0x3CE:
        return gc_.index;
    case 0x3CF:
        return gc_.read();
    case 0x3D4:
        return crtc_.index;
    case 0x3D5:
        return crtc_.read();
    case 0x3DA:
        attr_.data_next = false;
        return status_bits & 0x09;  // bit 3 vertical retrace, bit 0 display disabled
    default:
        return 0xFF;
    }
}

void Vga::out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C0:
        attr_.write(value);
        break;
    case 0x3C2:
        misc_ = value;
        break;
    case 0x3C4:
        seq_.index = value;
        break;
    case 0x3C5:
        // A register written with the value it holds changes nothing; the
        // toolkit sets its state around every primitive.
        if (seq_.read() == value) break;
        seq_.write(value);
        derive_access();
        break;
    case 0x3C6:
        dac_.pel_mask = value;
        break;
    case 0x3C7:
        dac_.set_read_index(value);
        break;
    case 0x3C8:
        dac_.set_write_index(value);
        break;
    case 0x3C9:
        dac_.write_data(value);
        break;
    case 0x3CE:
        gc_.index = value;
        break;
    case 0x3CF:
        if (gc_.read() == value) break;
        gc_.write(value);
        derive_access();
        break;
    case 0x3D4:
        crtc_.index = value;
        break;
    case 0x3D5:
        crtc_.write(value);
        break;
    default:
        break;
    }
}

}  // namespace kt
