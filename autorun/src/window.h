// Window objects: one C++ object per window, reached through the window's
// 4 bytes of extra memory by one shared window procedure.
#pragma once
#include <windows.h>

// The object pointer lives in a 32-bit window long, so this only works as a
// 32-bit program.
static_assert(sizeof(void*) == sizeof(LONG), "the window slot holds a 32-bit pointer");

class Window {
public:
    // Bound at WM_NCCREATE; the object never destroys its window.
    HWND hwnd = nullptr;

    // The routing deletes the object through this at WM_NCDESTROY.
    virtual ~Window() = default;
    virtual LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The window procedure of the "KT_Autorun" class. The creation parameter
// must be the Window object; a null one refuses the creation.
LRESULT CALLBACK SharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// How many windows currently have an object bound: 0 after Init means the
// main window was never made, so nothing would ever end the message loop.
int BoundWindowCount();
