// The window the picture appears in: the window's own surface (drawn by the
// CPU and handed to the display as it is, no GPU or GL needed), into which
// the shared frame puts the rows of the chip's shown page that changed.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/backend/letterbox.h"
#include "platform/backend/window_frame.h"

namespace kt {
class Vga;
}

namespace kt::sdl {

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Needs SDL's video subsystem; returns false with `error` set.
    bool open(const char* title, std::string& error);
    // Shows what of the chip's picture changed, or everything after
    // needs_redraw().
    void present(const Vga& vga);
    void needs_redraw() { frame_.invalidate(); }
    void toggle_fullscreen();
    // The picture's box in window coordinates (those of mouse events).
    Box box() const;
    void show_cursor(bool shown);

private:
    SDL_Surface* frame_surface(SDL_Surface* screen);

    SDL_Window* window_ = nullptr;
    // The frame's pixels when the window's surface is not 32-bit XRGB.
    SDL_Surface* staging_ = nullptr;
    SDL_Surface* drawn_on_ = nullptr;  // the surface the frame was last drawn on
    WindowFrame frame_;
    bool cursor_shown_ = true;  // as last set, to avoid a call per motion event
};

}  // namespace kt::sdl
