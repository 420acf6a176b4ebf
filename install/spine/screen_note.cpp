/*
 * Turns each notice into a temporary DosScreenNote and passes its address through interrupt 2Fh;
 * the note lives only until that call returns.
 */
#include "spine/screen_note.h"

#include "platform/pc.h"

namespace {

void send(const DosScreenNote& note) {
    Regs r;
    r.ax = static_cast<uint16_t>(DOS_WATCHER_MULTIPLEX << 8 | 0x01);
    int86x(0x2F, r, const_cast<DosScreenNote*>(&note));
}

}  // namespace

void note_screen(int16_t screen, const char* name, bool waits) {
    send({screen, static_cast<uint8_t>(waits ? 1 : 0), name, nullptr});
}

void note_message(const char* text) { send({DOS_NOTE_MESSAGE, 1, "Message", text}); }
