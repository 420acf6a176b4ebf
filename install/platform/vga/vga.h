// The VGA chip of the virtual PC: four 64 KiB bit planes, the latches, the
// sequencer, graphics controller, attribute controller, CRTC and DAC, as a
// DOS program reaches them through A000h memory and ports 3C0h-3DFh.
// No access reaches outside its memory, whatever the caller passes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/vga/attribute_controller.h"
#include "platform/vga/crtc.h"
#include "platform/vga/dac.h"
#include "platform/vga/graphics_controller.h"
#include "platform/vga/lanes.h"
#include "platform/vga/sequencer.h"

namespace kt {

class Vga {
public:
    Vga();

    // CPU access to segment A000h at `offset` (both display pages). Inline:
    // a screen redraw makes hundreds of thousands of them.
    uint8_t read_mem(uint16_t offset);
    void write_mem(uint16_t offset, uint8_t value);
    // `count` CPU writes to the offsets from `offset` on, wrapping at FFFFh:
    // the bytes of `source`, or `value` every time. Each lands exactly as
    // write_mem of it would; a run of the three short paths costs a store
    // per byte and no test.
    void write_run(uint16_t offset, const uint8_t* source, size_t count);
    void fill_run(uint16_t offset, uint8_t value, size_t count);

    // Ports 3C0h-3CFh and 3D4h/3D5h/3DAh. For 3DAh the machine passes the
    // retrace and display-enable bits, which depend on its clock; reading it
    // also resets the attribute controller's index/data flip-flop.
    uint8_t in(uint16_t port, uint8_t status_bits = 0);
    void out(uint16_t port, uint8_t value);

    // Video BIOS services.
    void set_mode(uint8_t mode);                                             // INT 10h AH=00h
    void set_palette_registers(const uint8_t table[17]);                     // AX=1002h
    void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);  // AX=1012h

    uint8_t mode() const { return mode_; }
    uint16_t start_address() const { return crtc_.start_address(); }  // CRTC 0Ch/0Dh
    // 65536 bytes, valid until the next call for the same plane or the next
    // memory write; nullptr outside 0-3.
    const uint8_t* plane(int index) const;
    uint8_t dac(int reg, int component) const;  // 6-bit value
    uint8_t palette_register(int index) const;  // 0-15, 16 = border (as AX=1002h)

    // The picture the monitor shows (mode 10h: 640x350 from the CRTC start
    // address) as RGB bytes, 3 per pixel, rows top to bottom. In text mode
    // the picture is black; while a program holds the attribute palette
    // (3C0h index written with bit 5 clear) only the border colour shows.
    void shown_rgb(uint8_t* out) const;  // 640 * 350 * 3 bytes
    // The same picture as colour indexes 0-15 (one byte per pixel, rows top
    // to bottom) and the 16 colours they stand for, so that a window can
    // present it as an 8-bit picture with a 16-entry colour table:
    // colours[shown_indexes[i]] is pixel i of shown_rgb. `rows` rows from
    // `first_row` on (0-349) give 640 bytes each.
    void shown_indexes(uint8_t* out, int first_row = 0, int rows = 350) const;
    void shown_colours(uint8_t colours[16][3]) const;
    // What the monitor scans: the 350 rows of 80 memory words from the CRTC
    // start address, each word the four planes' bytes side by side (plane p
    // in bits 8p-8p+7). The picture changes only where these or the colours
    // do, so a window compares them with what it last showed.
    void shown_words(uint32_t* out) const;  // 28000 words
    // Colour index (0-15, before the attribute palette) of one pixel of the
    // page starting at plane offset `page_offset`; rows past 349 reach the
    // page's unseen part (the offset wraps within the planes). x outside
    // 0-639 or y below 0 gives 0.
    uint8_t pixel(uint16_t page_offset, int x, int y) const;

    // Ports, indexes, registers and components outside the chip read as 0
    // (unknown ports as FFh) and ignore writes.

    // A window's watch on video memory: from watch_writes() on, the next CPU
    // write raises memory_written. That one write takes the long way, every
    // later one its short way again, so a watch costs nothing per byte, and
    // a run without a window never watches. A window that finds the flag
    // clear, and the start address and colours as they were, need not
    // compare what it shows. (Bookkeeping of the monitor, done through a
    // const view of the chip.)
    void watch_writes() const;
    mutable bool memory_written = true;

private:
    // How a CPU byte reaches the planes. Nearly all writes of a redraw take
    // one of three short paths; the rest go the long way (OTHER).
    enum class WriteOp : uint8_t {
        COPY_ONE,   // write mode 0 with no rotation, set/reset, function or bit
                    // mask into one plane: the byte itself, in plane copy_plane_
        COPY_ALL,   // the same into all four planes
        SOLID_ALL,  // write mode 3 with no rotation or function into all four
                    // planes: the set/reset colour where the byte and the bit
                    // mask have a 1, the latches elsewhere
        OTHER,
    };

    void load_mode_registers(uint8_t mode);
    // Works out write_op_ from the registers (the long way while watched);
    // called after every register write that can change it.
    void derive_access() const;
    // A write off the short paths (out of line, so that the inline part
    // stays small); the first one of a watch ends it.
    [[gnu::noinline]] void write_other(uint16_t offset, uint8_t value);
    // One stretch of a run that does not wrap (offset + count <= 65536).
    void write_span(uint16_t offset, const uint8_t* source, size_t count);
    void fill_span(uint16_t offset, uint8_t value, size_t count);

    // The four planes side by side: one word per offset, plane p in bits
    // 8p-8p+7, the layout of the latches, so that a latched access moves all
    // planes in one load or store; on a little-endian host plane p is byte p
    // of the word, so a write to one plane is one byte store.
    std::array<uint32_t, 65536> memory_{};
    uint32_t latches_ = 0;
    mutable WriteOp write_op_ = WriteOp::OTHER;
    mutable uint8_t copy_plane_ = 0;
    mutable bool watched_ = false;  // watch_writes() was called and no write has come since
    // plane() hands out a plane on its own, copied from memory_ when asked
    // for (tests and tools ask; the monitor reads memory_ itself).
    mutable std::unique_ptr<std::array<std::array<uint8_t, 65536>, 4>> plane_copies_;
    vga::Sequencer seq_;
    vga::GraphicsController gc_;
    vga::Crtc crtc_;
    vga::AttributeController attr_;
    vga::Dac dac_;
    uint8_t misc_ = 0;  // 3C2h write, 3CCh read
    uint8_t mode_ = 3;  // the BIOS mode last set
};

[[gnu::always_inline]] inline uint8_t Vga::read_mem(uint16_t offset) {
    latches_ = memory_[offset];
    if (gc_.read_mode == 0) return vga::lane(latches_, gc_.read_plane);
    // Read mode 1: a bit is 1 where the pixel's colour equals colour compare
    // in every plane that colour don't care lets take part.
    uint32_t differ = (latches_ ^ gc_.compare) & gc_.care;
    differ |= differ >> 16;
    differ |= differ >> 8;
    return static_cast<uint8_t>(~differ);
}

[[gnu::always_inline]] inline void Vga::write_mem(uint16_t offset, uint8_t value) {
    static_assert(std::endian::native == std::endian::little, "plane p is byte p of a memory word");
    // Solid colour first: the progress display redraws in it for every
    // file, and a test ahead of it costs each of those bytes.
    const WriteOp op = write_op_;
    if (op == WriteOp::SOLID_ALL) {
        memory_[offset] = latches_ ^ ((gc_.set_reset ^ latches_) & gc_.bit_mask & vga::spread(value));
    } else if (op == WriteOp::COPY_ONE) {
        reinterpret_cast<uint8_t*>(memory_.data())[offset * 4u + copy_plane_] = value;
    } else if (op == WriteOp::COPY_ALL) {
        memory_[offset] = vga::spread(value);
    } else {
        write_other(offset, value);
    }
}

// Writes the shown picture as a 640x350 RGB PNG. Returns false (and sets
// `error`) when the file cannot be written.
bool write_screenshot_png(const Vga& vga, const std::string& path, std::string& error);
// The same as an uncompressed 640x350 BMP with the 16 colours on screen as
// its colour table (needs no library).
bool write_screenshot_bmp(const Vga& vga, const std::string& path, std::string& error);
// The build's screenshot: PNG where the build has libpng, else BMP (the
// Windows build).
bool write_screenshot(const Vga& vga, const std::string& path, std::string& error);

}  // namespace kt
