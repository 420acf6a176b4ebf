// Screenshots without a library: the shown picture as an 8-bit BMP whose
// colour table holds the 16 colours on screen.
#include <array>
#include <cstdio>
#include <vector>

#include "platform/vga/vga.h"

namespace kt {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool write_screenshot_bmp(const Vga& vga, const std::string& path, std::string& error) {
    constexpr uint32_t WIDTH = 640, HEIGHT = 350, COLOURS = 16;
    constexpr uint32_t HEADERS = 14 + 40 + COLOURS * 4;
    std::vector<uint8_t> indexes(WIDTH * HEIGHT);
    vga.shown_indexes(indexes.data());
    uint8_t colours[16][3];
    vga.shown_colours(colours);

    std::vector<uint8_t> out;
    out.reserve(HEADERS + indexes.size());
    out.push_back('B');
    out.push_back('M');
    put32(out, HEADERS + WIDTH * HEIGHT);  // file size
    put32(out, 0);
    put32(out, HEADERS);  // where the pixels start
    put32(out, 40);       // BITMAPINFOHEADER
    put32(out, WIDTH);
    put32(out, HEIGHT);  // positive: rows bottom to top
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // no compression
    put32(out, WIDTH * HEIGHT);
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, COLOURS);
    put32(out, 0);
    for (const auto& c : colours) out.insert(out.end(), {c[2], c[1], c[0], 0});
    // 640 bytes a row: already a multiple of four, no padding.
    for (uint32_t y = HEIGHT; y-- > 0;)
        out.insert(out.end(), indexes.begin() + y * WIDTH, indexes.begin() + (y + 1) * WIDTH);

    // A C stream: file streams would need a newer C runtime on Windows.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file && std::fclose(file) != 0) written = false;
    if (written) return true;
    error = path + ": cannot write the screenshot";
    return false;
}

}  // namespace kt
