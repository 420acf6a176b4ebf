// ASCII letters in upper case, every other byte as it is: the one way DOS
// names are made upper case here. Code page 437's accented letters stay as
// they are, as DOS leaves them in names. The installer, the virtual PC and
// the CD maker's tool all use it; it needs nothing, so any layer may.
#pragma once

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The same over a NUL-ended text, in place.
inline void ascii_upper_text(char* text) {
    for (; *text; ++text) *text = ascii_upper(*text);
}
