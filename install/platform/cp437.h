// Code page 437, the character set of the virtual PC's DOS, against the
// host's UTF-8: for console output and for file names on host folders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kt {

// Unicode code point of a code page 437 byte (bytes below 80h are ASCII).
char32_t cp437_code_point(uint8_t byte);

std::string cp437_to_utf8(std::string_view bytes);

// Characters that code page 437 lacks, and malformed UTF-8, become '?'.
std::string utf8_to_cp437(std::string_view text);

}  // namespace kt
