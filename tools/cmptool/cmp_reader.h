// Reading a .CMP archive as the installer does, streaming, through the
// installer's own unpacking driver (extract/unpack_driver.h): 8192-byte
// reads, the decoder engine of the build into one 32 KiB window, the
// directory gathered and checked, then each file handed on piece by piece
// with the running sum undone. Memory stays the same whatever the archive's
// size; the directory is held whole, as the installer holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmp_archive.h"

namespace cmp {

// The most directory the installer could ever hold in a DOS machine's
// 640 KiB: pack makes none longer.
inline constexpr uint32_t DIRECTORY_MAX = 640 * 1024;

// Where an archive's bytes come from.
struct Source {
    virtual ~Source() = default;
    virtual size_t read(uint8_t* into, size_t most) = 0;  // 0 at the end; raises FormatError on a fault
    virtual uint64_t size() const = 0;
};

// A regular file (a link to one is followed: the user named it), opened
// without waiting for a writer; anything else raises FormatError.
std::unique_ptr<Source> open_file_source(const std::string& path);
std::unique_ptr<Source> memory_source(const Bytes& bytes);

// Told about each file the installer would create, in order. A fault raised
// here ends the read.
struct FileSink {
    virtual ~FileSink() = default;
    virtual void begin(const ListedEntry&) {}
    virtual void data(const uint8_t*, size_t) {}  // the file's contents, filter undone
    virtual void end(const ListedEntry&) {}       // every byte is there; its CRC is compared next
};

struct ReadOptions {
    bool keep_entries = false;  // fill ArchiveInfo::entries
    std::function<void(uint64_t done, uint64_t total)> progress;
};

// Raises FormatError for every fault the installer would stop at: the
// installer's own checks, in its order.
ArchiveInfo read_archive(Source& source, FileSink& sink, const ReadOptions& options = {});

}  // namespace cmp
