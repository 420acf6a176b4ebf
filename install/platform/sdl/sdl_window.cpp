#include "platform/sdl/sdl_window.h"

#include <cstring>

namespace kt::sdl {

namespace {

// Drivers that draw a window surface themselves: X11 hands the rows that
// changed to the server as they are (shared memory), where a texture would
// send the whole window through GL at every change, on the CPU where the
// GL is a software one. Elsewhere (Wayland) SDL's own choice holds.
void prefer_native_surface() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return;
    for (const char* native : {"x11", "offscreen", "dummy"})
        if (std::strcmp(driver, native) == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

Window::~Window() {
    if (staging_) SDL_FreeSurface(staging_);
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::open(const char* title, std::string& error) {
    SDL_Rect usable{0, 0, 1280, 960};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Box size = default_window(usable.w, usable.h);
    prefer_native_surface();
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                               SDL_WINDOW_RESIZABLE);
    if (!window_ || !SDL_GetWindowSurface(window_)) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, PICTURE_W / 2, PICTURE_W * 3 / 8);
    show_cursor(false);  // the program draws its own pointer; motion over the bars shows ours
    return true;
}

// The window's surface itself when its pixels are the frame's, else a
// staging surface of its size.
SDL_Surface* Window::frame_surface(SDL_Surface* screen) {
    if (screen->format->format == SDL_PIXELFORMAT_XRGB8888) return screen;
    if (staging_ && (staging_->w != screen->w || staging_->h != screen->h)) {
        SDL_FreeSurface(staging_);
        staging_ = nullptr;
    }
    if (!staging_) staging_ = SDL_CreateRGBSurfaceWithFormat(0, screen->w, screen->h, 32, SDL_PIXELFORMAT_XRGB8888);
    return staging_;
}

void Window::present(const Vga& vga) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);  // a new one after a resize
    SDL_Surface* target = screen ? frame_surface(screen) : nullptr;
    if (!target) return;
    if (target != drawn_on_) frame_.invalidate();
    drawn_on_ = target;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const Box changed = frame_.update(vga, {static_cast<uint32_t*>(target->pixels), target->pitch / 4, target->w, target->h});
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (changed.w <= 0 || changed.h <= 0) return;
    SDL_Rect rect{changed.x, changed.y, changed.w, changed.h};
    if (target != screen) {
        SDL_Rect to = rect;
        SDL_BlitSurface(target, &rect, screen, &to);
    }
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

void Window::toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    frame_.invalidate();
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
