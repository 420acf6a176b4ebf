// The autorun's one window: the background picture with four owner-drawn
// picture buttons.
#pragma once
#include <windows.h>

#include "window.h"

class AutorunWindow : public Window {
public:
    // Owned from WM_CREATE to WM_DESTROY.
    HBITMAP background = nullptr;
    HBITMAP imagePressed = nullptr;
    HBITMAP imageNormal = nullptr;
    HBITMAP imageDisabled = nullptr;
    // Child windows; the platform destroys them with the main window.
    HWND buttonInstall = nullptr;
    HWND buttonQuit = nullptr;
    HWND buttonReadme = nullptr;
    HWND buttonUpdates = nullptr;

    // Creates and shows the window. If the creation is refused the window
    // has already freed this object by the time the constructor returns.
    AutorunWindow();
    // Nothing to release: the pictures go on WM_DESTROY.
    ~AutorunWindow() override = default;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool OnCreate(const CREATESTRUCTA& create);
    void SizeClientTo(int width, int height, DWORD style, DWORD exStyle);
    void OnPaint();
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    void OnCommand(WPARAM wParam);
    LRESULT OnPaletteMessage();
    void LaunchInstaller();
    void OnDestroy();
};
