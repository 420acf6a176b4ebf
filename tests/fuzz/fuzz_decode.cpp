// Feeds one raw Deflate stream to both decoder engines in the same input
// steps and stops on any difference: the windows handed over, the bytes of
// the last one, and how the stream ended. The first byte of the input picks
// the size of the input steps (1 to 8192 bytes), the rest is the stream.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "extract/decode_engine.h"
#include "stepped_input.h"

namespace {

const char* const END_NAMES[] = {"finished", "damaged", "starved"};

std::vector<uint32_t>* windows;  // the CRC of each window handed over
uint8_t window[32768];

void take_window(void*, uint8_t* bytes, uint32_t length) {
    windows->push_back(static_cast<uint32_t>(::crc32(0, bytes, length)));
}

struct Run {
    DecodeEnd end = DECODE_DAMAGED;
    std::vector<uint32_t> windows;
    std::string last;  // the last, partly filled window of a finished stream
};

Run decode_with(const DecodeEngine& engine, const uint8_t* stream, size_t size, uint32_t step) {
    Run run;
    stepped_input::start(stream, size, step);
    windows = &run.windows;
    uint32_t last_fill = 0;
    run.end = decode_stream(&engine, window, sizeof window, stepped_input::take, take_window, nullptr, &last_fill);
    if (run.end == DECODE_FINISHED)
        run.last.assign(reinterpret_cast<const char*>(window), last_fill);
    return run;
}

[[noreturn]] void differ(const char* what, const std::string& zlib_side, const std::string& isal_side) {
    std::fprintf(stderr, "the engines differ in %s:\n  zlib:  %s\n  isa-l: %s\n", what, zlib_side.c_str(),
                 isal_side.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint32_t step = 1u << (data[0] % 14);
    Run z = decode_with(zlib_engine, data + 1, size - 1, step);
    Run i = decode_with(isal_engine, data + 1, size - 1, step);
    if (z.end != i.end)
        differ("how the stream ended", END_NAMES[z.end], END_NAMES[i.end]);
    if (z.windows.size() != i.windows.size())
        differ("the number of full windows", std::to_string(z.windows.size()), std::to_string(i.windows.size()));
    for (size_t k = 0; k < z.windows.size(); ++k)
        if (z.windows[k] != i.windows[k])
            differ(("window " + std::to_string(k)).c_str(), std::to_string(z.windows[k]), std::to_string(i.windows[k]));
    if (z.last != i.last)
        differ("the last window", std::to_string(z.last.size()) + " bytes", std::to_string(i.last.size()) + " bytes");
    return 0;
}
