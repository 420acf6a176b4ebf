/*
 * Answers the toolkit's interrupt, port, far-memory and vector calls from one shared FakeMachine.
 * Mouse and keyboard interrupts work on its plain fields, while video calls, ports and memory go
 * to its VGA. Tests set those fields directly and run the INT 08h vector through timer_tick or
 * move_mouse, so whatever handler is installed there samples the new state. reset_machine replaces
 * the whole object, and with it the vectors, the keys and the recorded calls.
 */
#include "fake_machine.h"

#include <algorithm>

namespace gfx_test {
namespace {

// Owned here. A reference taken from machine() is no longer valid after reset_machine.
FakeMachine* current = nullptr;

void bios_tick(IntFrame&) { ++machine().bios_ticks; }

uint16_t clamp16(int v, int lo, int hi) { return static_cast<uint16_t>(std::clamp(v, lo, hi)); }

void mouse_service(Regs& r) {
    FakeMachine& m = machine();
    m.mouse_calls.push_back(r.ax);
    // Without a driver every function returns AX = 0 and leaves the other registers alone, but the
    // call has already been recorded.
    if (!m.mouse_driver) {
        r.ax = 0;
        return;
    }
    switch (r.ax) {
    case 0x00:
        r.ax = 0xFFFF;
        r.bx = 2;
        break;
    case 0x03:
        r.bx = m.mouse_buttons;
        // The limits act on the value read, not on the stored position: with x = 400 and a right
        // limit of 319 this gives 319, and 400 again once the limit is back at 639.
        r.cx = clamp16(m.mouse_x, m.limit_left, m.limit_right);
        r.dx = clamp16(m.mouse_y, m.limit_top, m.limit_bottom);
        break;
    case 0x04:
        m.mouse_x = static_cast<int16_t>(r.cx);
        m.mouse_y = static_cast<int16_t>(r.dx);
        break;
    case 0x07:
        // The limits may come in either order; std::clamp needs the lower one first.
        m.limit_left = static_cast<int16_t>(std::min(r.cx, r.dx));
        m.limit_right = static_cast<int16_t>(std::max(r.cx, r.dx));
        break;
    case 0x08:
        m.limit_top = static_cast<int16_t>(std::min(r.cx, r.dx));
        m.limit_bottom = static_cast<int16_t>(std::max(r.cx, r.dx));
        break;
    default:
        break;
    }
}

void keyboard_service(Regs& r) {
    FakeMachine& m = machine();
    uint8_t function = reg_hi(r.ax);
    if (function == 0x11) {
        // Looks at the key without taking it. The zero flag tells an empty queue from a waiting
        // key word of 0, as AX is 0 in both cases.
        r.flags = m.keys.empty() ? FLAG_ZERO : 0;
        r.ax = m.keys.empty() ? 0 : m.keys.front();
    } else if (function == 0x10 && !m.keys.empty()) {
        // Takes the key. On an empty queue the call returns at once with the registers unchanged,
        // where a BIOS would wait.
        r.ax = m.keys.front();
        m.keys.pop_front();
    }
}

// Offsets within A000h for A000h and A800h; other segments are not video memory.
bool video_offset(uint16_t segment, uint16_t offset, uint16_t& out) {
    if (segment != 0xA000 && segment != 0xA800) return false;
    // A800:0000 becomes 8000h and A800:7FFF becomes FFFFh; A800:8000 would be 10000h and is
    // refused, leaving out unset.
    uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset - 0xA0000;
    if (linear > 0xFFFF) return false;
    out = static_cast<uint16_t>(linear);
    return true;
}

}  // namespace

FakeMachine& machine() {
    if (!current) current = new FakeMachine;
    return *current;
}

void reset_machine(bool mouse) {
    delete current;
    current = new FakeMachine;
    current->mouse_driver = mouse;
    // Installed before the toolkit opens, so a timer handler that chains has a previous one to
    // reach.
    current->vectors[0x08] = bios_tick;
}

void timer_tick() {
    IntFrame frame{};
    if (machine().vectors[0x08]) machine().vectors[0x08](frame);
}

void move_mouse(int16_t x, int16_t y, uint16_t buttons) {
    machine().mouse_x = x;
    machine().mouse_y = y;
    machine().mouse_buttons = buttons;
    timer_tick();
}

uint8_t pixel(uint16_t page, int x, int y) {
    return machine().vga.pixel(page == 0xA000 ? 0x0000 : 0x8000, x, y);
}

uint8_t plane_byte(int plane, uint16_t page, uint16_t offset) {
    return machine().vga.plane(plane)[static_cast<uint16_t>((page == 0xA000 ? 0x0000 : 0x8000) + offset)];
}

}  // namespace gfx_test

using gfx_test::machine;

void int86(uint8_t intno, Regs& r) {
    if (intno == 0x33) {
        gfx_test::mouse_service(r);
    } else if (intno == 0x16) {
        gfx_test::keyboard_service(r);
    } else if (intno == 0x10 && reg_hi(r.ax) == 0x00) {
        machine().vga.set_mode(reg_lo(r.ax));
    }
}

void int86x(uint8_t intno, Regs& r, void* es_buffer) {
    if (intno != 0x10) return;
    if (r.ax == 0x1002) machine().vga.set_palette_registers(static_cast<const uint8_t*>(es_buffer));
    if (r.ax == 0x1012) machine().vga.set_dac_block(r.bx, r.cx, static_cast<const uint8_t*>(es_buffer));
}

uint8_t inp(uint16_t port) {
    if (port == 0x3DA) {
        gfx_test::FakeMachine& m = machine();
        // The tick runs inside the chosen read, before the status is returned. Odd reads give 00h
        // and even reads 09h, with the retrace bit set, so a loop waiting for either state ends
        // within two reads.
        if (++m.status_reads == m.tick_at_status_read) gfx_test::timer_tick();
        return m.vga.in(port, (m.status_reads & 1) ? 0x00 : 0x09);
    }
    return machine().vga.in(port);
}

void outp(uint16_t port, uint8_t value) { machine().vga.out(port, value); }

void outpw(uint16_t port, uint16_t value) {
    // Low byte to the port, high byte to the next one: the index and data pair of the VGA
    // registers.
    outp(port, static_cast<uint8_t>(value & 0xFF));
    outp(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t peekb(uint16_t segment, uint16_t offset) {
    uint16_t at;
    // Reads outside video memory give FFh; pokeb drops writes there.
    return gfx_test::video_offset(segment, offset, at) ? machine().vga.read_mem(at) : 0xFF;
}

void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
    uint16_t at;
    if (gfx_test::video_offset(segment, offset, at)) machine().vga.write_mem(at, value);
}

// Runs within A000h go to the chip's own run writes; others a byte at a time.
void far_memcpy(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (segment == 0xA000) return machine().vga.write_run(offset, bytes, count);
    // Goes through pokeb so that A800h offsets are turned into offsets from A000h. The offset
    // wraps at 64K.
    for (uint16_t i = 0; i < count; ++i) pokeb(segment, static_cast<uint16_t>(offset + i), bytes[i]);
}

void far_memset(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count) {
    if (segment == 0xA000) return machine().vga.fill_run(offset, value, count);
    for (uint16_t i = 0; i < count; ++i) pokeb(segment, static_cast<uint16_t>(offset + i), value);
}

isr_t dos_getvect(uint8_t intno) { return machine().vectors[intno]; }
void dos_setvect(uint8_t intno, isr_t handler) { machine().vectors[intno] = handler; }
void chain_intr(isr_t previous, IntFrame& frame) {
    if (previous) previous(frame);
}
