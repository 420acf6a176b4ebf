/*
 * Formats through vsnprintf, which writes at most size - 1 characters and then the NUL.
 */
#include "spine/text.h"

#include <cstdarg>
#include <cstdio>

void format_text(char* out, unsigned size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, size, format, args);
    va_end(args);
}
