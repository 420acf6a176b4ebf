// The window the picture appears in: the chip's shown page converted to RGB
// and scaled into the 4:3 box, presented only when something changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/letterbox.h"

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
    // Presents when the chip's picture changed or the window needs redrawing.
    void present(const Vga& vga);
    void needs_redraw() { redraw_ = true; }
    void toggle_fullscreen();
    // The picture's box in window coordinates (those of mouse events).
    Box box() const;
    void show_cursor(bool shown);

private:
    void upload();  // the RGB picture into the texture's 32-bit pixels

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint8_t> rgb_ = std::vector<uint8_t>(PICTURE_W * PICTURE_H * 3);
    bool redraw_ = true;        // exposed, resized or not yet drawn
    bool cursor_shown_ = true;  // as last set, to avoid a call per motion event
};

}  // namespace kt::sdl
