/*
 * Builds the program's main window from the background bitmap, with four owner-drawn buttons on
 * it. Messages arrive in WindowProc through SharedWindowProc once the object is bound: WM_CREATE
 * loads the pictures, sizes the window and makes the buttons, and painting copies from those
 * pictures. Drawing shares application.memDC and application.palette, so the memory DC has to
 * exist before the constructor runs. WM_DESTROY frees the pictures and posts the quit message; the
 * object itself is deleted later, at WM_NCDESTROY.
 */
#include "autorun_window.h"

#include "application.h"
#include "bitmaps.h"
#include "resource.h"

namespace {
// The window title: at most 49 characters of text.
char title[50];

constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 24;

struct ButtonPlace {
    HWND AutorunWindow::*field;
    int id;
    UINT label;
    int x, y;
};

// Client coordinates, that is pixels of the background picture; created in
// this order.
constexpr ButtonPlace kButtons[] = {
    {&AutorunWindow::buttonInstall, IDC_INSTALL, IDS_INSTALL, 10, 100},
    {&AutorunWindow::buttonQuit, IDC_QUIT, IDS_QUIT, 10, 170},
    {&AutorunWindow::buttonReadme, IDC_README, IDS_README, 144, 100},
    {&AutorunWindow::buttonUpdates, IDC_UPDATES, IDS_UPDATES, 144, 130},
};

HBITMAP load_face(int id) {
    HPALETTE unused = nullptr;
    HBITMAP face = LoadResourceBitmap(application.hInstance, id, &unused);
    // Only the background's palette serves the program.
    if (unused) DeleteObject(unused);
    return face;
}

void delete_bitmap(HBITMAP& bitmap) {
    if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
}
}  // namespace

AutorunWindow::AutorunWindow() {
    LoadStringA(application.hInstance, IDS_TITLE, title, sizeof title);
    // Passing this lets WM_NCCREATE bind the object, so OnCreate runs before this call returns.
    // That works inside the constructor because the members are initialized and virtual calls
    // already reach this class's overrides when the body starts.
    HWND created = CreateWindowExA(WS_EX_CONTEXTHELP, "KT_Autorun", title, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   application.hInstance, this);
    // A refused creation has freed this object already: touch none of it.
    if (!created) return;
    // WM_NCCREATE had no default processing, so the title is not set yet.
    SetWindowTextA(created, title);
    ShowWindow(created, SW_SHOW);
}

LRESULT AutorunWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnCreate(*reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        // WM_NCDESTROY is handled inside this call and deletes the object, so no member may be
        // used after it.
        DestroyWindow(hwnd);
        return 0;
    case WM_DRAWITEM:
        OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 0;
    case WM_COMMAND:
        OnCommand(wParam);
        return 0;
    case WM_QUERYNEWPALETTE:
        return OnPaletteMessage();
    case WM_PALETTECHANGED:
        // Our own realization caused it: answering would loop.
        if (reinterpret_cast<HWND>(wParam) != hwnd) return OnPaletteMessage();
        break;
    default:
        break;
    }
    return DefaultProc(window, message, wParam, lParam);
}

bool AutorunWindow::OnCreate(const CREATESTRUCTA& create) {
    HPALETTE palette = nullptr;
    background = LoadResourceBitmap(application.hInstance, IDB_BACKGROUND, &palette);
    // The bitmap can fail after its palette was made, and that palette has no owner yet, so it is
    // freed here. False becomes -1 in WindowProc, which makes CreateWindowExA destroy the window
    // and return null.
    if (!background) {
        if (palette) DeleteObject(palette);
        return false;
    }
    application.SetPalette(palette);
    BITMAP size{};
    GetObjectA(background, sizeof size, &size);

    imagePressed = load_face(IDB_PRESSED);
    imageNormal = load_face(IDB_NORMAL);
    imageDisabled = load_face(IDB_DISABLED);

    SizeClientTo(size.bmWidth, size.bmHeight, static_cast<DWORD>(create.style), create.dwExStyle);

    for (const ButtonPlace& place : kButtons) {
        // The id passed in the menu argument comes back in the low word of WM_COMMAND, where
        // OnCommand switches on it. BS_OWNERDRAW has the button request its painting through
        // WM_DRAWITEM; OnDrawItem reads back the text set below.
        HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place.x, place.y,
                                      kButtonWidth, kButtonHeight, hwnd,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(place.id)), application.hInstance,
                                      nullptr);
        char label[256] = "";
        LoadStringA(application.hInstance, place.label, label, sizeof label);
        SetWindowTextA(button, label);
        this->*place.field = button;
    }
    return true;
}

void AutorunWindow::SizeClientTo(int width, int height, DWORD style, DWORD exStyle) {
    RECT rect{};
    GetClientRect(hwnd, &rect);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    // The rectangle grows outwards from the client area, so left and top go negative and the size
    // must be taken as differences. With 3-pixel borders and a 19-pixel caption, 400 by 300
    // becomes (-3, -22, 403, 303), a window of 406 by 325.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

void AutorunWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The device bitmap already holds colours made against the realized
    // application palette, so none is selected here.
    HGDIOBJ previous = SelectObject(application.memDC, background);
    BitBlt(dc, 0, 0, client.right - client.left, client.bottom - client.top, application.memDC, 0, 0, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, so leaving it there would defeat
    // OnDestroy.
    SelectObject(application.memDC, previous);
    EndPaint(hwnd, &paint);
}

void AutorunWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
    HDC faces = CreateCompatibleDC(item.hDC);
    HPALETTE previousPalette = SelectPalette(item.hDC, application.palette, FALSE);
    RealizePalette(item.hDC);

    HBITMAP face = imageNormal;
    COLORREF colour = RGB(255, 255, 180);
    // Disabled is tested first, so a button both disabled and selected gets the grey text and the
    // disabled face.
    if (item.itemState & ODS_DISABLED) {
        face = imageDisabled;
        colour = RGB(128, 128, 128);
    } else if (item.itemState & (ODS_SELECTED | ODS_CHECKED)) {
        face = imagePressed;
        colour = RGB(255, 255, 255);
    }

    const RECT& box = item.rcItem;
    HGDIOBJ previousBitmap = SelectObject(faces, face);
    BitBlt(item.hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, faces, box.left, box.top, SRCCOPY);

    COLORREF previousColour = SetTextColor(item.hDC, colour);
    char label[256] = "";
    GetWindowTextA(item.hwndItem, label, sizeof label);
    SetBkMode(item.hDC, TRANSPARENT);
    RECT textBox = box;
    DrawTextA(item.hDC, label, -1, &textBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    SetTextColor(item.hDC, previousColour);
    SelectObject(faces, previousBitmap);
    SelectPalette(item.hDC, previousPalette, TRUE);
    RealizePalette(item.hDC);
    DeleteDC(faces);
}

LRESULT AutorunWindow::OnPaletteMessage() {
    if (!application.palette) return 0;
    HDC dc = GetDC(hwnd);
    SelectPalette(dc, application.palette, FALSE);
    UINT changed = RealizePalette(dc);
    // Repaints only if realizing changed entries. The count is also the answer to
    // WM_QUERYNEWPALETTE, where non-zero means a palette was realized.
    if (changed != 0) InvalidateRect(hwnd, nullptr, TRUE);
    ReleaseDC(hwnd, dc);
    return LOWORD(changed);
}

// Also runs when OnCreate has refused the window; the pictures are null then and are skipped. The
// palette stays with the application object.
void AutorunWindow::OnDestroy() {
    delete_bitmap(background);
    delete_bitmap(imagePressed);
    delete_bitmap(imageNormal);
    delete_bitmap(imageDisabled);
    PostQuitMessage(0);
}
