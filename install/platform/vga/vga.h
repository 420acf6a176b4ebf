// The VGA chip of the virtual PC: four 64 KiB bit planes, the latches, the
// sequencer, graphics controller, attribute controller, CRTC and DAC, as a
// DOS program reaches them through A000h memory and ports 3C0h-3DFh.
// No access reaches outside its memory, whatever the caller passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
    const uint8_t* plane(int index) const;  // 65536 bytes
    uint8_t dac(int reg, int component) const;  // 6-bit value
    uint8_t palette_register(int index) const;

    // The picture the monitor shows (mode 10h: 640x350 from the CRTC start
    // address) as RGB bytes, 3 per pixel, rows top to bottom. In text mode
    // the picture is black.
    void shown_rgb(uint8_t* out) const;  // 640 * 350 * 3 bytes
    // Colour index (0-15, before the attribute palette) of one pixel of the
    // page starting at plane offset `page_offset`.
    uint8_t pixel(uint16_t page_offset, int x, int y) const;

    // Raised by every change that could alter the shown picture; a window
    // back end clears it when it has presented.
    bool picture_changed = true;

private:
    struct State;
    std::array<std::array<uint8_t, 65536>, 4> planes_{};
    std::array<uint8_t, 4> latches_{};
    // Registers and derived masks live in the implementation files.
    std::array<uint8_t, 8> seq_{};
    std::array<uint8_t, 9> gc_{};
    std::array<uint8_t, 0x19> crtc_{};
    std::array<uint8_t, 0x15> attr_{};
    std::array<uint8_t, 256 * 3> dac_{};
    uint8_t seq_index_ = 0, gc_index_ = 0, crtc_index_ = 0, attr_index_ = 0;
    bool attr_flipflop_data_ = false;
    uint8_t dac_write_index_ = 0, dac_read_index_ = 0, dac_component_ = 0;
    uint8_t misc_ = 0;
    uint8_t mode_ = 3;
};

// Writes the shown picture as a 640x350 RGB PNG. Returns false (and sets
// `error`) when the file cannot be written.
bool write_screenshot_png(const Vga& vga, const std::string& path, std::string& error);

}  // namespace kt
