#include "cmp_archive.h"

#include <zlib.h>

#include <cstring>

#include "extract/archive_format.h"

namespace cmp {

Bytes stored_bytes(const Entry& entry) {
    Bytes bytes = entry.data;
    if (name_is_filtered(entry.name.c_str()) && !bytes.empty()) {
        // Undo the running sum the installer applies: delta encoding.
        uint8_t previous = 0;
        for (uint8_t& b : bytes) {
            uint8_t written = b;
            b = static_cast<uint8_t>(written - previous);
            previous = written;
        }
    }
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
    for (const Entry& e : entries) {
        Bytes s = stored_bytes(e);
        stream.insert(stream.end(), s.begin(), s.end());
    }
    return stream;
}

Bytes deflate_raw(const Bytes& data, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw FormatError("compressor could not start");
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

Bytes container(uint32_t packed_size, uint32_t dir_size, uint32_t dir_crc, const Bytes& packed) {
    Bytes out;
    put_le32(out, packed_size);
    put_le32(out, dir_size);
    put_le32(out, dir_crc);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

void check_pack_name(const std::string& name) {
    if (name.size() + 3 > OUTPUT_PATH_MAX)
        throw FormatError("name \"" + name + "\" is too long: an output path holds at most 79 characters");
    if (std::memchr(name.data(), 0, name.size()) != nullptr || !entry_name_safe(name.c_str()))
        throw FormatError("name \"" + name + "\" would be refused by the installer");
}

Bytes build_archive(const std::vector<Entry>& entries, int level) {
    if (entries.empty())
        throw FormatError("nothing to pack: an archive needs at least one file");
    for (const Entry& e : entries)
        check_pack_name(e.name);
    uint32_t dir_size = 0;
    Bytes stream = unpacked_stream(entries, &dir_size);
    Bytes packed = deflate_raw(stream, level);
    uint32_t dir_crc = crc32_update(stream.data(), dir_size, 0);
    return container(static_cast<uint32_t>(packed.size()), dir_size, dir_crc, packed);
}

namespace {

Bytes inflate_stream(const Bytes& archive, uint32_t packed_size,
                     const std::function<void(uint64_t, uint64_t)>& progress) {
    uint64_t available = archive.size() - ARCHIVE_HEADER_SIZE;
    if (packed_size > available)
        throw FormatError("the file ends " + std::to_string(packed_size - available) +
                          " bytes before the packed data does (packed size " + std::to_string(packed_size) + ")");
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        throw FormatError("decompressor could not start");
    Bytes out;
    uint8_t chunk[32768];
    z.next_in = const_cast<uint8_t*>(archive.data() + ARCHIVE_HEADER_SIZE);
    z.avail_in = packed_size;
    int ret;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        ret = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (progress)
            progress(z.total_in, packed_size);
    } while (ret == Z_OK);
    inflateEnd(&z);
    if (ret == Z_BUF_ERROR)
        throw FormatError("the packed data ends before the stream does (packed size too small)");
    if (ret != Z_STREAM_END)
        throw FormatError(std::string("damaged packed data: ") + (z.msg ? z.msg : "decoder error"));
    return out;
}

}  // namespace

ArchiveInfo read_archive(const Bytes& archive,
                         const std::function<void(const ListedEntry&, const Bytes&)>& sink,
                         const std::function<void(uint64_t, uint64_t)>& progress) {
    if (archive.size() < ARCHIVE_HEADER_SIZE)
        throw FormatError("only " + std::to_string(archive.size()) + " bytes: shorter than the 12-byte header");
    ArchiveInfo info;
    info.packed_size = read_le32(archive.data());
    info.dir_size = read_le32(archive.data() + 4);
    info.dir_crc = read_le32(archive.data() + 8);
    if (info.dir_size == 0)
        throw FormatError("directory size is 0");
    if (!dir_size_possible(info.dir_size, info.packed_size))
        throw FormatError("directory size " + std::to_string(info.dir_size) + " is more than the packed data can hold");
    Bytes stream = inflate_stream(archive, info.packed_size, progress);
    if (stream.size() < info.dir_size)
        throw FormatError("the stream ends inside the directory");
    const uint8_t* dir = stream.data();
    if (crc32_update(dir, info.dir_size, 0) != info.dir_crc)
        throw FormatError("the directory has a CRC error");
    uint64_t at = info.dir_size;
    DirEntry e;
    for (uint32_t offset = 0;; offset = e.next) {
        EntryWalk walk = entry_at(dir, info.dir_size, offset, &e);
        if (walk == ENTRY_END)
            break;
        if (walk == ENTRY_CUT)
            throw FormatError("the directory ends inside an entry (offset " + std::to_string(offset) + ")");
        ListedEntry listed{e.name, e.size, e.crc, !(e.size == 0 && at == stream.size())};
        if (!entry_name_safe(e.name) || std::strlen(e.name) + 3 > OUTPUT_PATH_MAX)
            throw FormatError("entry \"" + listed.name + "\" has a name the installer refuses");
        if (stream.size() - at < e.size) {
            if (at == stream.size() && e.size != 0)
                throw FormatError("the stream ends before the data of \"" + listed.name + "\"");
            throw FormatError("the stream ends inside \"" + listed.name + "\"");
        }
        Bytes data(stream.begin() + static_cast<std::ptrdiff_t>(at),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + e.size));
        if (crc32_update(data.data(), e.size, 0) != e.crc)
            throw FormatError("\"" + listed.name + "\" has a CRC error");
        if (name_is_filtered(e.name)) {
            sum_state = 0;
            sum_decode(data.data(), e.size);
        }
        at += e.size;
        info.unpacked_total += e.size;
        info.entries.push_back(listed);
        if (sink)
            sink(listed, data);
    }
    if (at != stream.size())
        throw FormatError(std::to_string(stream.size() - at) + " unpacked bytes follow the last entry");
    return info;
}

}  // namespace cmp
