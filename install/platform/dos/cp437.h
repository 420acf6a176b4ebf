// Code page 437, the character set of the virtual PC's DOS, against the
// host's UTF-8: for console output, file names on host folders and the
// font's glyph order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

// Unicode code point of a code page 437 byte (bytes below 80h are ASCII).
char32_t cp437_code_point(uint8_t byte);

std::string cp437_to_utf8(std::string_view bytes);

// The character whose picture DOS's font draws for a code: the code point
// for text and the upper half, pictures for the control codes (01h a face,
// 7Fh a house); 00h maps to U+0000.
char32_t cp437_glyph_code_point(uint8_t byte);

// Characters that code page 437 lacks, and malformed UTF-8, become '?'.
std::string utf8_to_cp437(std::string_view text);

}  // namespace kt
