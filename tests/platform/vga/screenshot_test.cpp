// Screenshots read back (PNG with libpng, BMP by hand) give the picture the
// monitor showed.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "chip.h"

using namespace vga_test;

namespace {

// Saves a known picture as PNG and BMP, decodes each file without the writer's help and compares
// the pixels with the chip's own RGB output. Files go to a temporary directory named after the
// process id, so parallel runs stay apart, and the round-trip tests delete that whole directory at
// their end. The last test checks that a failed write returns false and names the path.
std::filesystem::path scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("kt_vga_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

}  // namespace

TEST(VgaScreenshot, RoundTripsTheShownPicture) {
    kt::Vga v;
    graphics(v);
    // Colour stripes on page 1, shown from there.
    for (int x = 0; x < 80; ++x) {
        // Row 100 of the page at 0x8000, 80 bytes to a row and 8 pixels to a byte. The bits of x
        // choose the planes, so neighbouring bytes differ in colour.
        put(v, static_cast<uint16_t>(0x8000 + 100 * 80 + x),
            {static_cast<uint8_t>(x & 1 ? 0xFF : 0), static_cast<uint8_t>(x & 2 ? 0xFF : 0),
             static_cast<uint8_t>(x & 4 ? 0xF0 : 0), static_cast<uint8_t>(x & 8 ? 0x0F : 0)});
    }
    // Register 0x0C is the high byte of the start address: 0x80 shows the picture from 0x8000.
    crtc(v, 0x0C, 0x80);
    const auto path = scratch("shot.png");
    std::string error;
    ASSERT_TRUE(kt::write_screenshot_png(v, path.string(), error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 350u);
    // Set before PNG_IMAGE_SIZE, which depends on the format: 640 * 350 * 3 = 672000 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << image.message;

    std::vector<uint8_t> expected(640 * 350 * 3);
    v.shown_rgb(expected.data());
    EXPECT_EQ(back, expected);
    // Pixel 8 is the first of byte x = 1, where plane 0 alone is set, and offset 2 is its blue.
    // Two blank pictures would pass the comparison above.
    EXPECT_NE(expected[(100 * 640 + 8) * 3 + 2], 0) << "the stripes are in the picture";
    std::filesystem::remove_all(path.parent_path());
}

TEST(VgaScreenshot, BmpHoldsTheShownPictureInItsColourTable) {
    kt::Vga v;
    graphics(v);
    for (int x = 0; x < 80; ++x)
        put(v, static_cast<uint16_t>(7 * 80 + x),
            {static_cast<uint8_t>(x), static_cast<uint8_t>(x * 3), static_cast<uint8_t>(0xF0 ^ x), 0x55});
    const auto path = scratch("shot.bmp");
    std::string error;
    ASSERT_TRUE(kt::write_screenshot_bmp(v, path.string(), error)) << error;

    std::ifstream in(path, std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // File header, info header, 16 colours of 4 bytes and one byte per pixel: 224118 bytes. It is
    // an ASSERT because the reads below rely on this size.
    ASSERT_EQ(bmp.size(), 14u + 40 + 64 + 640 * 350);
    const auto byte = [&bmp](size_t at) { return static_cast<uint8_t>(bmp[at]); };
    const auto u32 = [&byte](size_t at) {
        return uint32_t{byte(at)} | uint32_t{byte(at + 1)} << 8 | uint32_t{byte(at + 2)} << 16 |
               uint32_t{byte(at + 3)} << 24;
    };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(10), 14u + 40 + 64);  // pixels start
    EXPECT_EQ(u32(18), 640u);           // width
    EXPECT_EQ(u32(22), 350u);           // height, rows bottom up
    EXPECT_EQ(byte(28), 8);             // bits per pixel
    std::vector<uint8_t> expected(640 * 350 * 3), back(640 * 350 * 3);
    v.shown_rgb(expected.data());
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            // Row y = 0 is stored last, at 349 * 640. A 640-byte row is a multiple of 4, so it has
            // no padding.
            const uint8_t index = byte(14 + 40 + 64 + static_cast<size_t>(349 - y) * 640 + x);
            // Colour table entries run blue, green, red, unused; 2 - k turns them into RGB order.
            for (int k = 0; k < 3; ++k) back[(y * 640 + x) * 3 + k] = byte(14 + 40 + index * 4u + 2 - k);
        }
    EXPECT_EQ(back, expected);
    std::filesystem::remove_all(path.parent_path());
}

TEST(VgaScreenshot, UnwritablePathIsReportedWithItsName) {
    kt::Vga v;
    std::string error;
    const std::string path = "/nonexistent-dir-kt/shot.png";
    for (auto* write : {kt::write_screenshot_png, kt::write_screenshot_bmp}) {
        // Cleared so that the second writer cannot pass on the first one's message.
        error.clear();
        EXPECT_FALSE(write(v, path, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}
