// Reading a console font (PSF version 1, optionally gzip-compressed) with
// its Unicode table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontconv {

struct PsfFont {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> glyphs;  // one byte per pixel row
    std::map<uint32_t, int> unicode;           // code point -> glyph index
};

// Returns false and sets `error` when the file is missing, not a font, or has
// no Unicode table.
bool read_psf(const std::string& path, PsfFont& font, std::string& error);

}  // namespace fontconv
