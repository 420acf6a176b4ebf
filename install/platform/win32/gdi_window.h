// The window the picture appears in: the shared frame (the chip's shown page
// scaled into the 4:3 box of the client area) as a 32-bit DIB, of which only
// the rows that changed are drawn. Messages reach the object through one
// window procedure; input messages go to the HostInput the window is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/letterbox.h"
#include "platform/backend/window_frame.h"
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
    // Shows what of the chip's picture changed.
    void present(const Vga& vga);
    void toggle_fullscreen();
    // The picture's box in client coordinates (those of mouse messages).
    Box box() const;
    HWND handle() const { return hwnd_; }

    // The procedure of the window class; binds the object at WM_NCCREATE.
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    // Brings the frame to the client's size and the chip's picture; returns
    // what changed.
    Box update_frame(const Vga& vga);
    // Copies rows of the frame to the window.
    void draw(HDC dc, const Box& part);
    void paint(HDC dc);
    bool cursor_over_picture() const;

    HostInput& input_;
    HWND hwnd_ = nullptr;
    WindowFrame frame_;
    std::vector<uint32_t> pixels_;  // the frame, rows top to bottom
    int frame_w_ = 0, frame_h_ = 0;
    // The chip last presented, for a repaint between two retraces.
    const Vga* shown_ = nullptr;
    bool fullscreen_ = false;
    LONG windowed_style_ = 0;  // style and place to return to from full screen
    RECT windowed_rect_{};
};

}  // namespace kt::win32
