// The Windows host's process entry. The programs are GUI-subsystem programs,
// so no console window opens when a user starts one; their DOS console
// output (handles 1 and 2) is wanted only in an unattended, scripted run,
// where it goes to the handles the starter passed (a pipe or a file) or else
// to the console of the process that started it.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host_signals.h"
#include "platform/program_start.h"
#include "platform/win32/win32.h"

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool has_handle(int fd) { return _get_osfhandle(fd) != -1 && _get_osfhandle(fd) != 0; }

// Connects C file descriptors 1 and 2 to the starter's console when the
// starter passed no handles of its own. Attaching to the parent's console
// needs Windows XP; older Windows simply prints nothing.
void console_for_script() {
    if (has_handle(1) && has_handle(2)) return;
    using AttachConsoleFn = BOOL(WINAPI*)(DWORD);
    const auto attach =
        kt::win32::optional_function_as<AttachConsoleFn>("kernel32.dll", "AttachConsole");
    constexpr DWORD PARENT = static_cast<DWORD>(-1);  // ATTACH_PARENT_PROCESS
    if (!attach || !attach(PARENT)) return;
    for (int fd : {1, 2}) {
        if (has_handle(fd)) continue;
        HANDLE out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) continue;
        const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(out), _O_BINARY);
        if (opened >= 0 && opened != fd) {
            _dup2(opened, fd);
            _close(opened);
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    kt::watch_host_requests();
    // A drive without a disk answers "not ready" instead of asking the user
    // in a dialog box, as a DOS program's critical-error handler would.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (set("KT_SCRIPT") || set("KT_SCRIPT_FILE")) console_for_script();
    // The console streams carry the DOS program's bytes as they are; DOS's
    // CR LF is already turned into the host's LF.
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(kt::win32::ansi_to_utf8(__argv[i]));
    kt::start_dos_program(args);
}
