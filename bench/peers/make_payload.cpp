// A game-like payload, the same bytes on every run for the same arguments:
// text and scripts, level maps, pictures, sampled sound in .VOC files (which
// travel through the running sum) and already-packed movies that hardly
// compress, in a few folders.
//   make_payload FOLDER MIB FILES
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A xorshift generator: zero would stay zero forever, so the state must start non-zero, and these
// steps then never reach zero. main passes one instance by reference through every fill, so a draw
// added or dropped anywhere changes all bytes and sizes that follow it.
struct Rng {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

// The values index folders, extensions and shares, so all four must keep the same order. KINDS is
// the count, and main treats the kind just before it specially, giving it the files not yet handed
// out.
enum Kind { TEXT,
            MAP,
            PICTURE,
            SOUND,
            MOVIE,
            KINDS };
const char* const folders[KINDS] = {"TEXT", "MAPS", "GFX", "SOUND", "MOVIES"};
const char* const extensions[KINDS] = {".TXT", ".MAP", ".PIC", ".VOC", ".ANM"};
// Share of the payload's bytes, in percent.
const int shares[KINDS] = {15, 20, 20, 20, 25};

void fill_text(Rng& r, std::vector<uint8_t>& b) {
    static const char* const words[] = {"the ", "gate ", "north ", "tower ", "key ", "guard ", "lantern ", "river ",
                                        "stone ", "door ", "Kestrane ", "says: ", "\r\n", "take ", "open ", "quest "};
    size_t at = 0;
    while (at < b.size())
        for (const char* c = words[r.next() % 16]; *c && at < b.size(); ++c)
            b[at++] = static_cast<uint8_t>(*c);
}

// About one byte in nine is a fresh tile from 0 to 47; the others repeat the byte 64 places back,
// as if from the row above, which gives the packer long vertical matches. The first 64 bytes have
// no row above and fall back to 0.
void fill_map(Rng& r, std::vector<uint8_t>& b) {
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = r.next() % 9 == 0 ? static_cast<uint8_t>(r.next() % 48) : i >= 64 ? b[i - 64]
                                                                                 : 0;
}

void fill_picture(Rng& r, std::vector<uint8_t>& b) {
    uint8_t colour = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        if (r.next() % 23 == 0)
            colour = static_cast<uint8_t>(r.next() % 64);
        // The test on i comes first, so the first 320 bytes make no draw for copying. Later about
        // a third of the bytes copy the one 320 back, and the rest are the current colour, raised
        // by one a fifth of the time.
        b[i] = i >= 320 && r.next() % 3 == 0 ? b[i - 320] : static_cast<uint8_t>(colour + (r.next() % 5 == 0));
    }
}

void fill_sound(Rng& r, std::vector<uint8_t>& b) {
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        phase += 0.05 + 0.03 * std::sin(static_cast<double>(i) / 4000.0);
        // The extremes are 128 - 80 - 20 - 2 = 26 and 128 + 80 + 20 + 2 = 230, so the value always
        // fits a byte and the cast cannot wrap.
        b[i] = static_cast<uint8_t>(128 + 80 * std::sin(phase) + 20 * std::sin(phase * 2.7) +
                                    static_cast<int>(r.next() % 5) - 2);
    }
}

void fill_movie(Rng& r, std::vector<uint8_t>& b) {
    for (uint8_t& x : b)
        x = static_cast<uint8_t>(r.next() >> 11);
}

void fill(Kind kind, Rng& r, std::vector<uint8_t>& b) {
    switch (kind) {
    case TEXT:
        fill_text(r, b);
        break;
    case MAP:
        fill_map(r, b);
        break;
    case PICTURE:
        fill_picture(r, b);
        break;
    case SOUND:
        fill_sound(r, b);
        break;
    default:
        fill_movie(r, b);
        break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_payload FOLDER MIB FILES\n");
        return 2;
    }
    fs::path out = argv[1];
    uint64_t total = std::strtoull(argv[2], nullptr, 10) << 20;
    int files = std::atoi(argv[3]);
    // Text that is not a number parses as 0 and is refused here too. Each kind needs a file of its
    // own, hence the lower bound on files.
    if (total == 0 || files < KINDS) {
        std::fprintf(stderr, "make_payload: at least 1 MiB and %d files\n", KINDS);
        return 2;
    }
    Rng r{0x9E3779B9u};
    std::vector<uint8_t> bytes;
    int made = 0;
    for (int k = 0; k < KINDS; ++k) {
        uint64_t kind_bytes = total * static_cast<uint64_t>(shares[k]) / 100;
        if (k == KINDS - 1)
            kind_bytes = total - total * (100 - static_cast<uint64_t>(shares[k])) / 100;
        int kind_files = k == KINDS - 1 ? files - made : files * shares[k] / 100;
        // A small share can round down to no file: 5 * 15 / 100 is 0. One file is forced, because
        // the last file of a kind is what takes up its remaining bytes.
        if (kind_files < 1)
            kind_files = 1;
        // Sizes vary around the mean by a factor of up to 4 either way.
        std::vector<double> weights(static_cast<size_t>(kind_files));
        double sum = 0;
        // The exponent runs from -1.385 to just under 1.385, so weights lie between about 0.25 and
        // 4. Each is stored and summed in one go.
        for (double& w : weights)
            sum += w = std::exp((static_cast<double>(r.next() % 1000) / 1000.0 - 0.5) * 2.77);
        uint64_t left = kind_bytes;
        fs::create_directories(out / folders[k]);
        for (int i = 0; i < kind_files; ++i) {
            // The last file takes whatever rounding left over, so the sizes of a kind add up to
            // kind_bytes exactly; the min keeps left from going below zero.
            uint64_t size = i + 1 == kind_files ? left : static_cast<uint64_t>(kind_bytes * weights[i] / sum);
            size = std::min(size, left);
            left -= size;
            // Bytes of the previous file may survive the resize, but each fill writes a position
            // before reading it back, so they cannot leak into the output.
            bytes.resize(size);
            fill(static_cast<Kind>(k), r, bytes);
            char name[32];
            // Numbers run on across the folders: with 10 files, TEXT gets F0000 and MAPS starts at
            // F0001.
            std::snprintf(name, sizeof name, "F%04d%s", made + i, extensions[k]);
            std::ofstream(out / folders[k] / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        made += kind_files;
    }
    return 0;
}
