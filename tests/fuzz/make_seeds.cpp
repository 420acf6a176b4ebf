// Writes the fuzzers' seed corpora: small archives, good and bad, made with
// the tool's writer so that the fuzzers start from well-formed streams, and
// raw Deflate streams of every block kind for the decoder comparison.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmp_archive.h"
#include "extract/archive_format.h"

namespace fs = std::filesystem;
using cmp::Bytes;

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes wave(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 7) ^ (i >> 3));
    return b;
}

void put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An archive packed by zlib without the writer's name checks; zlib's
// mem_level 1 makes many small blocks.
Bytes unchecked(const std::vector<cmp::Entry>& entries, int mem_level = 9) {
    uint32_t dir_size = 0;
    Bytes stream = cmp::unpacked_stream(entries, &dir_size);
    Bytes packed = cmp::deflate_raw(stream, 9, mem_level);
    return cmp::container(static_cast<uint32_t>(packed.size()), dir_size,
                          crc32_update(stream.data(), dir_size, 0), packed);
}

// A raw stream seed: its first byte picks the input step (here 2^k bytes).
void put_stream(const fs::path& dir, const std::string& name, int step_log, const Bytes& stream) {
    Bytes b{static_cast<uint8_t>(step_log)};
    b.insert(b.end(), stream.begin(), stream.end());
    put(dir, name, b);
}

Bytes mixed(size_t n) {
    Bytes b = wave(n);
    for (size_t i = 0; i < n; i += 97)
        b[i] = static_cast<uint8_t>(i * 31 >> 5);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds ARCHIVE_FOLDER STREAM_FOLDER\n");
        return 2;
    }
    fs::path dir = argv[1];
    fs::create_directories(dir);
    put(dir, "one_file", cmp::build_archive({{"README.TXT", text("hello\r\n")}}, 9));
    put(dir, "nested_v", cmp::build_archive({{"A\\B\\C.VOC", wave(3000)}, {"A\\D.TXT", text("d")}}, 6));
    put(dir, "empty_files", cmp::build_archive({{"E.PAL", {}}, {"F.TXT", text("f")}, {"G.SAV", {}}}, 9));
    put(dir, "stored", cmp::build_archive({{"S.BIN", wave(600)}}, 0));
    put(dir, "install_dat", cmp::build_archive({{"INSTALL.DAT", text("path=x\r\nsound=on\r\n")}}, 9));
    put(dir, "bad_name", unchecked({{"..\\X.TXT", text("x")}}));
    put(dir, "device_name", unchecked({{"DIR\\CON.TXT", text("x")}}));
    put(dir, "header_only", Bytes(12, 0));
    put(dir, "many_blocks", unchecked({{"M.TXT", mixed(2500)}, {"N.VOC", wave(1500)}}, 1));

    fs::path streams = argv[2];
    fs::create_directories(streams);
    put_stream(streams, "small_blocks", 13, cmp::deflate_raw(mixed(40000), 9, 1));
    put_stream(streams, "small_blocks_byte_steps", 0, cmp::deflate_raw(mixed(3000), 6, 1));
    put_stream(streams, "fixed_codes", 5, cmp::deflate_raw(mixed(5000), 9, 1, Z_FIXED));
    put_stream(streams, "huffman_only", 9, cmp::deflate_raw(mixed(5000), 9, 1, Z_HUFFMAN_ONLY));
    put_stream(streams, "stored", 7, cmp::deflate_raw(wave(12000), 0));
    put_stream(streams, "best", 13, cmp::deflate_best(mixed(70000), 12));
    put_stream(streams, "zeros", 13, cmp::deflate_raw(Bytes(200000, 0), 9));
    return 0;
}
