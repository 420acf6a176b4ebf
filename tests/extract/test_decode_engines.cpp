// The decoder engines on raw Deflate streams made for the corners where a
// lenient decoder and the reference part ways. Each stream is decoded in
// input steps of several sizes, and every engine the build has must hand
// over what the reference does and end as it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_kit.h"
#include "extract/decode_engine.h"
#include "stepped_input.h"

namespace {

using kit::BitWriter;
using kit::Bytes;

struct Decoded {
    DecodeEnd end = DECODE_DAMAGED;
    Bytes windows;  // every full window handed over, in order
    Bytes last;     // the last, partly filled window of a finished stream
};

Bytes* handed_over;

void take_window(void*, uint8_t* bytes, uint32_t length) { handed_over->insert(handed_over->end(), bytes, bytes + length); }

Decoded decode(const DecodeEngine& engine, const Bytes& stream, uint32_t step) {
    static uint8_t window[32768];
    Decoded d;
    stepped_input::start(stream.data(), stream.size(), step);
    handed_over = &d.windows;
    uint32_t last_fill = 0;
    d.end = decode_stream(&engine, window, sizeof window, stepped_input::take, take_window, nullptr, &last_fill);
    if (d.end == DECODE_FINISHED)
        d.last.assign(window, window + last_fill);
    return d;
}

Bytes mixed(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 7) ^ (i >> 3) ^ (i % 97 == 0 ? i * 31 : 0));
    return b;
}

void fixed_header(BitWriter& w, bool final) {
    w.put(final ? 1 : 0, 1);
    w.put(1, 2);
}
void fixed_literal(BitWriter& w, uint8_t b) {
    if (b < 144)
        w.put_code(0x30u + b, 8);
    else
        w.put_code(0x190u + b - 144, 9);
}
void fixed_end(BitWriter& w) { w.put_code(0, 7); }

// `count` literals 'a', then a match whose distance code is 30, which the
// fixed code has but Deflate does not, then more literals.
void literals_then_bad_distance(BitWriter& w, size_t count) {
    for (size_t i = 0; i < count; ++i)
        fixed_literal(w, 'a');
    w.put_code(1, 7);   // length 3
    w.put_code(30, 5);  // distance code 30
    for (int i = 0; i < 300; ++i)
        fixed_literal(w, 'b');
    fixed_end(w);
}

Bytes bad_distance(size_t count) {
    BitWriter w;
    fixed_header(w, true);
    literals_then_bad_distance(w, count);
    w.align();
    return w.out;
}

// A block with codes of its own and nothing in it, whose header ends early in
// a byte, so the block's end and the next block's header (fixed codes) come
// in that same byte; the damage is in the fixed block.
Bytes empty_block_then_damage(size_t count) {
    for (int lead = 0; lead < 8; ++lead) {
        BitWriter w;
        for (int i = 0; i < lead; ++i) {  // empty fixed blocks shift the header
            fixed_header(w, false);
            fixed_end(w);
        }
        w.put(0, 1);
        w.put(2, 2);
        w.put(0, 5);   // 257 literal/length codes
        w.put(0, 5);   // 1 distance code
        w.put(14, 4);  // 18 code length codes
        static const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
        for (int symbol : order)
            w.put(symbol == 18 || symbol == 1 ? 1 : 0, 3);
        // Code lengths: 'a' and the block end 1 bit, all else none; the
        // code length code is 0 for length 1 and 1 for a run of zeros.
        auto zeros = [&w](int n) {
            w.put_code(1, 1);
            w.put(static_cast<uint32_t>(n - 11), 7);
        };
        zeros(97);
        w.put_code(0, 1);  // 'a'
        zeros(138);
        zeros(20);
        w.put_code(0, 1);  // the block end
        w.put_code(0, 1);  // distance code 0
        size_t header_end = w.bits();
        if (header_end % 8 < 1 || header_end % 8 > 4)
            continue;
        w.put_code(1, 1);  // the block end, at once
        fixed_header(w, true);
        literals_then_bad_distance(w, count);
        w.align();
        return w.out;
    }
    ADD_FAILURE() << "no lead puts the header's end early in a byte";
    return {};
}

struct StreamCase {
    const char* what;
    Bytes stream;
    DecodeEnd end;
    Bytes output;  // windows and last window together
};

std::vector<StreamCase> stream_cases() {
    Bytes data = mixed(70000);
    Bytes cut = cmp::deflate_raw(data, 9, 1);  // many small blocks
    cut.resize(cut.size() / 2);
    Bytes first_window(32768, 'a');
    return {
        {"many small blocks", cmp::deflate_raw(data, 9, 1), DECODE_FINISHED, data},
        {"many small blocks, cut short", cut, DECODE_STARVED, {}},
        {"a literal code that leaves codes unused", kit::deflate_with_unused_codes(data, 0), DECODE_DAMAGED, {}},
        {"a distance code Deflate does not have, after a window", bad_distance(40000), DECODE_DAMAGED, first_window},
        {"an empty block whose end shares a byte with the next header", empty_block_then_damage(40000),
         DECODE_DAMAGED, first_window},
    };
}

std::vector<const DecodeEngine*> engines() {
    std::vector<const DecodeEngine*> e = {&zlib_engine};
#ifdef KT_HAVE_ISAL
    e.push_back(&isal_engine);
#endif
    return e;
}

TEST(DecodeEngines, AgreeWithTheReferenceOnEveryStreamInEveryInputStep) {
    for (const StreamCase& c : stream_cases()) {
        for (const DecodeEngine* engine : engines()) {
            for (uint32_t step : {1u, 7u, 8192u}) {
                SCOPED_TRACE(std::string(c.what) + ", " + engine->name + ", steps of " + std::to_string(step));
                Decoded d = decode(*engine, c.stream, step);
                EXPECT_EQ(d.end, c.end);
                Bytes output = d.windows;
                output.insert(output.end(), d.last.begin(), d.last.end());
                if (c.end == DECODE_STARVED)
                    EXPECT_EQ(output.size() % 32768, 0u);  // only full windows of what came in
                else
                    EXPECT_TRUE(output == c.output) << output.size() << " bytes";
                if (engine != &zlib_engine) {
                    EXPECT_TRUE(d.windows == decode(zlib_engine, c.stream, step).windows);
                }
            }
        }
    }
}

}  // namespace
