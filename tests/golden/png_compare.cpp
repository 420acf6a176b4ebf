// Compares two PNG pictures pixel by pixel (their colours, not their
// encoding): status 0 when they are the same, 1 when they differ, naming
// how many pixels, where, and the first one; 2 when one cannot be read.
//   png_compare EXPECTED.png ACTUAL.png
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Decodes both files into one flat layout, three bytes a pixel and row after row, so that a single
// index finds the same pixel in both. main fills a Picture from each path through read_png, gives
// up early on a failed read or unequal sizes, then walks the pixels, keeping a count and the
// bounds of the differences. colour only formats the first differing pixel for the report.
struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool read_png(const char* path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "png_compare: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    // The size depends on the format, which is therefore set first. resize fills with zeros, and
    // with no background given libpng composes transparent pixels onto the buffer, hence onto
    // black.
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_compare: %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

std::string colour(const Picture& p, unsigned x, unsigned y) {
    // With width 10, pixel (2,1) starts at (1 * 10 + 2) * 3 = 36.
    const unsigned char* c = &p.rgb[(std::size_t{y} * p.width + x) * 3];
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c[0], c[1], c[2]);
    return text;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_compare EXPECTED.png ACTUAL.png\n");
        return 2;
    }
    Picture expected, actual;
    if (!read_png(argv[1], expected) || !read_png(argv[2], actual)) return 2;
    if (expected.width != actual.width || expected.height != actual.height) {
        std::printf("%s is %ux%u, %s is %ux%u\n", argv[2], actual.width, actual.height, argv[1], expected.width,
                    expected.height);
        return 1;
    }
    // left and top start past the last pixel so that the first difference pulls them in.
    // Differences at (5,2) and (3,7) give 3,2-5,7, edges included, with 5,2 as the first.
    unsigned count = 0, left = expected.width, top = expected.height, right = 0, bottom = 0;
    unsigned first_x = 0, first_y = 0;
    for (unsigned y = 0; y < expected.height; ++y)
        for (unsigned x = 0; x < expected.width; ++x) {
            const std::size_t at = (std::size_t{y} * expected.width + x) * 3;
            if (std::equal(&expected.rgb[at], &expected.rgb[at] + 3, &actual.rgb[at])) continue;
            if (count++ == 0) first_x = x, first_y = y;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (count == 0) return 0;
    std::printf("%s: %u pixels differ from %s, within %u,%u-%u,%u; first at %u,%u: %s there, %s expected\n", argv[2],
                count, argv[1], left, top, right, bottom, first_x, first_y, colour(actual, first_x, first_y).c_str(),
                colour(expected, first_x, first_y).c_str());
    return 1;
}
