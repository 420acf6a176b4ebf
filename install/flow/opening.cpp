// The banner slides in while the main frame grows to its place.
#include "flow/screens.h"
#include "gfx/display.h"

void play_opening() {
    for (int16_t j = 1; j <= 39; ++j) {
        blit_image(banner_image, static_cast<int16_t>(320 - image_width(banner_image) / 2),
                   static_cast<int16_t>(2 * j - 74));
        raised_box(static_cast<int16_t>(320 - 8 * j), static_cast<int16_t>(209 - (137 * j) / 39),
                   static_cast<int16_t>(16 * j), static_cast<int16_t>((274 * j) / 39), 9);
        flip_page();
    }
}
