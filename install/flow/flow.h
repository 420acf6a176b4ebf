// The installer's spine: program state shared by every part, the fatal-error
// exit and the message dialog.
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

inline constexpr int PATH_SIZE = 80;

// 0 pending, 1 forward, 2 back to the drives, -1 quit, -3 break key; written
// by interrupt handlers, so every wait reads it from memory.
extern volatile int16_t screen_result;
extern int16_t current_screen;
extern char start_dir[PATH_SIZE];
extern char source_dir[PATH_SIZE];
extern char dest_dir[PATH_SIZE];
extern char panel_text[4096];
extern int16_t install_size;  // 0 Minimum, 1 Normal, 2 Large

// Shows message 6 + message 24 + code (formatted with arg), then exits with 10.
[[noreturn]] void fatal_error(int16_t code, const char* arg);
int16_t message_dialog(const char* label);
void set_result(int16_t value);

// Redraws the installation screen's progress display on draw_page.
void draw_progress();
