// A long text for the user of a Windows program that has no console (its
// --help): a message box would grow past the screen, so a dialog of the
// screen's size at most shows it in a read-only, scrolling text field with
// an OK button.
#pragma once

#include <string>

namespace kt::win32 {

// Shows `text` (UTF-8, '\n' line ends) under `title` and returns when the
// user closes it (OK, Enter, Esc or the close box).
void show_text_window(const std::string& title, const std::string& text);

// The dialog's control ids, for a test that reads it.
inline constexpr int TEXT_WINDOW_TEXT_ID = 100;

}  // namespace kt::win32
