#include "actions.h"

#include <cstdio>
#include <cstring>

#include "autorun_window.h"
#include "resource.h"

ActionCalls action_calls = {GetCurrentDirectoryA, CreateProcessA, WaitForSingleObject, CloseHandle, WinExec};

static_assert(sizeof(STARTUPINFOA) == 68, "32-bit STARTUPINFO");

bool BuildInstallerCommand(const char* directory, InstallerCommand& command) {
    std::size_t length = std::strlen(directory);
    if (length > 0 && directory[length - 1] == '\\') --length;
    int written = std::snprintf(command.path, sizeof command.path, "%.*s\\INSTALL.EXE", static_cast<int>(length), directory);
    if (written < 0 || written >= static_cast<int>(sizeof command.path)) return false;
    std::snprintf(command.commandLine, sizeof command.commandLine, "\"%s\"", command.path);
    return true;
}

namespace {
// Clicks and keys made on the window while it was blocked, still queued for
// it; acted on now, they would start a second installer or open a viewer
// long after the user gave up on them.
void DropQueuedInput() {
    static const UINT kInputRanges[][2] = {
        {WM_KEYFIRST, WM_KEYLAST},
        {WM_MOUSEFIRST, WM_MOUSELAST},
        {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK},
    };
    MSG msg;
    for (const auto& range : kInputRanges)
        while (PeekMessageA(&msg, nullptr, range[0], range[1], PM_REMOVE)) {
        }
}
}  // namespace

void AutorunWindow::LaunchInstaller() {
    char directory[kDirectorySize];
    DWORD length = action_calls.get_current_directory(sizeof directory, directory);
    // 0 is a failure; a result beyond the buffer is the size it would need.
    if (length == 0 || length >= sizeof directory) return;
    InstallerCommand command;
    if (!BuildInstallerCommand(directory, command)) return;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!action_calls.create_process(command.path, command.commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                                     nullptr, directory, &startup, &process))
        return;
    // The window stays blocked until the installer has ended.
    action_calls.wait(process.hProcess, INFINITE);
    DropQueuedInput();
    action_calls.close_handle(process.hThread);
    action_calls.close_handle(process.hProcess);
}

void AutorunWindow::OnCommand(WPARAM wParam) {
    // Only clicks (BN_CLICKED, 0) act.
    if (HIWORD(wParam) != 0) return;
    switch (LOWORD(wParam)) {
    case IDC_INSTALL:
        LaunchInstaller();
        break;
    case IDC_QUIT:
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        break;
    case IDC_README:
        action_calls.win_exec("NOTEPAD README.TXT", SW_SHOW);
        break;
    case IDC_UPDATES:
        action_calls.win_exec("NOTEPAD UPDATES.TXT", SW_SHOW);
        break;
    default:
        break;
    }
}
