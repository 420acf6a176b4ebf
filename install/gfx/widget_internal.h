// Shared between widget drawing and pointer dispatch.
#pragma once

#include "gfx/widgets.h"

void draw_list(Layer* layer, Widget* widget);

// A changed look is drawn only for widgets with WF_REDRAW, and on both pages
// (draw, flip, draw) for those with WF_BOTH_PAGES.
void redraw_changed(Layer* layer, Widget* widget, void (*draw)(Layer*, Widget*));
