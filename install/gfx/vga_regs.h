// Register-level helpers for the VGA ports the toolkit programs. Index and
// value go out as one 16-bit write so no interrupt can fall between them.
#pragma once

#include <cstdint>

#include "gfx/display.h"
#include "platform/pc.h"

inline constexpr uint16_t display_pages[2] = {PAGE0_SEGMENT, PAGE1_SEGMENT};

inline constexpr uint16_t SEQ_INDEX = 0x3C4;
inline constexpr uint16_t GC_INDEX = 0x3CE;
inline constexpr uint16_t CRTC_INDEX = 0x3D4;
inline constexpr uint16_t INPUT_STATUS = 0x3DA;

enum : uint8_t {
    SEQ_MAP_MASK = 0x02,
    GC_SET_RESET = 0x00,
    GC_ENABLE_SET_RESET = 0x01,
    GC_COLOUR_COMPARE = 0x02,
    GC_ROTATE = 0x03,
    GC_READ_MAP = 0x04,
    GC_MODE = 0x05,
    GC_DONT_CARE = 0x07,
    GC_BIT_MASK = 0x08,
};

// Values of the rotate/function register's function field.
enum : uint8_t { ROP_COPY = 0x00,
                 ROP_AND = 0x08,
                 ROP_OR = 0x10,
                 ROP_XOR = 0x18 };

// Mode register: write mode in bits 0-1, read mode 1 in bit 3.
enum : uint8_t { READ_MODE_1 = 0x08 };

inline void set_gc(uint8_t index, uint8_t value) {
    outpw(GC_INDEX, static_cast<uint16_t>(value << 8 | index));
}

inline void set_map_mask(uint8_t planes) {
    outpw(SEQ_INDEX, static_cast<uint16_t>(planes << 8 | SEQ_MAP_MASK));
}

// Reads a register back the way the hardware allows: write its index, read
// the data port.
inline uint8_t get_gc(uint8_t index) {
    outp(GC_INDEX, index);
    return inp(GC_INDEX + 1);
}

inline uint8_t get_seq(uint8_t index) {
    outp(SEQ_INDEX, index);
    return inp(SEQ_INDEX + 1);
}

inline void set_write_mode(uint8_t mode) { set_gc(GC_MODE, mode); }

// Solid colour through set/reset and write mode 3: every byte written is the
// mask of pixels that take the colour.
inline void begin_solid(uint8_t colour) {
    set_gc(GC_SET_RESET, colour);
    set_gc(GC_BIT_MASK, 0xFF);
    set_write_mode(3);
}

// The state every primitive leaves behind.
inline void end_drawing() {
    set_write_mode(0);
    set_map_mask(0x0F);
}

// Video memory of a page: the page's segment folded into an offset from
// A000h, as a far pointer to A800h:0000h addresses A000h:8000h.
inline uint16_t page_base(uint16_t page) { return static_cast<uint16_t>((page - 0xA000u) << 4); }

inline uint8_t vram_read(uint16_t page, uint16_t offset) {
    return peekb(0xA000, static_cast<uint16_t>(page_base(page) + offset));
}

inline void vram_write(uint16_t page, uint16_t offset, uint8_t value) {
    pokeb(0xA000, static_cast<uint16_t>(page_base(page) + offset), value);
}

// Runs of writes along a page's memory, as a string instruction makes them.
inline void vram_copy(uint16_t page, uint16_t offset, const uint8_t* source, uint16_t count) {
    far_memcpy(0xA000, static_cast<uint16_t>(page_base(page) + offset), source, count);
}

inline void vram_fill(uint16_t page, uint16_t offset, uint8_t value, uint16_t count) {
    far_memset(0xA000, static_cast<uint16_t>(page_base(page) + offset), value, count);
}

// One latched write of a pixel mask: the read loads the latches with the
// byte's old colours so the pixels outside the mask keep them.
inline void solid_byte(uint16_t segment, uint16_t offset, uint8_t mask) {
    (void)vram_read(segment, offset);
    vram_write(segment, offset, mask);
}

inline uint16_t screen_offset(int16_t x, int16_t y) {
    return static_cast<uint16_t>(y * 80 + x / 8);
}
