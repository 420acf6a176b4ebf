/*
 * Turns entries into an archive and an archive back into whole files. build_archive joins the
 * directory and the files' stored bytes into one stream, compresses it as a unit, and has
 * container put the sizes and the directory's CRC in front. Reading goes through the streaming
 * read_archive, with WholeFiles collecting the pieces it hands out. Both directions rely on the
 * same rule: a file's CRC covers its stored form, before the running sum is undone.
 */
#include "cmp_archive.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>

#include "cmp_reader.h"
#include "extract/archive_format.h"
#include "pack_names.h"

namespace cmp {

// The installer undoes the running sum as it writes: stored, it is undone.
Bytes stored_bytes(const Entry& entry) {
    // Works on a copy, so the entry keeps its installed contents. The sum starts from 0 for each
    // file, as open_next_file resets it when reading, and the length does not change.
    Bytes bytes = entry.data;
    if (name_is_filtered(entry.name.c_str()))
        sum_encode(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    return bytes;
}

static void put_le32(Bytes& out, uint32_t v) {
    uint8_t b[4];
    write_le32(b, v);
    out.insert(out.end(), b, b + 4);
}

static uint32_t crc_of(const Bytes& bytes) {
    return crc32_update(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
}

Bytes build_directory(const std::vector<Entry>& entries) {
    Bytes dir;
    for (const Entry& e : entries) {
        // An entry takes 4 + 4 + name length + 1 bytes, so README.TXT with its ten characters
        // makes 19. No offset is recorded.
        put_le32(dir, static_cast<uint32_t>(e.data.size()));
        put_le32(dir, crc_of(stored_bytes(e)));
        dir.insert(dir.end(), e.name.begin(), e.name.end());
        dir.push_back(0);
    }
    return dir;
}

Bytes unpacked_stream(const std::vector<Entry>& entries, uint32_t* dir_size) {
    Bytes stream = build_directory(entries);
    *dir_size = static_cast<uint32_t>(stream.size());
    // Files must follow in directory order: the reader finds where one ends only by counting down
    // the sizes listed there.
    for (const Entry& e : entries) {
        Bytes s = stored_bytes(e);
        stream.insert(stream.end(), s.begin(), s.end());
    }
    return stream;
}

Bytes deflate_raw(const Bytes& data, int level, int mem_level, int strategy) {
    z_stream z{};
    // Negative window bits ask zlib for raw Deflate without its header and checksum; 15 gives the
    // 32 KiB window that the reader decodes into.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, mem_level, strategy) != Z_OK)
        throw FormatError("compressor could not start");
    // Sized so that a single Z_FINISH call can end the stream; that is why any result but
    // Z_STREAM_END counts as failure below.
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int ret = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (ret != Z_STREAM_END)
        throw FormatError("compressor failed");
    return out;
}

Bytes deflate_best(const Bytes& data, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    if (c == nullptr)
        throw FormatError("compressor could not start at level " + std::to_string(level));
    Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
    size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size());
    libdeflate_free_compressor(c);
    // libdeflate returns 0 when the output did not fit. The compressor is already freed here, so
    // the throw leaks nothing.
    if (n == 0)
        throw FormatError("compressor failed");
    out.resize(n);
    return out;
}

Bytes container(uint32_t packed_size, uint32_t dir_size, uint32_t dir_crc, const Bytes& packed) {
    Bytes out;
    put_le32(out, packed_size);
    put_le32(out, dir_size);
    put_le32(out, dir_crc);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

void check_pack_name(const std::string& name) {
    if (std::memchr(name.data(), 0, name.size()) != nullptr)
        throw FormatError("a name holds a NUL byte");
    std::string problem = name_problem(name);
    if (!problem.empty())
        throw FormatError("name \"" + name + "\" would be refused by the installer: " + problem);
}

Bytes build_archive(const std::vector<Entry>& entries, int level, Packer packer) {
    if (entries.empty())
        throw FormatError("nothing to pack: an archive needs at least one file");
    // The installer's own limit at a drive's root; pack holds names to the
    // default folder's tighter room before it gets here.
    for (const Entry& e : entries)
        if (std::memchr(e.name.data(), 0, e.name.size()) != nullptr || !entry_name_safe(e.name.c_str()) ||
            e.name.size() + 3 > OUTPUT_PATH_MAX)
            throw FormatError("name \"" + e.name + "\" would be refused by the installer");
    uint32_t dir_size = 0;
    Bytes stream = unpacked_stream(entries, &dir_size);
    if (dir_size > DIRECTORY_MAX)
        throw FormatError("the directory would take " + std::to_string(dir_size) + " bytes: more than the " +
                          std::to_string(DIRECTORY_MAX / 1024) + " KiB a DOS machine could give the installer for it");
    Bytes packed = packer == Packer::libdeflate ? deflate_best(stream, level) : deflate_raw(stream, level);
    // Covers only the first dir_size bytes of the uncompressed stream; gather_directory compares
    // it once it has that many.
    uint32_t dir_crc = crc32_update(stream.data(), dir_size, 0);
    return container(static_cast<uint32_t>(packed.size()), dir_size, dir_crc, packed);
}

namespace {

// Gathers each file whole for the callers that want it so.
struct WholeFiles : FileSink {
    const std::function<void(const ListedEntry&, const Bytes&)>& sink;
    Bytes file;
    explicit WholeFiles(const std::function<void(const ListedEntry&, const Bytes&)>& s) : sink(s) {}
    void begin(const ListedEntry&) override { file.clear(); }
    void data(const uint8_t* bytes, size_t n) override {
        // Without a sink the archive is still decoded and checked, but no contents are gathered.
        if (sink)
            file.insert(file.end(), bytes, bytes + n);
    }
    void end(const ListedEntry& e) override {
        if (sink)
            sink(e, file);
    }
};

}  // namespace

ArchiveInfo read_archive(const Bytes& archive, const std::function<void(const ListedEntry&, const Bytes&)>& sink,
                         const std::function<void(uint64_t, uint64_t)>& progress) {
    auto source = memory_source(archive);
    WholeFiles files(sink);
    ReadOptions options;
    // The loop below needs the list to find the entries that were never passed to begin and end.
    options.keep_entries = true;
    options.progress = progress;
    ArchiveInfo info = read_archive(*source, files, options);
    // Empty entries after the last file data come last in the directory, so handing them over here
    // keeps directory order.
    if (sink)
        for (const ListedEntry& e : info.entries)
            if (!e.created)
                sink(e, {});
    return info;
}

}  // namespace cmp
