// What the installer tells the machine's screen watcher (pc.h), as a DOS
// program tells a resident helper: the screen it shows, and whether it waits
// for an answer there, or the message box shown over it.
#pragma once

#include <cstdint>

void note_screen(int16_t screen, const char* name, bool waits);
// `text`: the message's own words, one line, without its heading.
void note_message(const char* text);
