// The picture as a window shows it: the chip's shown page scaled by nearest
// pixels into the 4:3 box (letterbox.h) of a frame the size of the window's
// client area, black bars around it. After any write to video memory, or a
// new start address or colours, the frame finds what changed by comparing
// the chip's shown memory words and colours with what it drew last; only the
// rows that changed are converted and scaled again, and only they need to
// reach the screen: a blinking caret costs a strip, not a whole window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/letterbox.h"

namespace kt {

class Vga;

// Where a frame is drawn: the host's 32-bit pixels (0x00RRGGBB, the byte
// order of XRGB8888 and of a 32-bit Windows DIB), rows top to bottom.
struct FramePixels {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // pixels from one row to the next
    int w = 0, h = 0;
};

class WindowFrame {
public:
    // Brings `out` up to date with the chip (which must be the pixels of the
    // previous update unless the size changed or invalidate() was called)
    // and returns the part of it that changed; w or h is 0 when none did.
    Box update(const Vga& vga, const FramePixels& out);
    // What the host showed is lost (a new surface, an exposed window): the
    // next update draws everything.
    void invalidate() { valid_ = false; }

private:
    static constexpr int ROW_WORDS = PICTURE_W / 8;

    void lay_out(int w, int h);
    void scale_rows(const Vga& vga, const FramePixels& out, int first, int last);

    // The chip's shown memory as the frame holds it, and as it is now.
    std::vector<uint32_t> drawn_ = std::vector<uint32_t>(ROW_WORDS * PICTURE_H);
    std::vector<uint32_t> now_ = std::vector<uint32_t>(ROW_WORDS * PICTURE_H);
    std::array<uint32_t, 16> colours_{};        // the 16 colours now in the frame
    uint16_t start_ = 0;                        // the start address of drawn_
    std::array<uint8_t, PICTURE_W> indexes_{};  // the row being scaled
    int w_ = 0, h_ = 0;                         // the frame's size
    Box box_{};                                 // the picture in it
    std::vector<int> first_row_;                // frame row where picture row y begins (PICTURE_H + 1 entries)
    std::vector<uint16_t> column_;              // picture column of each frame column of the box
    bool valid_ = false;                        // the frame holds drawn_ in colours_
};

}  // namespace kt
