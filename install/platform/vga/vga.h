// The VGA chip of the virtual PC: four 64 KiB bit planes, the latches, the
// sequencer, graphics controller, attribute controller, CRTC and DAC, as a
// DOS program reaches them through A000h memory and ports 3C0h-3DFh.
// No access reaches outside its memory, whatever the caller passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/vga/attribute_controller.h"
#include "platform/vga/crtc.h"
#include "platform/vga/dac.h"
#include "platform/vga/graphics_controller.h"
#include "platform/vga/sequencer.h"

namespace kt {

class Vga {
public:
    Vga();

    // CPU access to segment A000h at `offset` (both display pages).
    uint8_t read_mem(uint16_t offset);
    void write_mem(uint16_t offset, uint8_t value);

    // Ports 3C0h-3CFh and 3D4h/3D5h/3DAh. For 3DAh the machine passes the
    // retrace and display-enable bits, which depend on its clock; reading it
    // also resets the attribute controller's index/data flip-flop.
    uint8_t in(uint16_t port, uint8_t status_bits = 0);
    void out(uint16_t port, uint8_t value);

    // Video BIOS services.
    void set_mode(uint8_t mode);                       // INT 10h AH=00h
    void set_palette_registers(const uint8_t table[17]);  // AX=1002h
    void set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);  // AX=1012h

    uint8_t mode() const;
    uint16_t start_address() const;  // CRTC 0Ch/0Dh
    const uint8_t* plane(int index) const;  // 65536 bytes; nullptr outside 0-3
    uint8_t dac(int reg, int component) const;  // 6-bit value
    uint8_t palette_register(int index) const;  // 0-15, 16 = border (as AX=1002h)

    // The picture the monitor shows (mode 10h: 640x350 from the CRTC start
    // address) as RGB bytes, 3 per pixel, rows top to bottom. In text mode
    // the picture is black; while a program holds the attribute palette
    // (3C0h index written with bit 5 clear) only the border colour shows.
    void shown_rgb(uint8_t* out) const;  // 640 * 350 * 3 bytes
    // Colour index (0-15, before the attribute palette) of one pixel of the
    // page starting at plane offset `page_offset`; rows past 349 reach the
    // page's unseen part (the offset wraps within the planes). x outside
    // 0-639 or y below 0 gives 0.
    uint8_t pixel(uint16_t page_offset, int x, int y) const;

    // Ports, indexes, registers and components outside the chip read as 0
    // (unknown ports as FFh) and ignore writes.

    // Raised by every change that could alter the shown picture; a window
    // back end clears it when it has presented (mutable: presenting is
    // bookkeeping of the monitor, done through a const view of the chip).
    mutable bool picture_changed = true;

private:
    void load_mode_registers(uint8_t mode);
    // Raises picture_changed when a write at `offset` lands in the shown page.
    void note_write(uint16_t offset);

    // Planes apart, as the monitor scans them; the four latches together in
    // one word (plane p in bits 8p-8p+7) so one operation covers all planes.
    std::array<std::array<uint8_t, 65536>, 4> planes_{};
    uint32_t latches_ = 0;
    vga::Sequencer seq_;
    vga::GraphicsController gc_;
    vga::Crtc crtc_;
    vga::AttributeController attr_;
    vga::Dac dac_;
    uint8_t misc_ = 0;  // 3C2h write, 3CCh read
    uint8_t mode_ = 3;  // the BIOS mode last set
};

// Writes the shown picture as a 640x350 RGB PNG. Returns false (and sets
// `error`) when the file cannot be written.
bool write_screenshot_png(const Vga& vga, const std::string& path, std::string& error);

}  // namespace kt
