// The Windows host's process entry. The programs are GUI-subsystem programs,
// so no console window opens when a user starts one; the start-up connects
// a console only where text is wanted (host_console.h).
#include <fcntl.h>
#include <io.h>

#include <string>
#include <vector>

#include "platform/host/host_signals.h"
#include "platform/startup/program_start.h"
#include "platform/win32/win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    kt::watch_host_requests();
    // A drive without a disk answers "not ready" instead of asking the user
    // in a dialog box, as a DOS program's critical-error handler would.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The console streams carry the DOS program's bytes as they are; DOS's
    // CR LF is already turned into the host's LF.
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.push_back(kt::win32::ansi_to_utf8(__argv[i]));
    kt::start_dos_program(args);
}
