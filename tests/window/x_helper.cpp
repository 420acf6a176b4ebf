// What the window test needs of the X server beyond xdotool:
//   x_helper close WINDOW_ID  asks a window to close the way a window manager's
//                             close button does (a WM_DELETE_WINDOW message)
//   x_helper cursor           prints "shown" or "hidden": whether the pointer's
//                             current cursor has any visible pixel
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int close_window(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    return XSendEvent(display, window, False, NoEventMask, &event) ? 0 : 1;
}

int cursor_state(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "x_helper: no cursor image\n");
        return 1;
    }
    bool visible = false;
    for (int i = 0; i < image->width * image->height; ++i)
        if (image->pixels[i] >> 24) visible = true;  // alpha in the top byte
    XFree(image);
    std::printf("%s\n", visible ? "shown" : "hidden");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool cursor = argc == 2 && std::strcmp(argv[1], "cursor") == 0;
    if (!close && !cursor) {
        std::fprintf(stderr, "usage: x_helper close WINDOW_ID | x_helper cursor\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 1;
    }
    const int status = close ? close_window(display, std::strtoul(argv[2], nullptr, 0)) : cursor_state(display);
    XCloseDisplay(display);
    return status;
}
