// Screenshots: the shown picture as an 8-bit RGB PNG through libpng.
#include <png.h>

#include <vector>

#include "platform/vga/vga.h"

namespace kt {

bool write_screenshot_png(const Vga& vga, const std::string& path, std::string& error) {
    constexpr int WIDTH = 640, HEIGHT = 350;
    std::vector<uint8_t> rgb(WIDTH * HEIGHT * 3);
    vga.shown_rgb(rgb.data());

    // libpng's simplified API needs the structure zeroed and its version set before the call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = WIDTH;
    image.height = HEIGHT;
    image.format = PNG_FORMAT_RGB;
    // The stride is 640 * 3 = 1920 components, positive because the rows run top to bottom; no
    // colour map is needed for RGB.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), WIDTH * 3, nullptr)) return true;
    error = path + ": cannot write the screenshot (" + image.message + ")";
    png_image_free(&image);
    return false;
}

// The BMP variant defines this same function, so a program can link just one of the two.
bool write_screenshot(const Vga& vga, const std::string& path, std::string& error) {
    return write_screenshot_png(vga, path, error);
}

}  // namespace kt
