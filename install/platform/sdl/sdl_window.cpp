#include "platform/sdl/sdl_window.h"

#include "platform/vga/vga.h"

namespace kt::sdl {

Window::~Window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::open(const char* title, std::string& error) {
    SDL_Rect usable{0, 0, 1280, 960};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Box size = default_window(usable.w, usable.h);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                               SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
        // Nearest pixels: every pixel keeps its DAC colour exactly.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                     PICTURE_W, PICTURE_H);
    }
    if (!texture_) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, PICTURE_W / 2, PICTURE_W * 3 / 8);
    show_cursor(false);  // the program draws its own pointer; motion over the bars shows ours
    return true;
}

void Window::present(const Vga& vga) {
    if (!vga.picture_changed && !redraw_) return;
    vga.shown_rgb(rgb_.data());
    vga.picture_changed = false;
    redraw_ = false;
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), PICTURE_W * 3);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Box b = picture_box(w, h);
    const SDL_Rect target{b.x, b.y, b.w, b.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void Window::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

Box Window::box() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return picture_box(w, h);
}

void Window::show_cursor(bool shown) {
    if (shown == cursor_shown_) return;
    cursor_shown_ = shown;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace kt::sdl
