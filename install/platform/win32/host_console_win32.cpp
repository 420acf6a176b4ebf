// A Windows GUI program gets no console of its own. Its console output is
// wanted only in a scripted run and for the text of the command line, where
// it goes to the handles the starter passed (a pipe or a file) or else to
// the console of the process that started it; with neither, a message box
// says what the user must know, or for a long text (the help) a window that
// scrolls.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>

#include "platform/host/host_console.h"
#include "platform/host/host_paths.h"
#include "platform/win32/text_window.h"
#include "platform/win32/win32.h"

namespace kt {
namespace {

// The C runtime answers -1 for a closed descriptor, and -2 where the
// process was started with no handle for it.
constexpr long LONG_TEXT_LINES = 20;

bool has_handle(int fd) {
    const intptr_t handle = _get_osfhandle(fd);
    return handle != -1 && handle != -2 && handle != 0;
}

}  // namespace

void host_connect_console() {
    // Attaching to the parent's console needs Windows XP; older Windows
    // simply prints nothing.
    if (has_handle(1) && has_handle(2)) return;
    using AttachConsoleFn = BOOL(WINAPI*)(DWORD);
    const auto attach = win32::optional_function_as<AttachConsoleFn>("kernel32.dll", "AttachConsole");
    constexpr DWORD PARENT = static_cast<DWORD>(-1);  // ATTACH_PARENT_PROCESS
    if (!attach || !attach(PARENT)) return;
    for (int fd : {1, 2}) {
        if (has_handle(fd)) continue;
        HANDLE out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
        if (out == INVALID_HANDLE_VALUE) continue;
        const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(out), _O_BINARY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
        _setmode(fd, _O_BINARY);
    }
}

void host_tell_user(const std::string& text, bool error) {
    host_connect_console();
    const int fd = error ? 2 : 1;
    if (has_handle(fd)) {
        std::fputs(text.c_str(), error ? stderr : stdout);
        std::fflush(error ? stderr : stdout);
        return;
    }
    // A message box grows with its text: the help would reach past the
    // screen, so a long text gets a window that scrolls.
    if (std::count(text.begin(), text.end(), '\n') > LONG_TEXT_LINES) {
        win32::show_text_window(host_program_name(), text);
        return;
    }
    const std::string ansi = win32::utf8_to_ansi(text);
    MessageBoxA(nullptr, ansi.c_str(), win32::utf8_to_ansi(host_program_name()).c_str(),
                MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace kt
