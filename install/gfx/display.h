// The display: 640x350 in 16 colours on two VGA pages, and its primitives.
#pragma once

#include <cstdint>

// Picture format: three 16-bit words (width, height, 0), then planes 0-3,
// each height rows of ((width + 15) / 16) * 2 bytes, bit 7 leftmost.
// Pictures are held as bytes in exactly that format.
using Image = uint8_t;

inline uint16_t image_width(const Image* image) { return static_cast<uint16_t>(image[0] | image[1] << 8); }
inline uint16_t image_height(const Image* image) { return static_cast<uint16_t>(image[2] | image[3] << 8); }
inline const uint8_t* image_planes(const Image* image) { return image + 6; }

inline constexpr uint16_t PAGE0_SEGMENT = 0xA000;
inline constexpr uint16_t PAGE1_SEGMENT = 0xA800;
inline constexpr uint16_t SWATCH_OFFSET = 28000;

extern uint16_t draw_page;   // segment every primitive draws on
extern uint16_t shown_page;  // segment the CRTC displays

extern uint8_t text_colour, text_bg;
extern uint8_t shade_top, shade_left, shade_right, shade_bottom;
// The colours the screens draw with: white text on dark grey, bevels from the
// lightest grey on top to the darkest at the bottom.
void set_toolkit_colours();

extern const Image background_tile[];  // 448 x 76
extern const Image banner_image[];     // 128 x 64

void graphics_open();
void graphics_close();
void flip_page();
void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);
void bevel_frame(int16_t x, int16_t y, int16_t width, int16_t height,
                 uint8_t top, uint8_t left, uint8_t right, uint8_t bottom);
void bevel_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill,
               uint8_t top, uint8_t left, uint8_t right, uint8_t bottom);
// The bevelled box in the toolkit's shades: raised (light top and left) or
// sunken (the shades swapped); state_box is sunken for WF_DOWN or WF_SUNKEN.
void raised_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill);
void sunken_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill);
void state_box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t fill,
               uint16_t flags);
void blit_image(const Image* image, int16_t x, int16_t y);
void tile_background();
