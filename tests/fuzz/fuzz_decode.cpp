// Feeds one raw Deflate stream to both decoder engines in the same input
// steps and stops where the ISA-L engine breaks the contract it keeps with
// the reference (extract/decode_engine.h): the windows handed over, the
// bytes of the last one and how the stream ended. The first byte of the
// input picks the size of the input steps (1 to 8192 bytes), the rest is the
// stream.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "extract/decode_engine.h"
#include "reference_inflate.h"
#include "stepped_input.h"

namespace {

const char* const END_NAMES[] = {"finished", "damaged", "starved"};

struct Run : SteppedInput {
    DecodeEnd end = DECODE_DAMAGED;
    std::vector<uint32_t> windows;  // the CRC of each window handed over
    std::string last;               // the last, partly filled window of a finished stream
};

uint8_t* take_window(void* context, uint8_t* bytes, uint32_t length) {
    run_of<Run>(context).windows.push_back(static_cast<uint32_t>(::crc32(0, bytes, length)));
    return bytes;
}

Run decode_with(const DecodeEngine& engine, const uint8_t* stream, size_t size, uint32_t step) {
    static uint8_t window[32768];
    Run run;
    run.next = stream;
    run.left = size;
    run.step = step;
    uint32_t last_fill = 0;
    DecodeRun decoder{};
    run.end = decode_stream(&decoder, &engine, window, sizeof window, SteppedInput::take, take_window,
                            static_cast<SteppedInput*>(&run), &last_fill);
    if (run.end == DECODE_FINISHED)
        run.last.assign(reinterpret_cast<const char*>(window), last_fill);
    return run;
}

[[noreturn]] void broken(const char* what, const Run& z, const Run& i) {
    std::fprintf(stderr, "the ISA-L engine breaks the contract: %s\n  zlib:  %s, %zu windows\n  isa-l: %s, %zu windows\n",
                 what, END_NAMES[z.end], z.windows.size(), END_NAMES[i.end], i.windows.size());
    std::abort();
}

// Whether `part` is `whole` or the start of it.
bool starts(const std::vector<uint32_t>& whole, const std::vector<uint32_t>& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint32_t step = 1u << (data[0] % 14);
    Run z = decode_with(zlib_engine, data + 1, size - 1, step);
    Run i = decode_with(isal_engine, data + 1, size - 1, step);
    switch (z.end) {
    case DECODE_FINISHED:
        if (i.end != DECODE_FINISHED || i.windows != z.windows || i.last != z.last)
            broken("a stream the reference decodes, decoded otherwise", z, i);
        break;
    case DECODE_STARVED: {  // at most the one window that held-back literals fill short
        bool alike = i.end == DECODE_STARVED ||
                     (i.end == DECODE_DAMAGED && reference_on(data + 1, size - 1) == Reference::doomed);
        if (!alike || !starts(z.windows, i.windows) || z.windows.size() > i.windows.size() + 1)
            broken("input cut short, not starved on alike", z, i);
        break;
    }
    case DECODE_DAMAGED: {  // alike as far as both go, within a window unless a code is refused
        bool code = reference_on(data + 1, size - 1) == Reference::refused_code;
        if (i.end == DECODE_FINISHED && !code)
            broken("a stream the reference refuses for no code of its own, finished", z, i);
        if (!starts(i.windows, z.windows) && !starts(z.windows, i.windows))
            broken("a refused stream, windows not the reference's", z, i);
        if (i.windows.size() + 1 < z.windows.size() || (!code && i.windows.size() > z.windows.size() + 1))
            broken("a refused stream, more than a window from the reference's", z, i);
        break;
    }
    }
    return 0;
}
