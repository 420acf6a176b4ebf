#include <windows.h>

#include "application.h"

// The command line and the show command are not used: the program takes no
// arguments and always shows its window plainly.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    return RunApplication(application, instance, previous, commandLine, showCommand);
}
