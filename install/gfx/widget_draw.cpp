// Drawing of widgets, lists and layers.
#include <cstring>

#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/widget_internal.h"
#include "gfx/widgets.h"

// Paints the chain of layers in list order, so a later layer or widget covers an earlier one. Each
// layer's optional paint callback runs before its widgets, and a widget's position is the layer's
// origin plus its own. Drawing only reads the widgets and lists, so callers change flags, top or
// colours first and then redraw.
Layer* layers = nullptr;

namespace {

// A centred one-line label; a label too long for the widget shows its end.
void draw_label(Layer* layer, Widget* widget) {
    const char* text = static_cast<const char*>(widget->data);
    // One 8-pixel character of the width is kept back as a margin, and each spare character moves
    // the text 4 pixels, half a cell. For width 80 and "OK", fit is 9 and pad 7, so the text
    // starts at 32 and leaves 32 pixels on its right.
    int16_t fit = static_cast<int16_t>(widget->width / 8 - 1);
    if (fit < 0) fit = 0;  // a sliver of a widget shows nothing, and skips no further than the end
    int16_t pad = static_cast<int16_t>(fit - static_cast<int16_t>(std::strlen(text)));
    if (pad < 0) {
        text += -pad;
        pad = 0;
    }
    draw_text(text, static_cast<int16_t>(layer->x + widget->x + 4 + 4 * pad),
              static_cast<int16_t>(layer->y + widget->y + (widget->height + 1) / 2 - 4), static_cast<uint16_t>(fit),
              text_colour, 255);
}

// Needs list.count greater than rows, which draw_list checks: count - rows is a divisor below.
void draw_scroll_bar(const ListInfo& list, int16_t x, int16_t y, int16_t width, int16_t height, int16_t rows) {
    uint8_t box = static_cast<uint8_t>(list.box_colour);
    int16_t bar_x = static_cast<int16_t>(x + width - 16);
    state_box(bar_x, y, 16, 13, box, 0);
    state_box(bar_x, static_cast<int16_t>(y + 13), 16, static_cast<int16_t>(height - 26), box, 0);
    state_box(bar_x, static_cast<int16_t>(y + height - 13), 16, 13, box, 0);
    // The 32 pixels are the two 13-pixel end boxes plus a 3-pixel gap inside each. With height
    // 132, 10 rows and 40 items, track is 100 and thumb 25; top 30 puts the thumb at y + 91,
    // ending exactly at the track's end, y + 116. A top beyond count - rows would push it past
    // there.
    int16_t track = static_cast<int16_t>(height - 32);
    int16_t thumb = static_cast<int16_t>(track * rows / list.count);
    int16_t thumb_y = static_cast<int16_t>(y + 16 + (track - thumb) * list.top / (list.count - rows));
    fill_rect(static_cast<int16_t>(x + width - 12), thumb_y, 8, thumb, list.thumb_colour);
}

}  // namespace

void draw_list(Layer* layer, Widget* widget) {
    const ListInfo& list = *static_cast<const ListInfo*>(widget->data);
    int16_t x = static_cast<int16_t>(layer->x + widget->x);
    int16_t y = static_cast<int16_t>(layer->y + widget->y);
    int16_t width = widget->width;
    int16_t height = widget->height;
    state_box(x, y, width, height, static_cast<uint8_t>(list.box_colour), WF_SUNKEN);
    int16_t rows = static_cast<int16_t>((height - 6) / list.item_height);
    if (list.count > rows) {
        draw_scroll_bar(list, x, y, width, height, rows);
        width = static_cast<int16_t>(width - 16);
    }
    int16_t shown = list.count < rows ? list.count : rows;
    ListItem item = list.first_item;
    // Items can only be reached by stepping forward from the first, so scrolling down costs top
    // calls of next_item.
    for (int16_t i = 0; i < list.top; ++i) item = list.next_item(item);
    for (int16_t i = 0; i < shown; ++i) {
        uint8_t colour = list.item_colour ? list.item_colour(static_cast<int16_t>(list.top + i)) : text_colour;
        list.draw_item(item, static_cast<int16_t>(x + 8),
                       static_cast<int16_t>(y + 3 + list.item_height * i + (list.item_height - 8) / 2),
                       static_cast<int16_t>((width - 16) / 8), colour, static_cast<uint8_t>(list.item_bg));
        // Also runs after the last row shown, so next_item must accept the list's final item.
        item = list.next_item(item);
    }
}

void draw_widget(Layer* layer, Widget* widget) {
    int16_t x = static_cast<int16_t>(layer->x + widget->x);
    int16_t y = static_cast<int16_t>(layer->y + widget->y);
    // The box goes first because its fill would erase the label, which is drawn with a transparent
    // background.
    if (widget->flags & WF_BOX)
        state_box(x, y, widget->width, widget->height,
                  (widget->flags & WF_DOWN) ? widget->colour_down : widget->colour, widget->flags);
    if (widget->flags & WF_LABEL) draw_label(layer, widget);
    if (widget->kind == WIDGET_LIST) draw_list(layer, widget);
    if (widget->flags & WF_FRAME) {
        if (widget->flags & (WF_DOWN | WF_SUNKEN))
            bevel_frame(x, y, widget->width, widget->height, shade_bottom, shade_right, shade_left, shade_top);
        else
            bevel_frame(x, y, widget->width, widget->height, shade_top, shade_left, shade_right, shade_bottom);
    }
}

void draw_layer(Layer* layer) {
    for (Widget* widget = layer->widgets; widget; widget = widget->next) draw_widget(layer, widget);
}

void redraw_all() {
    for (Layer* layer = layers; layer; layer = layer->next) {
        if (layer->paint) layer->paint(layer);
        draw_layer(layer);
    }
}

void refresh_screen() {
    // The same picture is drawn on either side of the flip, so both pages end up alike.
    redraw_all();
    flip_page();
    redraw_all();
}

// Without WF_REDRAW, WF_BOTH_PAGES has no effect. Passing draw_list as draw repaints a list
// without its widget's box, label or frame.
void redraw_changed(Layer* layer, Widget* widget, void (*draw)(Layer*, Widget*)) {
    if (!(widget->flags & WF_REDRAW)) return;
    draw(layer, widget);
    if (!(widget->flags & WF_BOTH_PAGES)) return;
    flip_page();
    draw(layer, widget);
}
