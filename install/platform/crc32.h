// CRC-32 (reflected polynomial 0xEDB88320) by the fastest engine the build
// has: the archive's checks (the installer's and cmptool's) and the CRCs of
// the files a run writes, for its exit report, all count with it.
#pragma once

#include <cstdint>

// Running value from 0, no inversions: the archive's CRC. The usual CRC-32
// (zip's, crc32(1)'s) of the same bytes is ~crc32_update(bytes, length, ~0)
// and goes on as ~crc32_update(more, count, ~crc).
uint32_t crc32_update(const uint8_t* bytes, uint32_t length, uint32_t crc);
