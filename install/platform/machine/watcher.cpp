// The screen watcher on INT 2Fh (pc.h): the program's note of what it shows,
// kept for the back ends.
#include <cstring>

#include "platform/machine/machine.h"

namespace kt {
namespace {
constexpr size_t NOTE_NAME_MAX = 80, NOTE_TEXT_MAX = 4096;  // a heading, a message panel

std::string bounded(const char* text, size_t limit) { return text ? std::string(text, strnlen(text, limit)) : ""; }
}  // namespace

void Machine::int2f(Regs& r, const void* buffer) {
    safe_point();
    if (reg_hi(r.ax) != DOS_WATCHER_MULTIPLEX) return;  // no other resident program
    switch (reg_lo(r.ax)) {
    case 0x00:
        r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | 0xFF);
        return;
    case 0x01: {
        if (!buffer) return;
        const auto& note = *static_cast<const DosScreenNote*>(buffer);
        note_.message = note.screen == DOS_NOTE_MESSAGE;
        if (!note_.message) note_.screen = note.screen;
        note_.waits = note.waits != 0;
        note_.name = bounded(note.name, NOTE_NAME_MAX);
        note_.text = bounded(note.text, NOTE_TEXT_MAX);
        return;
    }
    default:
        return;
    }
}

}  // namespace kt
