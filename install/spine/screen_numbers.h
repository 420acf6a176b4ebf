// The screens by number, in the order they are shown (current_screen,
// spine/state.h), and the answers a screen or dialog gives (screen_result,
// gfx/input.h).
#pragma once

#include <cstdint>

enum ScreenNumber : int16_t {
    SCREEN_DRIVES = 0,
    SCREEN_DIRECTORY = 1,
    SCREEN_SIZE = 2,
    SCREEN_INSTALLING = 3,
    SCREEN_FINISHED = 4,
    SCREEN_COUNT = 5,  // also current_screen once the last screen is done
};

enum ScreenResult : int16_t {
    RESULT_PENDING = 0,         // no answer yet: the wait goes on
    RESULT_FORWARD = 1,         // on to the next screen
    RESULT_BACK_TO_DRIVES = 2,  // the Drives button
    RESULT_QUIT = -1,           // Esc, Quit, the error dialog's button
    RESULT_BREAK = -3,          // Ctrl-C, Ctrl-Break
};
