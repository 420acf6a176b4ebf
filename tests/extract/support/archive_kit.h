// What the extraction tests share: a temporary machine (drive C: and a CD in
// D:, on the shipped virtual PC), archives made by the tool's writer or, for faults the tool cannot
// make, by hand from the same pieces, and a look at what ended on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmp_archive.h"

namespace kit {

using cmp::Bytes;
using cmp::Entry;

// A fresh folder under the system's temp folder, removed at destruction.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// Runs a shell command; its exit status (-1 when it did not exit) and what it
// wrote to stdout and stderr together.
struct CommandResult {
    int status;
    std::string out;
};
CommandResult run_command(const std::string& command);

Bytes text(const std::string& s);
Bytes pattern(size_t length, uint32_t seed);  // packs moderately
Bytes smooth(size_t length, uint32_t seed);   // a waveform, for V files
void write_bytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes read_bytes(const std::filesystem::path& path);

// Every file under a folder: relative path ('/' separated) -> contents.
std::map<std::string, Bytes> tree(const std::filesystem::path& root);
// Every directory under a folder, relative.
std::vector<std::string> dirs(const std::filesystem::path& root);

// The pieces of an archive, to be damaged at will before `assemble`.
struct Parts {
    uint32_t packed_size;
    uint32_t dir_size;
    uint32_t dir_crc;
    Bytes stream;  // unpacked: directory then file data
    Bytes packed;  // raw Deflate of stream
    Bytes after;   // bytes in the file after the packed data
};
Parts parts_of(const std::vector<Entry>& entries, int level = 9);
// Packs `stream` afresh and sets packed_size to match.
void repack(Parts& p, int level = 9);
Bytes assemble(const Parts& p);

// A directory record written by hand.
void put_entry(Bytes& dir, uint32_t size, uint32_t crc, const std::string& name, bool nul = true);

// Deflate written bit by bit, for streams no packer writes.
struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int count = 0;
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8)
                flush_byte();
        }
    }
    void put_code(uint32_t code, int length) {  // Huffman codes go most significant bit first
        for (int i = length - 1; i >= 0; --i)
            put((code >> i) & 1u, 1);
    }
    void flush_byte() {
        out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        count = 0;
    }
    void align() {
        if (count != 0)
            flush_byte();
    }
    size_t bits() const { return out.size() * 8 + static_cast<size_t>(count); }
};

// The first `plain` bytes of `stream` in stored blocks, the rest in one
// final block whose literal/length code leaves codes unused.
Bytes deflate_with_unused_codes(const Bytes& stream, size_t plain);

// The machine a run sees, the shipped virtual PC over a scratch folder: C:
// is a hard disk, D: the CD-ROM that holds the archives, D:\ current.
struct Machine {
    TempDir root{"kt-extract"};
    std::filesystem::path c() const { return root.path / "c"; }
    std::filesystem::path d() const { return root.path / "d"; }
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    void put_archive(const std::string& name, const Bytes& bytes) const;
};

}  // namespace kit
