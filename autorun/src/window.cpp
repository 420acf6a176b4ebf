/*
 * Ties each window to its C++ object and forwards messages to that object's virtual WindowProc.
 * The pointer is stored at WM_NCCREATE and removed at WM_NCDESTROY, and the count of bound windows
 * follows both steps.
 */
#include "window.h"

namespace {
// Windows between WM_NCCREATE and WM_NCDESTROY; see BoundWindowCount.
int bound_windows = 0;

Window* bound_object(HWND window) {
    return reinterpret_cast<Window*>(GetWindowLongA(window, 0));
}

LRESULT bind_object(HWND window, LPARAM lParam) {
    auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* object = static_cast<Window*>(create->lpCreateParams);
    if (!object) return 0;
    object->hwnd = window;
    SetWindowLongA(window, 0, reinterpret_cast<LONG>(object));
    ++bound_windows;
    // No default processing: the creator sets the title itself afterwards.
    return 1;
}
}  // namespace

LRESULT Window::DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultProc(window, message, wParam, lParam);
}

LRESULT CALLBACK SharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* object = bound_object(window);
    // Messages sent before WM_NCCREATE find an empty slot and get default processing.
    if (!object) {
        if (message == WM_NCCREATE) return bind_object(window, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // The last message a window receives: the object is deleted here, and clearing the slot keeps
    // its stale pointer from being used again.
    if (message == WM_NCDESTROY) {
        delete object;
        SetWindowLongA(window, 0, 0);
        --bound_windows;
        return 0;
    }
    return object->WindowProc(window, message, wParam, lParam);
}

int BoundWindowCount() {
    return bound_windows;
}
