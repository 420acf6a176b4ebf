// Word-wrapped text in the help panel and the dialog.
#pragma once

#include <cstdint>

#include "gfx/font.h"

// Wraps text to a TextWindow's width and passes each line to its draw callback; layout_text
// returns 1 once the text has ended, 0 if the height ran out first.
struct TextWindow {
    int16_t x, y, width, height;
    const Font* font;
    void (*draw)(const char* text, int16_t x, int16_t y, uint16_t max_count,
                 uint8_t colour, uint8_t background);
};

extern TextWindow message_window;
extern TextWindow dialog_window;

void set_message_panel(int16_t x, int16_t y, int16_t width, int16_t height);
int16_t layout_text(const char* text, const TextWindow* window);
