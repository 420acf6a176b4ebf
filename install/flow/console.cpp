/*
 * Text goes to handle 1 through one helper that loops over short writes; panel text is cut at each
 * two-character "/n" mark, with a newline written in its place.
 */
#include "flow/console.h"

#include <cstring>

#include "platform/pc.h"

namespace {

void write_bytes(const char* text, size_t count) {
    while (count > 0) {
        uint16_t chunk = count > 0x4000 ? 0x4000 : static_cast<uint16_t>(count);
        uint16_t done = 0;
        // An error or a write that takes nothing drops the rest silently; retrying could loop for
        // ever.
        if (dos_write(1, text, chunk, &done) != 0 || done == 0) return;
        text += done;
        count -= done;
    }
}

}  // namespace

void console_write(const char* text) { write_bytes(text, std::strlen(text)); }

void console_line(const char* text) {
    console_write(text);
    console_write("\n");
}

void console_panel(const char* text) {
    for (;;) {
        const char* mark = std::strstr(text, "/n");
        if (mark == nullptr) break;
        write_bytes(text, static_cast<size_t>(mark - text));
        console_write("\n");
        text = mark + 2;
    }
    console_line(text);
}
