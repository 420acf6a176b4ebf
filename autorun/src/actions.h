// The process services behind the buttons, and the installer's command.
#pragma once
#include <windows.h>

// Tests put recorders in here; the program uses the platform's own.
struct ActionCalls {
    decltype(&GetCurrentDirectoryA) get_current_directory;
    decltype(&CreateProcessA) create_process;
    decltype(&WaitForSingleObject) wait;
    decltype(&CloseHandle) close_handle;
    decltype(&WinExec) win_exec;
};
extern ActionCalls action_calls;

// The directory buffer of GetCurrentDirectoryA and the installer's path.
constexpr int kDirectorySize = 260;
constexpr int kInstallerPathSize = 264;

struct InstallerCommand {
    // "<directory>\INSTALL.EXE", given as the application name so that a
    // space in the directory cannot select another program.
    char path[kInstallerPathSize];
    // The same path in quotes.
    char commandLine[kInstallerPathSize + 2];
};

// Builds the command for a current directory (a drive root keeps no double
// backslash). False when the path would not fit its buffer.
bool BuildInstallerCommand(const char* directory, InstallerCommand& command);
