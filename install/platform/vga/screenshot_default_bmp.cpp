// A build without libpng takes its screenshots as BMP files.
#include "platform/vga/vga.h"

namespace kt {

bool write_screenshot(const Vga& vga, const std::string& path, std::string& error) {
    return write_screenshot_bmp(vga, path, error);
}

}  // namespace kt
