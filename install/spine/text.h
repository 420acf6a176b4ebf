// Writing into the installer's fixed text buffers: the text is cut to fit and
// always ends with a NUL.
#pragma once

#include <cstddef>

inline void copy_text(char* out, const char* text, size_t size) {
    size_t i = 0;
    for (; i + 1 < size && text[i] != '\0'; ++i) out[i] = text[i];
    out[i] = '\0';
}

inline void append_text(char* out, const char* text, size_t size) {
    size_t used = 0;
    while (used < size && out[used] != '\0') ++used;
    if (used < size) copy_text(out + used, text, size - used);
}

// printf into a buffer of `size` bytes, the formats being message texts.
void format_text(char* out, unsigned size, const char* format, ...);
