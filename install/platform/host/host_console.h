// The console the program's text reaches, written once per host
// (posix/host_console_posix.cpp, win32/host_console_win32.cpp). A POSIX
// program has its terminal or pipes from the start; a Windows GUI program
// has none unless it connects to its starter's.
#pragma once

#include <string>

namespace kt {

// Connects standard output and error to the starter's console where the
// host has not done so (a Windows program started from a console, running
// a script); a no-op where they are connected already.
void host_connect_console();

// Text for the user before the program starts: a bad option or setting
// (`error`), --help, --version. To standard error or output; where there is
// no console at all (a Windows program started from Explorer or the
// autorun), in a message box.
void host_tell_user(const std::string& text, bool error);

}  // namespace kt
