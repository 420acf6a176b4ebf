#include "platform/sdl/sdl_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/vga/vga.h"

namespace kt::sdl {

namespace {

// A GL that draws with the CPU (a machine without a graphics driver, or a
// virtual X server) scales the picture several times slower than SDL's own
// software renderer does.
bool gl_is_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strstr(name, soft)) return true;
    return false;
}

}  // namespace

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
    if (renderer_ && !std::getenv("SDL_RENDER_DRIVER") && gl_is_software(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ && !renderer_) {
        // SDL's own blitter straight into the window's native framebuffer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_) {
        // Nearest pixels: every pixel keeps its DAC colour exactly.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        // 32-bit pixels: what every renderer and the X server use natively, so
        // presenting needs no slow 24-bit conversion on the way.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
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
    upload();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Box b = picture_box(w, h);
    const SDL_Rect target{b.x, b.y, b.w, b.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

void Window::upload() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    const uint8_t* in = rgb_.data();
    for (int y = 0; y < PICTURE_H; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < PICTURE_W; ++x, in += 3) row[x] = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    }
    SDL_UnlockTexture(texture_);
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
