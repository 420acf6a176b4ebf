// Bitmap resources to device bitmaps, and palettes from colour tables.
#pragma once
#include <windows.h>

// A palette of 2 to the power of biBitCount entries (1 to 8 bits) taken from
// the colour table right behind the 40-byte header; biClrUsed is not
// consulted. Deeper bitmaps have no table: null and *count 0.
HPALETTE PaletteFromColorTable(const BITMAPINFOHEADER* header, int* count);

// The device bitmap of bitmap resource `id`, made against its own palette,
// which goes to *palette (the caller owns both). A missing resource gives
// null and leaves *palette alone.
HBITMAP LoadResourceBitmap(HINSTANCE module, int id, HPALETTE* palette);
