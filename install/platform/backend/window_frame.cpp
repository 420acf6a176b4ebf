#include "platform/backend/window_frame.h"

#include <algorithm>
#include <cstring>

#include "platform/vga/vga.h"

namespace kt {

// Frame pixel (x, y) of the box shows picture pixel (x * 640 / w, y * 350 / h),
// rounded down, as to_picture maps the mouse: picture row y fills frame rows
// ceil(y * h / 350) up to the next row's.
void WindowFrame::lay_out(int w, int h) {
    w_ = w;
    h_ = h;
    box_ = picture_box(w, h);
    first_row_.resize(PICTURE_H + 1);
    for (int y = 0; y <= PICTURE_H; ++y)
        first_row_[y] = box_.y + static_cast<int>((int64_t{y} * box_.h + PICTURE_H - 1) / PICTURE_H);
    column_.resize(static_cast<size_t>(box_.w));
    for (int x = 0; x < box_.w; ++x) column_[x] = static_cast<uint16_t>(int64_t{x} * PICTURE_W / box_.w);
    valid_ = false;
}

void WindowFrame::scale_rows(const Vga& vga, const FramePixels& out, int first, int last) {
    const size_t bytes = static_cast<size_t>(box_.w) * sizeof(uint32_t);
    for (int y = first; y <= last; ++y) {
        const int top = first_row_[y], end = first_row_[y + 1];
        if (top == end) continue;  // a window lower than the picture leaves rows out
        vga.shown_indexes(indexes_.data(), y, 1);
        uint32_t* row = out.pixels + static_cast<size_t>(top) * out.pitch + box_.x;
        for (int x = 0; x < box_.w; ++x) row[x] = colours_[indexes_[column_[x]]];
        for (int r = top + 1; r < end; ++r) std::memcpy(out.pixels + static_cast<size_t>(r) * out.pitch + box_.x, row, bytes);
    }
}

Box WindowFrame::update(const Vga& vga, const FramePixels& out) {
    if (!out.pixels || out.w <= 0 || out.h <= 0) return {};
    if (out.w != w_ || out.h != h_) lay_out(out.w, out.h);
    uint8_t rgb[16][3];
    vga.shown_colours(rgb);
    std::array<uint32_t, 16> colours{};
    for (int c = 0; c < 16; ++c) colours[c] = uint32_t{rgb[c][0]} << 16 | uint32_t{rgb[c][1]} << 8 | rgb[c][2];
    const uint16_t start = vga.start_address();
    if (valid_ && !vga.memory_written && start == start_ && colours == colours_) return {};
    start_ = start;
    vga.shown_words(now_.data());
    vga.watch_writes();
    // The rows that differ from the frame's, when its colours still hold.
    int first = 0, last = PICTURE_H - 1;
    if (valid_ && colours == colours_) {
        const auto same = [&](int y) {
            const size_t at = static_cast<size_t>(y) * ROW_WORDS;
            return std::memcmp(&now_[at], &drawn_[at], ROW_WORDS * sizeof(uint32_t)) == 0;
        };
        while (first <= last && same(first)) ++first;
        if (first > last) return {};
        while (same(last)) --last;
    }
    colours_ = colours;
    drawn_.swap(now_);  // rows outside first..last are the same in both
    if (valid_) {
        scale_rows(vga, out, first, last);
        return {box_.x, first_row_[first], box_.w, first_row_[last + 1] - first_row_[first]};
    }
    for (int r = 0; r < out.h; ++r) std::fill_n(out.pixels + static_cast<size_t>(r) * out.pitch, out.w, 0u);
    scale_rows(vga, out, 0, PICTURE_H - 1);
    valid_ = true;
    return {0, 0, out.w, out.h};
}

}  // namespace kt
