/*
 * Fits a 4:3 picture into a window and maps window positions back to picture pixels through the
 * Box that picture_box returns.
 */
#include "platform/backend/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace kt {

Box picture_box(int window_w, int window_h) {
    if (window_w <= 0 || window_h <= 0) return {0, 0, 0, 0};
    // Wider than 4:3: bars left and right; otherwise above and below.
    if (int64_t{window_w} * 3 > int64_t{window_h} * 4) {
        // For 1920x1080, 5760 exceeds 4320, so w is 1440 and each bar is 240 wide.
        const int w = window_h * 4 / 3;
        return {(window_w - w) / 2, 0, w, window_h};
    }
    const int h = window_w * 3 / 4;
    return {0, (window_h - h) / 2, window_w, h};
}

PicturePoint to_picture(const Box& box, int x, int y) {
    if (box.w <= 0 || box.h <= 0) return {0, 0};
    const int px = static_cast<int>(int64_t{x - box.x} * PICTURE_W / box.w);
    const int py = static_cast<int>(int64_t{y - box.y} * PICTURE_H / box.h);
    return {std::clamp(px, 0, PICTURE_W - 1), std::clamp(py, 0, PICTURE_H - 1)};
}

bool inside(const Box& box, int x, int y) {
    return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
}

Box default_window(int usable_w, int usable_h) {
    int w = 1280, h = 960;
    // Stops at 640x480 even when that does not fit; a usable 1024x768 gives 960x720 after two
    // steps.
    while ((w > usable_w || h > usable_h) && w > 640) {
        w -= 160;
        h -= 120;
    }
    return {0, 0, w, h};
}

}  // namespace kt
