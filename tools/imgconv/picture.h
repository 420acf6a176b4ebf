// A picture as colour indexes 0-15, and its conversion to the installer's
// planar picture format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imgconv {

struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row by row, colour index 0-15
};

// Reads a PNG. A palette PNG whose indexes are all below 16 is taken index for
// index; any other PNG is matched pixel by pixel to the nearest installer
// colour. Returns false and sets `error` when the file cannot be read.
bool read_png(const std::string& path, IndexedPicture& picture, std::string& error);

// Header words (width, height, 0), then planes 0-3 of rows padded to whole
// 16-bit words, bit 7 leftmost.
std::vector<uint8_t> to_planar(const IndexedPicture& picture);

}  // namespace imgconv
