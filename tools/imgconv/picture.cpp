/*
 * Turns a PNG into 4-bit colour indexes and packs those into a planar byte stream. read_png has
 * libpng unpack the image to whole bytes, then either keeps the indexes as they are or sends each
 * pixel's colour through nearest_colour. to_planar takes the resulting picture and splits each
 * index into its four bits, one plane per bit.
 */
#include "picture.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "gfx/palette.h"
#include "platform/vga/dac_level.h"

namespace imgconv {
namespace {

// Picks the smallest squared RGB distance, with the palette's DAC levels first brought to the
// 8-bit scale of r, g and b. On a tie the lower index wins, because only a strictly smaller
// distance replaces the best.
uint8_t nearest_colour(int r, int g, int b) {
    int best = 0;
    // Negative means nothing has been compared yet, so entry 0 is always accepted first.
    long best_distance = -1;
    for (int i = 0; i < PALETTE_COLOURS; ++i) {
        long dr = r - kt::dac_level_8bit(installer_palette[i][0]);
        long dg = g - kt::dac_level_8bit(installer_palette[i][1]);
        long db = b - kt::dac_level_8bit(installer_palette[i][2]);
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every return path. info may still be null if only the first create call succeeded.
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool read_png(const std::string& path, IndexedPicture& picture, std::string& error) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open";
        return false;
    }
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.info) {
        error = "out of memory";
        return false;
    }
    // libpng reports errors by jumping back here, so this must come before the first call that
    // reads the file.
    if (setjmp(png_jmpbuf(reader.png))) {
        error = "not a readable PNG file";
        return false;
    }
    png_init_io(reader.png, file.get());
    png_read_info(reader.png, reader.info);
    bool indexed = png_get_color_type(reader.png, reader.info) == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        // Gives 1, 2 and 4-bit indexes a byte each without scaling them, so row[x] is the index
        // itself.
        png_set_packing(reader.png);
    } else {
        // Together these four leave exactly three bytes per pixel, which the row[x * 3] lookups
        // rely on.
        png_set_expand(reader.png);
        png_set_strip_16(reader.png);
        png_set_strip_alpha(reader.png);
        png_set_gray_to_rgb(reader.png);
    }
    // Must follow the transformations, so that the row size below is that of the converted rows.
    png_read_update_info(reader.png, reader.info);
    picture.width = static_cast<int>(png_get_image_width(reader.png, reader.info));
    picture.height = static_cast<int>(png_get_image_height(reader.png, reader.info));
    size_t row_bytes = png_get_rowbytes(reader.png, reader.info);
    std::vector<uint8_t> data(row_bytes * static_cast<size_t>(picture.height));
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = data.data() + y * row_bytes;
    png_read_image(reader.png, rows.data());

    picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
    png_colorp palette = nullptr;
    int palette_size = 0;
    if (indexed) png_get_PLTE(reader.png, reader.info, &palette, &palette_size);
    bool direct = indexed;
    // One index of 16 or more sends the whole picture to colour matching.
    for (size_t i = 0; direct && i < data.size(); ++i) direct = data[i] < 16;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* row = rows[static_cast<size_t>(y)];
            uint8_t colour;
            if (direct) {
                colour = row[x];
            } else if (indexed) {
                // An index past the end of the palette takes entry 0's colour.
                const png_color& c = palette[row[x] < palette_size ? row[x] : 0];
                colour = nearest_colour(c.red, c.green, c.blue);
            } else {
                colour = nearest_colour(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
            }
            picture.pixels[static_cast<size_t>(y * picture.width + x)] = colour;
        }
    return true;
}

std::vector<uint8_t> to_planar(const IndexedPicture& picture) {
    // Width 16 gives 2 bytes, width 17 gives 4.
    size_t row_bytes = static_cast<size_t>((picture.width + 15) / 16 * 2);
    // Low byte first: width 320 is stored as 64, 1.
    std::vector<uint8_t> out = {static_cast<uint8_t>(picture.width & 0xFF), static_cast<uint8_t>(picture.width >> 8),
                                static_cast<uint8_t>(picture.height & 0xFF), static_cast<uint8_t>(picture.height >> 8),
                                0, 0};
    for (int plane = 0; plane < 4; ++plane)
        for (int y = 0; y < picture.height; ++y) {
            // Starting from zero keeps the padding bits clear. Pixel x = 10 sets 0x20 in byte 1;
            // colour 5 does so in planes 0 and 2.
            std::vector<uint8_t> row(row_bytes, 0);
            for (int x = 0; x < picture.width; ++x)
                if (picture.pixels[static_cast<size_t>(y * picture.width + x)] >> plane & 1)
                    row[static_cast<size_t>(x / 8)] = static_cast<uint8_t>(row[static_cast<size_t>(x / 8)] | 0x80 >> (x % 8));
            out.insert(out.end(), row.begin(), row.end());
        }
    return out;
}

}  // namespace imgconv
