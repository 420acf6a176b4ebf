// A payload for the benchmark, the same bytes on every run for the same
// arguments, in a few folders.
//   make_payload FOLDER MIB FILES [game|mixed]
// game (the default): the kinds of file a game ships, by bytes 35 % text
// and scripts, 35 % machine code, 25 % pictures and archives already
// packed, 5 % sampled sound in .VOC files (which travel through the running
// sum). mixed: text, level maps, pictures, sound and movies, a quarter of
// it random bytes that do not compress at all.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "payload_rng.h"

namespace fs = std::filesystem;

namespace {

constexpr int KINDS = 5;

// One kind of file in a payload: its folder, its names' extension, its
// share of the payload's bytes in percent, and what fills it.
struct KindOf {
    const char* folder;
    const char* extension;
    int share;
    void (*fill)(Rng&, std::vector<uint8_t>&);
};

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

void fill_movie(Rng& r, std::vector<uint8_t>& b) {
    for (uint8_t& x : b)
        x = static_cast<uint8_t>(r.next() >> 11);
}

const KindOf mixed_kinds[] = {{"TEXT", ".TXT", 15, fill_text},
                              {"MAPS", ".MAP", 20, fill_map},
                              {"GFX", ".PIC", 20, fill_picture},
                              {"SOUND", ".VOC", 20, fill_sound},
                              {"MOVIES", ".ANM", 25, fill_movie}};
const KindOf game_kinds[] = {{"TEXT", ".TXT", 35, fill_game_text},
                             {"CODE", ".OVL", 35, fill_machine_code},
                             {"GFX", ".PCK", 15, fill_packed_picture},
                             {"DATA", ".PAK", 10, fill_packed_archive},
                             {"SOUND", ".VOC", 5, fill_sound}};

// File names are numbers in base 36, as short as the count allows, so that
// a payload of about 30,000 small files keeps its archive's directory
// within cmptool's 640 KiB. A number that spells a DOS device is passed by.
bool device_name(const std::string& name) {
    static const char* const devices[] = {"CON", "AUX", "NUL", "PRN"};
    for (const char* d : devices)
        if (name == d) return true;
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '1' &&
           name[3] <= '9';
}

struct FileNames {
    explicit FileNames(int files) {
        // Room for the numbers passed by, too.
        for (long n = 36; n < files + 32; n *= 36) ++digits;
    }
    std::string next() {
        for (;;) {
            std::string name(static_cast<size_t>(digits), '0');
            long n = number++;
            for (int d = digits; d-- > 0; n /= 36) name[static_cast<size_t>(d)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36];
            if (!device_name(name)) return name;
        }
    }
    int digits = 1;
    long number = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "game") != 0 && std::strcmp(argv[4], "mixed") != 0)) {
        std::fprintf(stderr, "usage: make_payload FOLDER MIB FILES [game|mixed]\n");
        return 2;
    }
    const KindOf* kinds = argc == 5 && std::strcmp(argv[4], "mixed") == 0 ? mixed_kinds : game_kinds;
    fs::path out = argv[1];
    uint64_t total = std::strtoull(argv[2], nullptr, 10) << 20;
    int files = std::atoi(argv[3]);
    if (total == 0 || files < KINDS) {
        std::fprintf(stderr, "make_payload: at least 1 MiB and %d files\n", KINDS);
        return 2;
    }
    Rng r{0x9E3779B9u};
    FileNames names(files);
    std::vector<uint8_t> bytes;
    int made = 0;
    for (int k = 0; k < KINDS; ++k) {
        uint64_t kind_bytes = total * static_cast<uint64_t>(kinds[k].share) / 100;
        if (k == KINDS - 1)
            kind_bytes = total - total * (100 - static_cast<uint64_t>(kinds[k].share)) / 100;
        int kind_files = k == KINDS - 1 ? files - made : files * kinds[k].share / 100;
        if (kind_files < 1)
            kind_files = 1;
        // Sizes vary around the mean by a factor of up to 4 either way.
        std::vector<double> weights(static_cast<size_t>(kind_files));
        double sum = 0;
        for (double& w : weights)
            sum += w = std::exp((static_cast<double>(r.next() % 1000) / 1000.0 - 0.5) * 2.77);
        uint64_t left = kind_bytes;
        fs::create_directories(out / kinds[k].folder);
        for (int i = 0; i < kind_files; ++i) {
            uint64_t size = i + 1 == kind_files ? left : static_cast<uint64_t>(kind_bytes * weights[i] / sum);
            size = std::min(size, left);
            left -= size;
            bytes.resize(size);
            kinds[k].fill(r, bytes);
            std::ofstream(out / kinds[k].folder / (names.next() + kinds[k].extension), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        made += kind_files;
    }
    return 0;
}
