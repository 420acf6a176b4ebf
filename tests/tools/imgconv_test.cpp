// The picture converter: PNG colours to installer colour indexes, and the
// planar picture format with rows padded to whole words.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/palette.h"
#include "picture.h"
#include "platform/vga/dac_level.h"

namespace {

// Writes an 8-bit RGB PNG (palette empty) or a palette PNG of `indexes`.
void write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& data,
               const std::vector<png_color>& palette) {
    // The data is taken as packed rows, top row first, and must hold all `height` of them, since
    // no size is checked here. ASSERT_NE needs a function returning void, and its failure leaves
    // this helper alone, not the test calling it.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    bool indexed = !palette.empty();
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be in `info` before png_write_info, which writes the chunks that come
    // ahead of the pixels.
    if (indexed) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // One byte a pixel for indexes, three for RGB: the 16-wide RGB picture below has rows of 48
    // bytes, the 8-wide indexed one rows of 8.
    size_t row = static_cast<size_t>(width) * (indexed ? 1 : 3);
    for (int y = 0; y < height; ++y) png_write_row(png, data.data() + static_cast<size_t>(y) * row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The process id keeps test programs running at the same time off each other's files.
std::string temp_path(const char* name) { return "/tmp/gfx_imgconv_" + std::to_string(getpid()) + "_" + name; }

TEST(Imgconv, RgbPixelsTakeTheNearestInstallerColour) {
    // Each installer colour exactly, then slightly off.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) rgb.push_back(kt::dac_level_8bit(installer_palette[i][c]));
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) {
            // Green goes up by 3, red and blue down by 2. The sum is kept in an int and clamped
            // before the cast: 0 - 2 becomes 0, where a bare cast would wrap it to 254, a far
            // brighter colour.
            int v = kt::dac_level_8bit(installer_palette[i][c]) + (c == 1 ? 3 : -2);
            rgb.push_back(static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255
                                                                   : v));
        }
    std::string path = temp_path("rgb.png");
    // Row 0 holds the exact colours and row 1 the shifted ones, so both rows should read back as 0
    // to 15.
    write_png(path, 16, 2, rgb, {});
    imgconv::IndexedPicture picture;
    std::string error;
    ASSERT_TRUE(imgconv::read_png(path, picture, error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(picture.width, 16);
    ASSERT_EQ(picture.height, 2);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(picture.pixels[static_cast<size_t>(i)], i);
        EXPECT_EQ(picture.pixels[static_cast<size_t>(16 + i)], i) << "near colour " << i;
    }
}

TEST(Imgconv, PaletteIndexesBelow16AreTakenAsTheyAre) {
    // The palette's own colours do not matter when every index is below 16.
    std::vector<png_color> palette(16, png_color{1, 2, 3});
    // All sixteen palette entries are one colour, so matching by colour could not tell these
    // indexes apart; getting them back unchanged shows that they were not matched.
    std::vector<uint8_t> indexes = {0, 5, 9, 15, 10, 11, 3, 7};
    std::string path = temp_path("indexed.png");
    write_png(path, 8, 1, indexes, palette);
    imgconv::IndexedPicture picture;
    std::string error;
    ASSERT_TRUE(imgconv::read_png(path, picture, error)) << error;
    std::remove(path.c_str());
    EXPECT_EQ(picture.pixels, indexes);
}

TEST(Imgconv, PlanarRowsArePaddedToWholeWords) {
    // 17 pixels wide: 4 bytes a row. Pixel 0 colour 1, pixel 8 colour 2,
    // pixel 16 colour 12 (planes 2 and 3).
    imgconv::IndexedPicture picture;
    picture.width = 17;
    picture.height = 2;
    picture.pixels.assign(34, 0);
    picture.pixels[0] = 1;
    picture.pixels[8] = 2;
    picture.pixels[16] = 12;
    // The second pixel of row 1: colour 15 has all four bits set, so it shows in every plane.
    picture.pixels[17 + 1] = 15;
    std::vector<uint8_t> planar = imgconv::to_planar(picture);
    // Six bytes of header, then 4 planes of 2 rows of 4 bytes: 38 in all. 17 pixels need 3 bytes,
    // and the fourth makes the row two whole words.
    ASSERT_EQ(planar.size(), 6u + 4 * 2 * 4);
    // The width 17 and the height 2, each low byte first, then two zero bytes.
    EXPECT_EQ((std::vector<uint8_t>(planar.begin(), planar.begin() + 6)), (std::vector<uint8_t>{17, 0, 2, 0, 0, 0}));
    // A plane's rows lie together, one plane after another: plane 2, row 0, column 2 is at 6 + (2
    // * 2 + 0) * 4 + 2 = 24.
    auto byte = [&](int plane, int row, int col) { return planar[static_cast<size_t>(6 + (plane * 2 + row) * 4 + col)]; };
    // The leftmost of a byte's eight pixels is its top bit, so pixels 0, 8 and 16 are each 0x80,
    // in columns 0, 1 and 2.
    EXPECT_EQ(byte(0, 0, 0), 0x80);
    EXPECT_EQ(byte(1, 0, 1), 0x80);
    EXPECT_EQ(byte(0, 0, 2), 0x00);
    EXPECT_EQ(byte(2, 0, 2), 0x80);
    EXPECT_EQ(byte(3, 0, 2), 0x80);
    EXPECT_EQ(byte(3, 0, 3), 0x00) << "padding";
    for (int p = 0; p < 4; ++p) EXPECT_EQ(byte(p, 1, 0), 0x40) << "plane " << p;
}

// The pictures' generators write the installer's palette into every PNG
// they draw; it must be the colours a screenshot shows for the same indexes,
// or the pictures look other than the screens they end up on.
TEST(Imgconv, ThePicturesPalettesAreTheColoursScreenshotsShow) {
    for (const char* name : {"installer/background_tile.png", "installer/banner.png", "flags/uk.png", "flags/france.png",
                             "flags/spain.png", "flags/italy.png"}) {
        SCOPED_TRACE(name);
        std::string path = std::string(KT_ASSETS_DIR) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        // This reads up to the picture data, which is enough for the palette; the pixels are not
        // read.
        png_read_info(png, info);
        png_colorp palette = nullptr;
        int size = 0;
        // The palette stays libpng's own memory, so it is compared before png_destroy_read_struct
        // frees it.
        ASSERT_EQ(png_get_PLTE(png, info, &palette, &size), PNG_INFO_PLTE);
        ASSERT_EQ(size, PALETTE_COLOURS);
        for (int i = 0; i < PALETTE_COLOURS; ++i) {
            const uint8_t* dac = installer_palette[i];
            EXPECT_EQ(palette[i].red, kt::dac_level_8bit(dac[0])) << "colour " << i;
            EXPECT_EQ(palette[i].green, kt::dac_level_8bit(dac[1])) << "colour " << i;
            EXPECT_EQ(palette[i].blue, kt::dac_level_8bit(dac[2])) << "colour " << i;
        }
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
    }
}

}  // namespace
