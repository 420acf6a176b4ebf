// The decoder engines against the reference, on raw Deflate streams made for
// the corners where decoders part ways, each decoded in input steps of
// several sizes; and an archive cut short, installed through each engine.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive_cases.h"
#include "archive_kit.h"
#include "extract/decode_engine.h"
#include "spine/fatal_error.h"
#include "spine/state.h"
#include "standins.h"
#include "stepped_input.h"

namespace {

using kit::BitWriter;
using kit::Bytes;

constexpr uint32_t WINDOW = 32768;

struct Decoded : SteppedInput {
    DecodeEnd end = DECODE_DAMAGED;
    Bytes windows;  // every full window handed over, in order
    Bytes last;     // the last, partly filled window of a finished stream
};

uint8_t* take_window(void* context, uint8_t* bytes, uint32_t length) {
    Bytes& windows = run_of<Decoded>(context).windows;
    windows.insert(windows.end(), bytes, bytes + length);
    return bytes;
}

Decoded decode(const DecodeEngine& engine, const Bytes& stream, uint32_t step) {
    static uint8_t window[WINDOW];
    Decoded d;
    d.next = stream.data();
    d.left = stream.size();
    d.step = step;
    uint32_t last_fill = 0;
    DecodeRun run{};
    d.end = decode_stream(&run, &engine, window, sizeof window, SteppedInput::take, take_window,
                          static_cast<SteppedInput*>(&d), &last_fill);
    if (d.end == DECODE_FINISHED)
        d.last.assign(window, window + last_fill);
    return d;
}

std::vector<const DecodeEngine*> engines() {
    std::vector<const DecodeEngine*> e = {&zlib_engine};
#ifdef KT_HAVE_ISAL
    e.push_back(&isal_engine);
#endif
    return e;
}

const uint32_t STEPS[] = {1, 7, 8192};

Bytes mixed(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 7) ^ (i >> 3) ^ (i % 97 == 0 ? i * 31 : 0));
    return b;
}

// Bytes from four letters, in no order a packer finds: short codes, many
// literals to a lookup.
Bytes few_letters(size_t n) {
    Bytes b(n);
    uint32_t x = 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<uint8_t>('a' + (x >> 16) % 4);
    }
    return b;
}

bool starts_with(const Bytes& whole, const Bytes& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Deflate's own blocks, written bit by bit.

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

// Deflate's canonical code for a list of code lengths.
std::vector<uint32_t> canonical(const std::vector<int>& lengths) {
    uint32_t count[16] = {};
    for (int l : lengths)
        if (l != 0)
            ++count[l];
    uint32_t next[16] = {};
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + static_cast<int>(count[bits - 1])) << 1;
        next[bits] = static_cast<uint32_t>(code);
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0)
            codes[s] = next[lengths[s]]++;
    return codes;
}

// A block with codes of its own: literals 9 bits, the block end and length 3
// (symbol 257) 2 bits each, distances 1 and 2 one bit each; the code length
// code gives lengths 0, 1, 2 and 9 two bits each. All complete, until a case
// changes them.
struct DynamicBlock {
    std::vector<int> lit = std::vector<int>(258, 9);
    std::vector<int> dist = {1, 1};
    std::vector<int> code_lengths = std::vector<int>(19, 0);
    DynamicBlock() {
        lit[256] = lit[257] = 2;
        for (int length : {0, 1, 2, 9})
            code_lengths[length] = 2;
    }

    void header(BitWriter& w) const {
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        w.put(1, 1);
        w.put(2, 2);
        w.put(static_cast<uint32_t>(lit.size() - 257), 5);
        w.put(static_cast<uint32_t>(dist.size() - 1), 5);
        w.put(15, 4);  // all 19 code length codes
        for (int symbol : order)
            w.put(static_cast<uint32_t>(code_lengths[symbol]), 3);
        std::vector<uint32_t> codes = canonical(code_lengths);
        for (const std::vector<int>* lengths : {&lit, &dist})
            for (int l : *lengths)
                w.put_code(codes[l], code_lengths[l]);
    }
    void literal(BitWriter& w, uint8_t b) const { w.put_code(canonical(lit)[b], lit[b]); }
    // A match of length 3 at distance 1: the last byte three times more.
    void match(BitWriter& w) const {
        w.put_code(canonical(lit)[257], lit[257]);
        w.put_code(canonical(dist)[0], dist[0]);
    }
    void end(BitWriter& w) const { w.put_code(canonical(lit)[256], lit[256]); }
};

struct Coded {
    Bytes stream;
    Bytes data;  // what the stream codes, where it codes anything
};

// One final block of this kind holding `text` in literals, with a match
// after it where `with_match`.
Coded dynamic_block(const DynamicBlock& block, const Bytes& text, bool with_match) {
    BitWriter w;
    block.header(w);
    Coded c{{}, text};
    for (uint8_t b : text)
        block.literal(w, b);
    if (with_match) {
        block.match(w);
        c.data.insert(c.data.end(), 3, text.back());
    }
    block.end(w);
    w.align();
    c.stream = w.out;
    return c;
}

Coded dynamic_block_with(const std::function<void(DynamicBlock&)>& change, bool with_match = true) {
    DynamicBlock block;
    change(block);
    return dynamic_block(block, mixed(300), with_match);
}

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

// `data` in blocks that are not the last, then a stored block whose length
// check is wrong.
Bytes then_bad_stored_block(const Bytes& data) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FULL_FLUSH);  // ends on a byte, with an empty stored block
    out.resize(z.total_out);
    deflateEnd(&z);
    for (uint8_t b : {0x01, 0x05, 0x00, 0x05, 0x00, 0x41, 0x42})  // final, stored, LEN 5, NLEN 5
        out.push_back(b);
    return out;
}

// One final block of fixed codes with nothing in it.
Bytes empty_stream() {
    BitWriter w;
    fixed_header(w, true);
    fixed_end(w);
    w.align();
    return w.out;
}

Bytes block_type_3() {
    BitWriter w;
    w.put(7, 3);
    w.align();
    return w.out;
}

Bytes stored_block_with_wrong_length_check() {
    BitWriter w;
    w.put(1, 3);
    w.align();
    w.put(5, 16);
    w.put(5, 16);  // not the complement
    w.put(0x4241, 16);
    return w.out;
}

// Code lengths whose first says "the previous length again".
Bytes repeat_with_none_before() {
    BitWriter w;
    w.put(5, 3);
    w.put(0, 10);  // 257 literal/length codes, 1 distance code
    w.put(15, 4);  // all 19 code length codes
    w.put(1, 3);   // 16, the repeat: 1 bit
    w.put(0, 3);
    w.put(1, 3);  // 18, a run of zeros: 1 bit
    for (int k = 0; k < 16; ++k)
        w.put(0, 3);
    w.put_code(0, 1);  // the repeat
    w.put(0, 2);
    w.align();
    return w.out;
}

Bytes distance_before_the_start() {
    BitWriter w;
    fixed_header(w, true);
    fixed_literal(w, 'a');
    w.put_code(1, 7);  // length 3
    w.put_code(1, 5);  // distance 2
    fixed_end(w);
    w.align();
    return w.out;
}

// A literal code that leaves codes unused, and 40000 literals, then one of
// the unused codes.
Bytes unused_code_after_a_window() {
    BitWriter w;
    DynamicBlock b;
    b.lit[257] = 0;
    b.header(w);
    for (uint8_t c : mixed(40000))
        b.literal(w, c);
    w.put_code(0x1FF, 9);
    b.end(w);
    w.align();
    return w.out;
}

// Streams the reference decodes, in the shapes packers make: every engine
// must hand over just what they code.
TEST(DecodeEngines, DecodeWhatTheReferenceDecodesAlike) {
    Bytes data = mixed(70000);
    DynamicBlock one_distance;  // one distance code alone, as Deflate allows
    one_distance.dist = {1};
    Coded single = dynamic_block(one_distance, mixed(300), true);
    struct Case {
        const char* what;
        Bytes stream;
        Bytes data;
    } cases[] = {
        {"many small blocks", cmp::deflate_raw(data, 9, 1), data},
        {"literals only, in blocks with codes of their own", cmp::deflate_raw(data, 9, 9, Z_HUFFMAN_ONLY), data},
        {"fixed codes", cmp::deflate_raw(data, 9, 9, Z_FIXED), data},
        {"stored blocks", cmp::deflate_raw(data, 0), data},
        {"a final block ending on a window edge", cmp::deflate_raw(mixed(2 * WINDOW), 6), mixed(2 * WINDOW)},
        {"one distance code", single.stream, single.data},
        {"nothing in it", empty_stream(), {}},
    };
    for (const Case& c : cases) {
        Bytes windows(c.data.begin(), c.data.begin() + static_cast<long>(c.data.size() / WINDOW * WINDOW));
        Bytes last(c.data.begin() + static_cast<long>(windows.size()), c.data.end());
        for (const DecodeEngine* engine : engines()) {
            for (uint32_t step : STEPS) {
                SCOPED_TRACE(std::string(c.what) + ", " + engine->name + ", steps of " + std::to_string(step));
                Decoded d = decode(*engine, c.stream, step);
                EXPECT_EQ(d.end, DECODE_FINISHED);
                EXPECT_TRUE(d.windows == windows) << d.windows.size() << " bytes in full windows";
                EXPECT_TRUE(d.last == last) << d.last.size() << " bytes in the last";
            }
        }
    }
}

// Where the reference fills each window, in steps of one byte: how many
// bytes of the stream it had then.
std::vector<size_t> window_fills(const Bytes& stream) {
    struct Fills : SteppedInput {
        size_t size;
        std::vector<size_t> at;
    } fills;
    fills.next = stream.data();
    fills.left = fills.size = stream.size();
    fills.step = 1;
    static uint8_t window[WINDOW];
    uint32_t last_fill = 0;
    DecodeRun run{};
    decode_stream(
        &run, &zlib_engine, window, sizeof window, SteppedInput::take,
        [](void* context, uint8_t* bytes, uint32_t) {
            Fills& f = run_of<Fills>(context);
            f.at.push_back(f.size - f.left);
            return bytes;
        },
        static_cast<SteppedInput*>(&fills), &last_fill);
    return fills.at;
}

// Input that ends before the stream does, here and there and right where
// the reference fills a window: every engine uses all of it and starves,
// having handed over only right bytes, and at most the one window that its
// last literals would fill fewer than the reference.
TEST(DecodeEngines, StarveAlikeOnInputCutShort) {
    Bytes data = few_letters(100000);
    Bytes stream = cmp::deflate_raw(data, 9, 9, Z_HUFFMAN_ONLY);  // short codes: ISA-L decodes three at once
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < stream.size(); cut += 997)
        cuts.push_back(cut);
    for (size_t fill : window_fills(stream))
        for (size_t cut = fill - 1; cut <= fill + 2; ++cut)
            cuts.push_back(cut);
    for (size_t cut : cuts) {
        Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
        for (uint32_t step : {7u, 8192u}) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + ", steps of " + std::to_string(step));
            Decoded reference = decode(zlib_engine, part, step);
            EXPECT_EQ(reference.end, DECODE_STARVED);
            EXPECT_TRUE(starts_with(data, reference.windows));
            for (const DecodeEngine* engine : engines()) {
                Decoded d = decode(*engine, part, step);
                EXPECT_EQ(d.end, DECODE_STARVED) << engine->name;
                EXPECT_TRUE(starts_with(reference.windows, d.windows)) << engine->name;
                EXPECT_LE(reference.windows.size() - d.windows.size(), WINDOW) << engine->name;
            }
        }
    }
}

// Streams the reference refuses. Every engine refuses them too, with the
// reference's windows as far as both go and at most one more or fewer; only
// a Huffman code that leaves codes unused may be taken further, and then
// only for what the stream codes.
TEST(DecodeEngines, RefuseWhatTheReferenceRefuses) {
    struct Case {
        const char* what;
        Coded coded;
        bool unused_codes;
    } cases[] = {
        {"block type 3", {block_type_3(), {}}, false},
        {"a stored block whose length check is wrong", {stored_block_with_wrong_length_check(), {}}, false},
        {"such a stored block after two full windows", {then_bad_stored_block(mixed(2 * WINDOW)), {}}, false},
        {"287 literal/length codes", dynamic_block_with([](DynamicBlock& b) { b.lit.resize(287, 0); }), false},
        {"31 distance codes", dynamic_block_with([](DynamicBlock& b) { b.dist.resize(31, 0); }), false},
        {"too many codes of one length", dynamic_block_with([](DynamicBlock& b) { b.lit['a'] = 1; }), false},
        {"too many distance codes of one length", dynamic_block_with([](DynamicBlock& b) { b.dist = {1, 1, 1}; }),
         false},
        {"too many code length codes of one length",
         dynamic_block_with([](DynamicBlock& b) { b.code_lengths[3] = 2; }), false},
        {"no code for the block end",  // length 3 takes the block end's share
         dynamic_block_with([](DynamicBlock& b) { b.lit[256] = 0; b.lit[257] = 1; }, false), false},
        {"a repeat of the previous length with none before it", {repeat_with_none_before(), {}}, false},
        {"a distance before the stream's start", {distance_before_the_start(), {}}, false},
        {"a distance code Deflate does not have, after a window", {bad_distance(40000), {}}, false},
        {"an empty block whose end shares a byte with the next header", {empty_block_then_damage(40000), {}}, false},
        {"a literal code that leaves codes unused",
         dynamic_block_with([](DynamicBlock& b) { b.lit[257] = 0; }, false), true},
        {"a distance code that leaves codes unused", dynamic_block_with([](DynamicBlock& b) { b.dist = {2, 2}; }),
         true},
        {"a code length code that leaves codes unused",
         dynamic_block_with([](DynamicBlock& b) { b.code_lengths[0] = 3; }), true},
        {"stored blocks, then a literal code that leaves codes unused",
         {kit::deflate_with_unused_codes(mixed(70000), 40000), mixed(70000)},
         true},
        {"an unused code turning up after a window", {unused_code_after_a_window(), {}}, true},
    };
    for (const Case& c : cases) {
        for (uint32_t step : STEPS) {
            SCOPED_TRACE(std::string(c.what) + ", steps of " + std::to_string(step));
            Decoded reference = decode(zlib_engine, c.coded.stream, step);
            EXPECT_EQ(reference.end, DECODE_DAMAGED);
            for (const DecodeEngine* engine : engines()) {
                Decoded d = decode(*engine, c.coded.stream, step);
                if (c.unused_codes && d.end == DECODE_FINISHED) {
                    Bytes all = d.windows;
                    all.insert(all.end(), d.last.begin(), d.last.end());
                    EXPECT_TRUE(all == c.coded.data) << engine->name << ": " << all.size() << " bytes";
                    continue;
                }
                EXPECT_NE(d.end, DECODE_FINISHED) << engine->name;
                EXPECT_TRUE(starts_with(d.windows, reference.windows) || starts_with(reference.windows, d.windows))
                    << engine->name;
                EXPECT_LE(reference.windows.size(), d.windows.size() + WINDOW) << engine->name;
                if (!c.unused_codes) {
                    EXPECT_LE(d.windows.size(), reference.windows.size() + WINDOW) << engine->name;
                }
            }
        }
    }
}

// Points decode_engine at one engine for a scope.
struct EngineFor {
    const DecodeEngine* was = decode_engine;
    explicit EngineFor(const DecodeEngine* engine) { decode_engine = engine; }
    ~EngineFor() { decode_engine = was; }
};

// The archive file cut short here and there and right where the reference
// fills a window: through every engine the install ends in the same error,
// and what it leaves on disk is right as far as it goes, at most one window
// short of the reference's.
TEST(DecodeEngines, ArchiveCutShortFailsAlikeOnEveryEngine) {
    std::vector<kit::Entry> entries = {
        {"README.TXT", kit::text("Kestrane\r\n")},
        {"DATA\\BIG.MAP", few_letters(100000)},
        {"SOUND\\TALK.VOC", kit::smooth(30000, 2)},
        {"LAST.DAT", few_letters(5000)},
    };
    kit::Parts parts = kit::parts_of(entries);
    parts.packed = cmp::deflate_raw(parts.stream, 9, 9, Z_HUFFMAN_ONLY);
    parts.packed_size = static_cast<uint32_t>(parts.packed.size());
    Bytes archive = kit::assemble(parts);
    std::map<std::string, Bytes> right;
    for (const kit::Entry& e : entries) {
        std::string path = e.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        right[path] = e.data;
    }
    std::vector<size_t> cuts;
    for (size_t cut = 12; cut < archive.size(); cut += 997)
        cuts.push_back(cut);
    for (size_t fill : window_fills(parts.packed))
        for (size_t cut = 12 + fill - 1; cut <= 12 + fill + 2 && cut < archive.size(); ++cut)
            cuts.push_back(cut);
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::string first_error;
        size_t reference_total = 0;  // bytes the reference left on disk
        for (const DecodeEngine* engine : engines()) {
            kit::Machine m;
            standins_reset();
            m.put_archive(kit::ARCHIVE, Bytes(archive.begin(), archive.begin() + static_cast<long>(cut)));
            EngineFor use(engine);
            FatalError error{};
            ASSERT_TRUE(run_install_caught(&error)) << engine->name;
            std::string got = std::to_string(error.code) + " " + error.arg;
            if (first_error.empty())
                first_error = got;
            EXPECT_EQ(got, first_error) << engine->name;
            size_t total = 0;
            for (const auto& [path, bytes] : kit::tree(m.c() / "KESTRANE")) {
                total += bytes.size();
                ASSERT_TRUE(right.count(path)) << engine->name << " wrote " << path;
                EXPECT_TRUE(starts_with(right[path], bytes)) << engine->name << ": " << path;
            }
            if (engine == &zlib_engine)
                reference_total = total;
            EXPECT_LE(reference_total - total, WINDOW) << engine->name << " wrote " << total << " bytes";
        }
        if (cut > 12 + 2000) {
            EXPECT_EQ(first_error, std::to_string(errReadFile) + " KESTR_E1.CMP");
        }
    }
}

}  // namespace
