// The window the picture appears in: the chip's shown page as an 8-bit DIB
// whose colour table holds the 16 colours on screen, stretched into the 4:3
// box and presented only when something changed. Messages reach the object
// through one window procedure; input messages go to the HostInput the
// window is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/letterbox.h"
#include "platform/win32/win32.h"

namespace kt {
class Vga;
}

namespace kt::win32 {

class HostInput;

class Window {
public:
    explicit Window(HostInput& input) : input_(input) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Returns false with `error` set.
    bool open(const std::string& title, std::string& error);
    // Presents when the chip's picture changed or the window needs redrawing.
    void present(const Vga& vga);
    void toggle_fullscreen();
    // The picture's box in client coordinates (those of mouse messages).
    Box box() const;
    HWND handle() const { return hwnd_; }

    // The procedure of the window class; binds the object at WM_NCCREATE.
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    void paint(HDC dc);
    bool cursor_over_picture() const;

    HostInput& input_;
    HWND hwnd_ = nullptr;
    // The DIB's header with its colour table, and its pixels (one byte each,
    // rows top to bottom).
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[16];
    } dib_{};
    std::vector<uint8_t> pixels_ = std::vector<uint8_t>(PICTURE_W * PICTURE_H);
    bool redraw_ = true;  // not yet drawn since the picture was taken
    bool fullscreen_ = false;
    LONG windowed_style_ = 0;  // style and place to return to from full screen
    RECT windowed_rect_{};
};

}  // namespace kt::win32
