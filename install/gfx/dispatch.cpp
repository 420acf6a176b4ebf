// Turns the sampled pointer of each event turn into pressed looks, pointer
// confinement and widget actions.
#include "gfx/input.h"
#include "gfx/widget_internal.h"
#include "gfx/widgets.h"

namespace {

// The press in progress: where it began and what it has done.
Layer* captured_layer = nullptr;
// For a widget without WF_ON_RELEASE this stays set after the button is let go, until the next
// press replaces or clears it.
Widget* captured_widget = nullptr;
// Buttons of the previous turn; a change from zero to nonzero marks a new press.
uint16_t prev_buttons = 0;
// Keeps a held button from repeating an action on later turns. List scrolling ignores it and so
// does repeat.
bool press_acted = false;
int16_t rel_x = 0, rel_y = 0;

bool inside(int16_t px, int16_t py, int16_t width, int16_t height) {
    return px >= 0 && px < width && py >= 0 && py < height;
}

bool widget_holds(const Layer* layer, const Widget* widget, int16_t x, int16_t y) {
    return inside(static_cast<int16_t>(x - layer->x - widget->x), static_cast<int16_t>(y - layer->y - widget->y),
                  widget->width, widget->height);
}

void take_relative(int16_t x, int16_t y) {
    rel_x = static_cast<int16_t>(x - captured_layer->x - captured_widget->x);
    rel_y = static_cast<int16_t>(y - captured_layer->y - captured_widget->y);
}

void free_pointer() { set_pointer_limits(0, 0, 640, 350); }

void confine_to(const Layer* layer, const Widget* widget) {
    set_pointer_limits(static_cast<int16_t>(layer->x + widget->x), static_cast<int16_t>(layer->y + widget->y),
                       widget->width, widget->height);
}

// The first match in list order wins, and a layer with no widget at the point lets the search go
// on to the next. A failed search leaves the old capture alone, because press_outside still needs
// it.
bool find_widget(int16_t x, int16_t y) {
    for (Layer* layer = layers; layer; layer = layer->next) {
        if (!inside(static_cast<int16_t>(x - layer->x), static_cast<int16_t>(y - layer->y), layer->width,
                    layer->height))
            continue;
        for (Widget* widget = layer->widgets; widget; widget = widget->next)
            if (widget_holds(layer, widget, x, y)) {
                captured_layer = layer;
                captured_widget = widget;
                return true;
            }
    }
    return false;
}

void set_down(Widget* widget, bool down) {
    widget->flags = static_cast<uint16_t>(down ? widget->flags | WF_DOWN : widget->flags & ~WF_DOWN);
}

void redraw_list(Layer* layer, Widget* widget) { redraw_changed(layer, widget, draw_list); }

void scroll_list(ListInfo& list, int16_t rows) {
    int16_t height = captured_widget->height;
    if (rel_y < 13) {
        list.top = static_cast<int16_t>(list.top - 1);
    } else if (rel_y < height - 13) {
        // The thumb's middle follows the pointer, in the 16-bit arithmetic
        // of the rest of the toolkit.
        int16_t track = static_cast<int16_t>(height - 20);
        // Example: height 126, 12 rows and 48 entries give track 106, thumb 26 and span 80. At
        // rel_y 63, along is 40, scaled is 40 * 36 + 40 = 1480 and top becomes 18, half of the
        // largest top, 36. Adding span / 2 rounds to the nearest entry.
        int16_t thumb = static_cast<int16_t>(track * rows / list.count);
        int16_t span = static_cast<int16_t>(track - thumb);
        int16_t along = static_cast<int16_t>(rel_y - 10 - thumb / 2);
        int16_t scaled = static_cast<int16_t>(along * (list.count - rows) + span / 2);
        list.top = static_cast<int16_t>(scaled / span);
        // Narrows the limits act has just set to the strip between the two arrow zones, so a drag
        // cannot slip onto an arrow.
        set_pointer_limits(static_cast<int16_t>(captured_layer->x + captured_widget->x + captured_widget->width - 16),
                           static_cast<int16_t>(captured_layer->y + captured_widget->y + 13), 16,
                           static_cast<int16_t>(height - 26));
    } else {
        list.top = static_cast<int16_t>(list.top + 1);
    }
}

void list_press(Widget* widget) {
    ListInfo& list = *static_cast<ListInfo*>(const_cast<void*>(widget->data));
    int16_t area = static_cast<int16_t>(widget->height - 3);
    int16_t rows = static_cast<int16_t>(area / list.item_height);
    if (list.count > rows && rel_x >= widget->width - 16) {
        int16_t old_top = list.top;
        scroll_list(list, rows);
        // scroll_list may step one past either end; the last valid top still fills all rows, such
        // as 48 - 12 = 36.
        if (list.top < 0)
            list.top = 0;
        else if (list.count - list.top < rows)
            list.top = static_cast<int16_t>(list.count - rows);
        if (list.top != old_top) redraw_list(captured_layer, widget);
        return;
    }
    int16_t r = static_cast<int16_t>(rel_y - 2);
    if (r >= 0 && r < area && widget->action && !press_acted) {
        int16_t line = static_cast<int16_t>(r / list.item_height);
        int16_t shown = list.count < rows ? list.count : rows;
        if (line < shown) widget->action(static_cast<int16_t>(list.top + line));
    }
    redraw_list(captured_layer, widget);
}

// A press that found no widget only ends the capture of an earlier one.
void press_outside(uint16_t buttons) {
    press_acted = false;
    // pointer_dispatch returns right after this call, so the buttons are recorded here. Otherwise
    // the next turn would look like a new press, and dragging onto a widget would press it.
    prev_buttons = buttons;
    if (captured_widget && (captured_widget->flags & WF_TRACK)) {
        set_down(captured_widget, false);
        redraw_changed(captured_layer, captured_widget, draw_widget);
    }
    captured_widget = nullptr;
}

// Turns a WF_ON_RELEASE widget's timing round: while the button is held it reports 0, so act does
// not run, and on release it reports the buttons held before, so act runs once.
uint16_t effective_buttons(uint16_t buttons, int16_t x, int16_t y) {
    if (!captured_widget || !(captured_widget->flags & WF_ON_RELEASE)) return buttons;
    if (buttons != 0) {
        free_pointer();
        return 0;
    }
    // pointer_dispatch refreshes the relative position only while a button is down, so the release
    // point is taken here for the test in act.
    take_relative(x, y);
    set_down(captured_widget, false);
    return prev_buttons;
}

void act(uint16_t buttons) {
    Widget* widget = captured_widget;
    if (inside(rel_x, rel_y, widget->width, widget->height)) {
        if (buttons != 0) confine_to(captured_layer, widget);
        if (widget->kind == WIDGET_LIST)
            list_press(widget);
        else if (widget->action && !press_acted)
            widget->action(widget->arg);
    }
    // prev_buttons still holds the previous turn's value, so this is true only on the first turn
    // of a press. Release widgets get here with it nonzero.
    if (prev_buttons == 0) press_acted = true;
    if (widget->flags & WF_ON_RELEASE) captured_widget = nullptr;
}

void end_press() {
    free_pointer();
    Widget* widget = captured_widget;
    // This is also reached on turns when a release widget is still held, and its capture and
    // pressed look must survive them.
    if (!widget || (widget->flags & WF_ON_RELEASE)) return;
    press_acted = false;
    if ((widget->flags & WF_TRACK) && (widget->flags & WF_DOWN)) {
        set_down(widget, false);
        redraw_changed(captured_layer, widget, draw_widget);
    }
}

}  // namespace

void pointer_dispatch(uint16_t buttons, int16_t x, int16_t y) {
    if (buttons != 0 && prev_buttons == 0) {
        if (!find_widget(x, y)) {
            press_outside(buttons);
            return;
        }
        press_acted = false;
    }
    if (buttons != 0 && captured_widget) {
        take_relative(x, y);
        bool in = inside(rel_x, rel_y, captured_widget->width, captured_widget->height);
        // Redraws only when the pointer crosses the widget's edge, not on every turn of a held
        // button.
        if ((captured_widget->flags & WF_TRACK) && in != ((captured_widget->flags & WF_DOWN) != 0)) {
            set_down(captured_widget, in);
            redraw_changed(captured_layer, captured_widget, draw_widget);
        }
    }
    uint16_t effective = effective_buttons(buttons, x, y);
    if (captured_widget && effective != 0)
        act(buttons);
    else if (prev_buttons != 0)
        end_press();
    // Must stay last: effective_buttons, act and the release test above all compare against the
    // previous turn.
    prev_buttons = buttons;
}
