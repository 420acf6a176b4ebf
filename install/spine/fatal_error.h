// The installer's one error exit. It sits below every part that can fail and
// calls none of them: what it must undo is handed to it at start-up, as the
// parts that set those things up come to be (as a DOS program's exit handler
// is installed).
#pragma once

#include <cstdint>

enum FatalErrorCode : int16_t {
    errFindFile = 0,
    errCreateFile = 1,
    errReadFile = 2,
    errWriteFile = 3,
    errMakeDir = 4,
    errNoDrive = 5,
    errAborted = 6,
    errCrc = 7,
    errPackedRead = 8,
    errNoMemory = 9,
};

// The steps of the exit, in the order it takes them; a step not yet handed
// over is left out.
struct FatalExitSteps {
    // Shows panel_text in a box with one button labelled `label`, until the
    // user closes it.
    int16_t (*show_message)(const char* label);
    // Makes a path that begins with a drive letter current (start_dir).
    void (*change_dir)(const char* path);
    // Puts back the text mode and the interrupt vectors.
    void (*close_display)();
};
extern FatalExitSteps fatal_exit_steps;

// Shows message 6 and message 24 + code (formatted with arg) in the current
// language, goes back to start_dir, closes the display and ends the program
// with exit code 10.
[[noreturn]] void fatal_error(int16_t code, const char* arg);
