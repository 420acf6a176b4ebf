/*
 * Loads a console font into glyph bitmaps and a map from code point to glyph index. read_psf pulls
 * the whole file into memory, checks header and size, then passes the same buffer to take_glyphs
 * and psf1_table. The size check has to come first, since take_glyphs does no bounds checks of its
 * own.
 */
#include "psf.h"

#include <zlib.h>

namespace fontconv {
namespace {

bool read_all(const std::string& path, std::vector<uint8_t>& data) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[8192];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
    // gzread gives 0 at the end of the data and a negative value on error, which tells the loop's
    // two exits apart.
    bool ok = got == 0;
    gzclose(file);
    return ok;
}

void take_glyphs(const std::vector<uint8_t>& d, size_t at, size_t count, size_t bytes, PsfFont& font) {
    for (size_t i = 0; i < count; ++i)
        font.glyphs.emplace_back(d.begin() + static_cast<long>(at + i * bytes),
                                 d.begin() + static_cast<long>(at + (i + 1) * bytes));
}

// PSF1 table: per glyph, 16-bit code points up to FFFFh; FFFEh starts
// sequences of combined characters, which a single cell cannot show.
void psf1_table(const std::vector<uint8_t>& d, size_t at, size_t count, PsfFont& font) {
    for (size_t glyph = 0; glyph < count && at + 1 < d.size(); ++glyph) {
        bool in_sequence = false;
        for (; at + 1 < d.size(); at += 2) {
            uint16_t value = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
            if (value == 0xFFFF) break;
            if (value == 0xFFFE) in_sequence = true;
            // emplace keeps the first glyph that claims a code point; later duplicates change
            // nothing.
            if (!in_sequence) font.unicode.emplace(value, static_cast<int>(glyph));
        }
        at += 2;
    }
}

}  // namespace

bool read_psf(const std::string& path, PsfFont& font, std::string& error) {
    std::vector<uint8_t> d;
    if (!read_all(path, d)) {
        error = "cannot read the font file";
        return false;
    }
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        size_t count = (d[2] & 0x01) ? 512 : 256;
        font.width = 8;
        font.height = d[3];
        if (d.size() < 4 + count * font.height || !(d[2] & 0x06)) {
            error = "font has no Unicode table or is cut short";
            return false;
        }
        take_glyphs(d, 4, count, static_cast<size_t>(font.height), font);
        // With 256 glyphs of 16 rows the bitmaps take 4096 bytes, so the table starts at offset
        // 4100.
        psf1_table(d, 4 + count * font.height, count, font);
        return true;
    }
    error = "not a console font (PSF)";
    return false;
}

}  // namespace fontconv
