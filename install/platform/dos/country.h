// DOS's national language answers: the version number and the country with
// its extended country information (INT 21h AX=6501h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kt {

inline constexpr uint16_t ACTIVE_CODE_PAGE = 437;
// Info ID, size word, country, code page and 34 bytes of country data.
inline constexpr size_t COUNTRY_INFO_SIZE = 41;

// Country code from the host locale variables, taken in the C library's order
// (LC_ALL, then LC_MESSAGES, then LANG; null or empty ones skipped):
// fr 33, es 34, it 39, de 49, nl 31, anything else 1.
uint16_t country_from_locale(const char* lc_all, const char* lc_messages, const char* lang);

// Writes the first min(length, COUNTRY_INFO_SIZE) bytes of the extended
// country information of `country`; returns the number written.
size_t fill_country_info(uint16_t country, uint8_t* buffer, size_t length);

}  // namespace kt
