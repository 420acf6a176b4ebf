#include "platform/crc32.h"

#ifdef KT_CRC_ISAL
#include <isa-l/crc.h>
#else
#include <zlib.h>
#endif

// The libraries invert the running value on the way in and out; undoing both
// gives the archive's CRC. Their folding routines are many times faster than
// a table, ISA-L's again several times faster than zlib's.
uint32_t crc32_update(const uint8_t* bytes, uint32_t length, uint32_t crc) {
    if (length == 0)
        return crc;  // zlib answers a null buffer with its initial value
#ifdef KT_CRC_ISAL
    return crc32_gzip_refl(crc ^ 0xFFFFFFFFu, bytes, length) ^ 0xFFFFFFFFu;
#else
    return static_cast<uint32_t>(::crc32(crc ^ 0xFFFFFFFFu, bytes, length)) ^ 0xFFFFFFFFu;
#endif
}
