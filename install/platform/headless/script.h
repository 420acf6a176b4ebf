// The headless back end's input script: what a person at the keyboard and
// mouse would do, one command per line or separated by ';'.
//
//   key NAME       Enter, Esc, Up, F1, KpEnter ... (keys.h), one character
//                  ("a", "A", "?"), or a raw key word such as 0x1C0D
//   type TEXT      one key per character of TEXT (in the block of a screen
//                  that edits a text, only characters that text takes)
//   ctrl-c         Ctrl-C (INT 23h); ctrl-break: Ctrl-Break (INT 1Bh)
//   move X Y       pointer to X (0-639), Y (0-349)
//   press [left|right|middle]   release [left|right|middle]   (default:
//                  press left, release every button; a release with no
//                  wait before it comes as a click's release does)
//   click X Y [left|right|middle]   move, press, and the release one tick
//                  after the press was sampled, whatever the program does
//   wait N         N timer ticks before the next command, which then also
//                  runs while the program is busy (not only when it waits
//                  for input)
//   shot FILE.png  screenshot of the shown picture
//   # ...          comment to the end of the line, where '#' begins a command
//                  or stands between blanks ("key #" types '#')
//   on N { ... }   the steps inside belong to screen N (0 drive, 1 directory,
//                  2 install size, 3 installation, 4 finished, as the
//                  program notes them to the screen watcher of pc.h; the
//                  program says how many it has) and run when that screen
//                  first waits for input with the steps before them done; a
//                  block may span lines. A '}' closes the block when it
//                  stands alone or after a blank at the end of a command
//                  ("key }" outside a block types '}').
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

struct ScriptStep {
    enum Kind { Key,
                CtrlC,
                CtrlBreak,
                Mouse,
                Shot,
                Pause } kind = Pause;
    uint16_t word = 0;        // Key
    int x = 0, y = 0;         // Mouse: the pointer after the step
    uint16_t buttons = 0;     // Mouse: the buttons held after the step
    std::string file;         // Shot
    uint32_t delay = 0;       // timer ticks after the previous step
    bool timed = false;       // a wait came first: may run at any safe point once due
    bool ends_click = false;  // a click's release: see HeadlessBackend
    bool typed = false;       // Key: a character of a `type` command
    int screen = -1;          // the screen whose block holds the step; -1: none
    int line = 0;
};

// The characters (code page 437) a screen takes into the text it edits;
// null for a screen that edits none (DosProgramAbout::typed_text).
using TypedTextFn = const char* (*)(int screen);

// Parses a script for a program with `screens` screens (0 to screens - 1
// for a block) whose texts take what `typed_text` says; on a bad command
// returns false with `error` naming the line and the command. Steps come in
// the script's order, blocks included.
bool parse_script(std::string_view text, int screens, std::vector<ScriptStep>& steps, std::string& error,
                  TypedTextFn typed_text = nullptr);

// How a script names a character in a message: "a" as "\"a\"".
std::string quoted_char(uint8_t cp437_char);

}  // namespace kt
