// How the reference (zlib's raw inflate) ends on a whole stream: what the
// differential targets hold the other engine to.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

enum class Reference {
    finished,      // it decodes the stream to its final block
    starved,       // it takes all of the input and wants more
    doomed,        // it wants more, but refuses the stream whatever comes next (as far as tried)
    refused_code,  // it refuses one of the stream's Huffman codes (as it does one that leaves codes unused)
    refused,       // it refuses the stream for anything else
};

inline Reference reference_ends(const uint8_t* stream, size_t size) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -15) != Z_OK)
        std::abort();
    static uint8_t out[32768];
    z.next_in = const_cast<uint8_t*>(stream);
    z.avail_in = static_cast<uInt>(size);
    int ret = Z_OK;
    while (ret == Z_OK) {
        z.next_out = out;
        z.avail_out = sizeof out;
        ret = inflate(&z, Z_NO_FLUSH);
    }
    Reference end = Reference::starved;
    if (ret == Z_STREAM_END) {
        end = Reference::finished;
    } else if (ret == Z_DATA_ERROR) {
        const char* why = z.msg != nullptr ? z.msg : "";
        bool code = std::strcmp(why, "invalid code lengths set") == 0 ||
                    std::strcmp(why, "invalid literal/lengths set") == 0 || std::strcmp(why, "invalid distances set") == 0;
        end = code ? Reference::refused_code : Reference::refused;
    } else if (ret != Z_BUF_ERROR) {
        std::abort();  // no memory: no verdict
    }
    inflateEnd(&z);
    return end;
}

// An engine may see the fault of a block header before the reference has
// read the header to its end: a stream that starves the reference is doomed
// when it refuses every one of a few different continuations.
inline Reference reference_on(const uint8_t* stream, size_t size) {
    Reference end = reference_ends(stream, size);
    if (end != Reference::starved)
        return end;
    static uint8_t longer[16384 + 1024];
    if (size > 16384)
        return end;
    std::memcpy(longer, stream, size);
    for (int fill : {0x00, 0xFF, -1}) {
        for (size_t k = 0; k < 1024; ++k)
            longer[size + k] = static_cast<uint8_t>(fill >= 0 ? fill : (k * 167 + 13) ^ (k >> 2));
        Reference next = reference_ends(longer, size + 1024);
        if (next != Reference::refused && next != Reference::refused_code)
            return end;
    }
    return Reference::doomed;
}
