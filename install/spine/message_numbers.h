// The message numbers: every text the installer shows is looked up by one of
// these in the current language's table (messages, spine/state.h), the same
// numbers in every language and every build.
#pragma once

#include <cstdint>

enum MessageNumber : int16_t {
    MSG_OK = 0,             // the finished screen's button
    MSG_QUIT = 1,           // the Quit button and the error dialog's button
    MSG_CONTINUE = 2,       // the Continue button of the drive and directory screens
    MSG_ABORT = 3,          // the installation screen's button
    MSG_INSTALL = 4,        // the Continue button of the install-size screen
    MSG_DRIVES = 5,         // the Drives button
    MSG_ERROR_HEADING = 6,  // above every fatal error
    MSG_INSERT_DISK = 7,    // shown by no screen
    MSG_DRIVE_LINE = 8,     // a drive's line: letter, total MiB, free KiB
    MSG_INSTALL_TO = 9,     // the path field's label
    MSG_SIZE_MINIMUM = 10,  // the size labels, MSG_SIZE_MINIMUM + install_size
    MSG_SIZE_NORMAL = 11,
    MSG_SIZE_LARGE = 12,
    MSG_KB = 13,               // the unit after the size labels' figures
    MSG_YOUR_SYSTEM = 14,      // the heading of the drive's free space
    MSG_MINIMUM_NEEDED = 15,   // the heading of the space the size needs
    MSG_RECOMMENDED = 16,      // shown by no screen
    MSG_MEMORY = 17,           // shown by no screen
    MSG_DISK_FREE_SPACE = 18,  // the label of the disk figures
    MSG_HELP_DRIVES = 19,      // the screens' help texts, one per screen
    MSG_HELP_DIRECTORY = 20,
    MSG_HELP_SIZE = 21,
    MSG_HELP_INSTALLING = 22,
    MSG_HELP_FINISHED = 23,
    MSG_FATAL_ERRORS = 24,  // the first fatal error: fatal_error_message below
};

inline constexpr int MESSAGE_COUNT = 34;

// The message of a fatal error (a FatalErrorCode, spine/fatal_error.h).
constexpr int fatal_error_message(int code) { return MSG_FATAL_ERRORS + code; }
