// Writes the fuzzer's seed corpus: small archives, good and bad, made with
// the tool's writer so that the fuzzer starts from well-formed streams.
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

Bytes unchecked(const std::vector<cmp::Entry>& entries) {
    uint32_t dir_size = 0;
    Bytes stream = cmp::unpacked_stream(entries, &dir_size);
    Bytes packed = cmp::deflate_raw(stream, 9);
    return cmp::container(static_cast<uint32_t>(packed.size()), dir_size,
                          crc32_update(stream.data(), dir_size, 0), packed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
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
    return 0;
}
