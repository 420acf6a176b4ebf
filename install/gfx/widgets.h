// Widget chains hung in layers, drawn and driven by the pointer.
#pragma once

#include <cstdint>

// Flags and kind select what draw_widget paints for a widget, while chain order decides what lies
// on top. Widgets hang from a Layer through next, and layers heads the chain of layers that
// redraw_all walks.
enum : uint16_t {
    WF_BOX = 0x0004,
    WF_FRAME = 0x0008,
    WF_LABEL = 0x0010,
    WF_REDRAW = 0x0020,
    WF_BOTH_PAGES = 0x0040,
    WF_DOWN = 0x0080,
    WF_TRACK = 0x0100,
    WF_ON_RELEASE = 0x0200,
    WF_SUNKEN = 0x1000,
};

enum : uint8_t { WIDGET_PLAIN = 0,
                 WIDGET_LIST = 2 };

struct Widget {
    Widget* next;
    int16_t x, y, width, height;
    uint16_t flags;
    uint8_t kind;
    // Read as a string under WF_LABEL and as a ListInfo under WIDGET_LIST, so one widget must not
    // have both.
    const void* data;  // label text, or the ListInfo of a list
    void (*action)(int16_t arg);
    int16_t arg;
    uint8_t colour, colour_down;
};

struct Layer;
using LayerPaint = void (*)(Layer* layer);

struct Layer {
    Layer* next;
    LayerPaint paint;
    Widget* widgets;
    int16_t x, y, width, height;
};

using ListItem = const void*;

struct ListInfo {
    ListItem (*next_item)(ListItem item);
    void (*draw_item)(ListItem item, int16_t x, int16_t y, int16_t max_chars,
                      uint8_t colour, uint8_t background);
    // May be null, in which case rows use text_colour; index counts from the list's start, not
    // from top.
    uint8_t (*item_colour)(int16_t index);
    ListItem first_item;
    int16_t top;
    int16_t count;
    // Must not be zero, since draw_list divides by it.
    int16_t item_height;
    uint8_t thumb_colour;
    uint16_t box_colour;
    uint16_t item_bg;
};

extern Layer* layers;

void draw_widget(Layer* layer, Widget* widget);
void draw_layer(Layer* layer);
void redraw_all();
void refresh_screen();
void pointer_dispatch(uint16_t buttons, int16_t x, int16_t y);
