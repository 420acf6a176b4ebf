// Making and reading .CMP archives on the host. The format rules themselves
// (entry walk, name checks, CRC, running sum) are the installer's own, from
// extract/archive_format.h; this adds whole-archive assembly and decoding.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cmp {

using Bytes = std::vector<uint8_t>;

struct Entry {
    std::string name;  // relative, '\' between levels
    Bytes data;        // the file's contents as installed
};

// A fault in an archive or in what is to be packed; the text names it.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bytes as they travel in the stream (through the inverse running sum
// for V files).
Bytes stored_bytes(const Entry& entry);
Bytes build_directory(const std::vector<Entry>& entries);
// Directory followed by every file's stored bytes.
Bytes unpacked_stream(const std::vector<Entry>& entries, uint32_t* dir_size);
// zlib's raw Deflate, levels 0 (stored blocks) to 9: the tests' reference.
// mem_level and strategy are zlib's; mem_level 1 ends a block every 128
// symbols, which makes streams of many small blocks.
Bytes deflate_raw(const Bytes& data, int level, int mem_level = 9, int strategy = 0);
// libdeflate's, levels 1 to 12: smaller at its higher levels.
inline constexpr int BEST_LEVEL_MAX = 12;
Bytes deflate_best(const Bytes& data, int level);
Bytes container(uint32_t packed_size, uint32_t dir_size, uint32_t dir_crc, const Bytes& packed);
// Refuses names the installer's own checks refuse; raises FormatError.
void check_pack_name(const std::string& name);
enum class Packer { zlib,
                    libdeflate };
Bytes build_archive(const std::vector<Entry>& entries, int level, Packer packer = Packer::zlib);

struct ListedEntry {
    std::string name;
    uint32_t size;
    uint32_t crc;
    bool created;  // false for an empty file after the last file data: the installer makes none
};

struct ArchiveInfo {
    uint32_t packed_size = 0;
    uint32_t dir_size = 0;
    uint32_t dir_crc = 0;
    std::vector<ListedEntry> entries;
    uint64_t unpacked_total = 0;  // sum of the entries' sizes
    uint64_t entry_count = 0;     // entries walked, empty ones after the last file data too
};

// Decodes the whole archive with the installer's checks (header, packed size,
// stream, directory CRC, entry walk, names, file CRCs, leftovers) and hands
// each file, filter undone, to `sink` (may be empty). Holds one file at a
// time; raises FormatError. cmp_reader.h streams without holding a file.
ArchiveInfo read_archive(const Bytes& archive,
                         const std::function<void(const ListedEntry&, const Bytes&)>& sink,
                         const std::function<void(uint64_t done, uint64_t total)>& progress = {});

}  // namespace cmp
