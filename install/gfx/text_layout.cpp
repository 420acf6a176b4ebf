// Long texts laid out in a rectangle: "/n" line breaks, wrapping at spaces,
// after punctuation, or with a hyphen inside an over-long word.
#include "gfx/text_layout.h"

#include "gfx/display.h"

TextWindow message_window = {0, 0, 0, 0, &font8x8, draw_text};
TextWindow dialog_window = {144, 101, 352, 132, &font8x8, draw_text};

namespace {

// A text area is at most 640 pixels wide: 80 characters and the NUL.
constexpr int LINE_SIZE = 81;

struct Line {
    char text[LINE_SIZE];
    const char* rest;  // where the following line starts
    bool finished;     // the text ended with this line
};

bool is_punctuation(uint8_t ch) {
    return (ch >= 0x21 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60) ||
           (ch >= 0x7B && ch <= 0x7E);
}

// A place where the line may be cut: the count of characters kept and where
// the next line then starts.
struct Mark {
    int count = 0;
    const char* after = nullptr;
};

Line next_line(const char* text, int max_chars) {
    Line line{};
    int count = 0;
    Mark space, punctuation;
    const char* p = text;
    for (;;) {
        char ch = *p;
        if (ch == '\0') {
            line.rest = p;
            line.finished = true;
            break;
        }
        if (ch == '/' && p[1] == 'n') {
            line.rest = p + 2;
            break;
        }
        line.text[count++] = ch;
        ++p;
        if (ch == ' ')
            space = {count, p};
        else if (is_punctuation(static_cast<uint8_t>(ch)))
            punctuation = {count, p};
        if (count < max_chars) continue;
        if (space.after) {
            count = space.count;
            line.rest = space.after;
        } else if (punctuation.after) {
            count = punctuation.count;
            line.rest = punctuation.after;
        } else {
            line.text[count - 1] = '-';
            line.rest = p - 1;
        }
        break;
    }
    line.text[count] = '\0';
    return line;
}

void emit_line(char* line, const TextWindow* window, int16_t row) {
    int end = 0;
    while (line[end] != '\0') ++end;
    while (end > 1 && line[end - 1] == ' ') --end;
    line[end] = '\0';
    window->draw(line, window->x, static_cast<int16_t>(window->y + row), 0xFFFF, text_colour, text_bg);
}

}  // namespace

void set_message_panel(int16_t x, int16_t y, int16_t width, int16_t height) {
    message_window = {x, y, width, height, &font8x8, draw_text};
}

int16_t layout_text(const char* text, const TextWindow* window) {
    int16_t line_height = window->font->line_height;
    int max_chars = window->width / window->font->char_width;
    if (max_chars > LINE_SIZE - 1) max_chars = LINE_SIZE - 1;
    int16_t limit = static_cast<int16_t>(window->height / line_height * line_height);
    int16_t row = 0;
    for (;;) {
        Line line = next_line(text, max_chars);
        emit_line(line.text, window, row);
        row = static_cast<int16_t>(row + line_height);
        if (line.finished) return 1;
        text = line.rest;
        if (row >= limit) return 0;
    }
}
