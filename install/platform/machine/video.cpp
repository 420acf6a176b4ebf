// The video BIOS (INT 10h) and the I/O ports: the VGA's registers, and input
// status 1 (3DAh), whose retrace the program waits on.
#include "platform/machine/machine.h"

namespace kt {
void Machine::int10(Regs& r, void* buffer) {
    switch (reg_hi(r.ax)) {
    case 0x00:
        vga_.set_mode(reg_lo(r.ax) & 0x7F);
        return;
    case 0x0F:
        r.ax = static_cast<uint16_t>(80 << 8 | vga_.mode());
        r.bx &= 0x00FF;
        return;
    case 0x10:
        if (!buffer) return;
        if (reg_lo(r.ax) == 0x02) vga_.set_palette_registers(static_cast<const uint8_t*>(buffer));
        if (reg_lo(r.ax) == 0x12 && r.bx < 256) {
            uint16_t count = r.cx > 256 - r.bx ? static_cast<uint16_t>(256 - r.bx) : r.cx;
            vga_.set_dac_block(r.bx, count, static_cast<const uint8_t*>(buffer));
        }
        return;
    default:
        return;
    }
}

namespace {
bool vga_port(uint16_t port) { return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5; }
}  // namespace

uint8_t Machine::in(uint16_t port) {
    if (port == 0x3DA) return vga_.in(port, retrace_status());
    status_in_a_row_ = false;
    return vga_port(port) ? vga_.in(port) : 0xFF;
}

void Machine::out(uint16_t port, uint8_t value) {
    status_in_a_row_ = false;
    if (vga_port(port)) vga_.out(port, value);
}

}  // namespace kt
