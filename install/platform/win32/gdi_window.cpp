#include "platform/win32/gdi_window.h"

#include <algorithm>
#include <cstring>

#include "platform/vga/vga.h"
#include "platform/win32/gdi_input.h"

namespace kt::win32 {

namespace {

constexpr char CLASS_NAME[] = "KT_VirtualPc";
constexpr DWORD WINDOWED = WS_OVERLAPPEDWINDOW;

// The object lives in the window's user data, a pointer-sized slot.
static_assert(sizeof(LONG_PTR) >= sizeof(void*), "the window slot holds a pointer");

Window* bound(HWND hwnd) { return reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

bool register_class(std::string& error) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Window::procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    // The program's own icon when it has one (resource 1), else Windows'.
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
    if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));             // IDC_ARROW
    wc.lpszClassName = CLASS_NAME;
    if (RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return true;
    error = "the window class cannot be registered";
    return false;
}

// The outer size of a window whose client area is w x h.
SIZE outer_size(int w, int h, DWORD style) {
    RECT r{0, 0, w, h};
    AdjustWindowRect(&r, style, FALSE);
    return {r.right - r.left, r.bottom - r.top};
}

int signed_word(LPARAM v, int shift) { return static_cast<short>((v >> shift) & 0xFFFF); }

}  // namespace

Window::~Window() {
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

bool Window::open(const std::string& title, std::string& error) {
    if (!register_class(error)) return false;
    RECT work{0, 0, 1280, 960};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The 4:3 client that fits the work area together with the caption and
    // the frame's bottom edge; the side edges may hang a few pixels over, as
    // a window of the screen's own width does.
    const SIZE frame = outer_size(0, 0, WINDOWED);
    const Box first = default_window(work.right - work.left, work.bottom - work.top - frame.cy);
    const SIZE outer = outer_size(first.w, first.h, WINDOWED);
    const int x = work.left + std::max(0, static_cast<int>((work.right - work.left - outer.cx) / 2));
    const int y = work.top + std::max(0, static_cast<int>((work.bottom - work.top - outer.cy) / 2));
    hwnd_ = CreateWindowExA(0, CLASS_NAME, title.c_str(), WINDOWED, x, y, outer.cx, outer.cy, nullptr, nullptr,
                            GetModuleHandleA(nullptr), this);
    if (!hwnd_) {
        error = "the window cannot be created (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    return true;
}

LRESULT CALLBACK Window::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* self = bound(hwnd);
    if (!self && message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) return DefWindowProcA(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    return self->handle_message(message, wparam, lparam);
}

LRESULT Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Unhandled system keys (Alt+F4, Alt+Space) keep their Windows meaning.
        if (input_.key_down(*this, wparam, lparam)) return 0;
        break;
    case WM_CHAR:
        input_.character(wparam);
        return 0;
    case WM_SYSCHAR:
        if (wparam == '\r') return 0;  // Alt+Enter was ours; no beep
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // A press keeps the mouse until every button is up, so a release
        // outside the window still arrives.
        if (wparam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
            SetCapture(hwnd_);
        else if (GetCapture() == hwnd_)
            ReleaseCapture();
        input_.mouse(*this, signed_word(lparam, 0), signed_word(lparam, 16), wparam);
        return 0;
    case WM_SETCURSOR:
        // The program draws its own pointer over the picture.
        if (LOWORD(lparam) == HTCLIENT && cursor_over_picture()) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        // The close box, the system menu's Close and Alt+F4: the user's.
        if ((wparam & 0xFFF0) == SC_CLOSE) {
            input_.close();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Another program's (taskkill, End task): a request to end.
        input_.end(false);
        return 0;
    case WM_QUERYENDSESSION:
        input_.end(false);
        return TRUE;
    case WM_ENDSESSION:
        // Windows may end the process once this is answered.
        if (wparam) input_.end(true);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painting covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        const SIZE least = outer_size(PICTURE_W / 2, PICTURE_W * 3 / 8, WINDOWED);
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {least.cx, least.cy};
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd_, message, wparam, lparam);
}

bool Window::cursor_over_picture() const {
    POINT p;
    if (!GetCursorPos(&p) || !ScreenToClient(hwnd_, &p)) return false;
    return inside(box(), p.x, p.y);
}

Box Window::box() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return picture_box(r.right - r.left, r.bottom - r.top);
}

Box Window::update_frame(const Vga& vga) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (client.right != frame_w_ || client.bottom != frame_h_) {
        frame_w_ = std::max(0, static_cast<int>(client.right));
        frame_h_ = std::max(0, static_cast<int>(client.bottom));
        pixels_.assign(static_cast<size_t>(frame_w_) * frame_h_, 0);
    }
    return frame_.update(vga, {pixels_.data(), frame_w_, frame_w_, frame_h_});
}

// The rows of `part` as a DIB of their own (a top-down DIB drawn whole, so
// no row counts from the bottom), one to one: no stretching.
void Window::draw(HDC dc, const Box& part) {
    if (part.w <= 0 || part.h <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = frame_w_;
    info.bmiHeader.biHeight = -part.h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const uint32_t* rows = pixels_.data() + static_cast<size_t>(part.y) * frame_w_;
    StretchDIBits(dc, part.x, part.y, part.w, part.h, part.x, 0, part.w, part.h, rows, &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

void Window::paint(HDC dc) {
    if (!shown_) {  // no picture yet: black
        RECT client{};
        GetClientRect(hwnd_, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    update_frame(*shown_);
    draw(dc, {0, 0, frame_w_, frame_h_});
}

void Window::present(const Vga& vga) {
    if (!hwnd_) return;
    shown_ = &vga;
    const Box changed = update_frame(vga);
    if (changed.w <= 0 || changed.h <= 0) return;
    if (HDC dc = GetDC(hwnd_)) {
        draw(dc, changed);
        ReleaseDC(hwnd_, dc);
    }
}

void Window::toggle_fullscreen() {
    if (!fullscreen_) {
        // The primary screen: NT 4 has no call that names the window's monitor.
        windowed_style_ = GetWindowLongA(hwnd_, GWL_STYLE);
        GetWindowRect(hwnd_, &windowed_rect_);
        SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>((windowed_style_ & ~WS_OVERLAPPEDWINDOW) | WS_POPUP));
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        SetWindowLongA(hwnd_, GWL_STYLE, windowed_style_);
        const RECT& r = windowed_rect_;
        SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    fullscreen_ = !fullscreen_;
    frame_.invalidate();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

}  // namespace kt::win32
