// The scrolling text dialog of text_window.h: a dialog template without
// controls whose text field and button are made in pixels as it opens, so
// that it takes what the text asks for and never more than the work area
// (a 640x480 screen shows it whole, OK button and all), in a fixed-pitch
// font so that the help's columns line up.
#include <algorithm>

#include "platform/win32/text_window.h"
#include "platform/win32/win32.h"

namespace kt::win32 {
namespace {

constexpr int COLUMNS = 80;  // the help's 79 and the caret
constexpr int ROWS = 40;
constexpr int MARGIN = 8, BUTTON_WIDTH = 88, BUTTON_HEIGHT = 26;
constexpr int FONT_HEIGHT = 12;  // pixels: 80 columns fit a 640-pixel screen

struct TextWindow {
    std::string title, text;  // the ANSI code page; the text with CR LF
    HFONT font = nullptr;
};

// A dialog with no menu, the dialog class and no title; no controls.
struct EmptyDialog {
    DLGTEMPLATE head;
    WORD menu, window_class, title;
};

HMENU control_id(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

void lay_out(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    const int width = client.right, height = client.bottom;
    MoveWindow(GetDlgItem(dialog, TEXT_WINDOW_TEXT_ID), MARGIN, MARGIN, width - 2 * MARGIN,
               height - 3 * MARGIN - BUTTON_HEIGHT, TRUE);
    MoveWindow(GetDlgItem(dialog, IDOK), (width - BUTTON_WIDTH) / 2, height - MARGIN - BUTTON_HEIGHT, BUTTON_WIDTH,
               BUTTON_HEIGHT, TRUE);
}

// The size the text's columns and rows ask for, at most the work area, in
// its middle.
void place(HWND dialog, HFONT font) {
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    RECT want{0, 0, COLUMNS * metrics.tmAveCharWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * MARGIN + 8,
              ROWS * metrics.tmHeight + 3 * MARGIN + BUTTON_HEIGHT + 8};
    AdjustWindowRectEx(&want, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int width = std::min(want.right - want.left, work.right - work.left);
    const int height = std::min(want.bottom - want.top, work.bottom - work.top);
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER);
}

INT_PTR CALLBACK text_window_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto& window = *reinterpret_cast<const TextWindow*>(lparam);
        SetWindowTextA(dialog, window.title.c_str());
        HINSTANCE instance = GetModuleHandleA(nullptr);
        HWND text = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", window.text.c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY, 0,
                                    0, 0, 0, dialog, control_id(TEXT_WINDOW_TEXT_ID), instance, nullptr);
        HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0,
                                  0, dialog, control_id(IDOK), instance, nullptr);
        SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(window.font), FALSE);
        SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        place(dialog, window.font);
        lay_out(dialog);
        // From the top, with nothing selected.
        SendMessageA(text, EM_SETSEL, 0, 0);
        SendMessageA(text, EM_SCROLLCARET, 0, 0);
        SetFocus(ok);
        return FALSE;  // the focus is set
    }
    case WM_SIZE:
        lay_out(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) != IDOK && LOWORD(wparam) != IDCANCEL) return FALSE;
        EndDialog(dialog, IDOK);
        return TRUE;
    case WM_CLOSE:  // also Esc in the text field
        EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void show_text_window(const std::string& title, const std::string& text) {
    TextWindow window;
    window.title = utf8_to_ansi(title);
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    window.text = utf8_to_ansi(crlf);
    HFONT made = CreateFontA(-FONT_HEIGHT, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    window.font = made ? made : static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    alignas(4) EmptyDialog dialog{};
    dialog.head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &dialog.head, nullptr, text_window_proc,
                            reinterpret_cast<LPARAM>(&window));
    if (made) DeleteObject(made);
}

}  // namespace kt::win32
