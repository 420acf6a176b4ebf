// What the monitor shows: the planes scanned from the CRTC start address,
// each pixel's colour through the attribute palette and the DAC.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/vga/dac_level.h"
#include "platform/vga/vga.h"

namespace kt {

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 350;
constexpr int ROW_BYTES = 80;

// A plane byte as eight bytes of 0 or 1, its leftmost pixel first: four of
// them shifted and ORed give the colour indexes of eight pixels at once.
const std::array<uint64_t, 256> PIXEL_BITS = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int x = 0; x < 8; ++x)
            if (b & (0x80 >> x)) t[b] |= uint64_t{1} << (8 * x);
    return t;
}();

}  // namespace

void Vga::shown_colours(uint8_t colours[16][3]) const {
    for (int c = 0; c < 16; ++c) {
        const uint8_t reg = mode_ != 0x10           ? 0
                            : attr_.shows_picture() ? attr_.dac_index(static_cast<uint8_t>(c))
                                                    : attr_.regs[vga::AttributeController::OVERSCAN];
        const uint8_t index = reg & dac_.pel_mask;
        for (int k = 0; k < 3; ++k) colours[c][k] = mode_ != 0x10 ? 0 : dac_level_8bit(dac_.rgb[index * 3 + k]);
    }
}

void Vga::shown_indexes(uint8_t* out, int first_row, int rows) const {
    first_row = std::clamp(first_row, 0, HEIGHT);
    rows = std::clamp(rows, 0, HEIGHT - first_row);
    if (!out || rows == 0) return;
    if (mode_ != 0x10) {
        std::memset(out, 0, static_cast<size_t>(WIDTH) * rows);
        return;
    }
    uint16_t address = static_cast<uint16_t>(crtc_.start_address() + first_row * ROW_BYTES);
    for (int y = 0; y < rows; ++y) {
        for (int b = 0; b < ROW_BYTES; ++b, ++address, out += 8) {
            const uint32_t word = memory_[address];
            const uint64_t eight = PIXEL_BITS[word & 0xFF] | PIXEL_BITS[word >> 8 & 0xFF] << 1 |
                                   PIXEL_BITS[word >> 16 & 0xFF] << 2 | PIXEL_BITS[word >> 24] << 3;
            std::memcpy(out, &eight, 8);  // little-endian: the leftmost pixel is the lowest byte
        }
    }
}

void Vga::shown_words(uint32_t* out) const {
    if (!out) return;
    // The rows wrap within the planes, as the CRTC's address counter does.
    const uint16_t start = crtc_.start_address();
    const size_t before_wrap = std::min<size_t>(HEIGHT * ROW_BYTES, memory_.size() - start);
    std::memcpy(out, &memory_[start], before_wrap * sizeof(uint32_t));
    std::memcpy(out + before_wrap, memory_.data(), (HEIGHT * ROW_BYTES - before_wrap) * sizeof(uint32_t));
}

void Vga::shown_rgb(uint8_t* out) const {
    if (!out) return;
    if (mode_ != 0x10) {
        std::memset(out, 0, WIDTH * HEIGHT * 3);
        return;
    }
    // The 16 colours as RGB, worked out once per picture.
    uint8_t colours[16][3];
    shown_colours(colours);
    uint16_t address = crtc_.start_address();
    for (int y = 0; y < HEIGHT; ++y) {
        for (int b = 0; b < ROW_BYTES; ++b, ++address) {
            const uint32_t word = memory_[address];
            const uint64_t eight = PIXEL_BITS[word & 0xFF] | PIXEL_BITS[word >> 8 & 0xFF] << 1 |
                                   PIXEL_BITS[word >> 16 & 0xFF] << 2 | PIXEL_BITS[word >> 24] << 3;
            for (int x = 0; x < 8; ++x, out += 3) std::memcpy(out, colours[eight >> (8 * x) & 0x0F], 3);
        }
    }
}

uint8_t Vga::pixel(uint16_t page_offset, int x, int y) const {
    if (x < 0 || x >= WIDTH || y < 0) return 0;
    const uint16_t address =
        static_cast<uint16_t>(page_offset + static_cast<uint32_t>(y) * ROW_BYTES + x / 8);
    const int bit = 7 - x % 8;
    int colour = 0;
    for (int p = 0; p < 4; ++p) colour |= (vga::lane(memory_[address], p) >> bit & 1) << p;
    return static_cast<uint8_t>(colour);
}

}  // namespace kt
