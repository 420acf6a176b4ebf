/*
 * Builds test archives, runs commands, and reads back what ended on disk. Entries pass through
 * parts_of into Parts, whose fields a test may change before assemble joins them. A changed stream
 * needs repack first, because assemble takes the packed bytes and sizes as they stand. Machine
 * lays the virtual PC over a TempDir and takes it down before the folder goes.
 */
#include "archive_kit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "extract/archive_format.h"
#include "platform_pc.h"

namespace fs = std::filesystem;

namespace kit {

TempDir::TempDir(const std::string& tag) {
    std::string templ = (fs::temp_directory_path() / (tag + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = templ;
}

CommandResult run_command(const std::string& command) {
    CommandResult r{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int status = pclose(p);
    // The exit code has meaning only after a normal exit; a child ended by a signal gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TempDir::~TempDir() {
    // The error_code form keeps remove_all from throwing, which in a destructor would end the
    // process.
    std::error_code ec;
    fs::remove_all(path, ec);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes pattern(size_t length, uint32_t seed) {
    Bytes b(length);
    // The + 1 gives seed 0 a start of 1; an xorshift state of 0 would stay 0 for ever.
    uint32_t s = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Of every 64 bytes, 40 repeat one letter and 24 are noise from the state's top byte. With
        // seed 3, bytes 64 to 103 are 'a' + (1 + 3) % 26, which is 'e'.
        b[i] = static_cast<uint8_t>((i % 64 < 40) ? 'a' + (i / 64 + seed) % 26 : s >> 24);
    }
    return b;
}

Bytes smooth(size_t length, uint32_t seed) {
    Bytes b(length);
    // The wave stays within 28 to 228, so the cast to a byte never wraps.
    for (size_t i = 0; i < length; ++i)
        b[i] = static_cast<uint8_t>(128 + 100 * std::sin(static_cast<double>(i) / (7.0 + seed)));
    return b;
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes read_bytes(const fs::path& path) {
    // A file that cannot be opened gives no bytes, just like an empty one.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::map<std::string, Bytes> tree(const fs::path& root) {
    std::map<std::string, Bytes> files;
    // The iterator would throw on a missing root; a missing folder counts as one without files.
    if (!fs::exists(root))
        return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = read_bytes(e.path());
    return files;
}

std::vector<std::string> dirs(const fs::path& root) {
    std::vector<std::string> out;
    if (!fs::exists(root))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_directory())
            out.push_back(fs::relative(e.path(), root).generic_string());
    // Directory iteration has no fixed order, so sorting makes the list comparable.
    std::sort(out.begin(), out.end());
    return out;
}

Parts parts_of(const std::vector<Entry>& entries, int level) {
    Parts p{};
    p.stream = cmp::unpacked_stream(entries, &p.dir_size);
    // The CRC covers the directory alone, the first dir_size bytes, so unpacked_stream must have
    // set dir_size by now.
    p.dir_crc = crc32_update(p.stream.data(), p.dir_size, 0);
    repack(p, level);
    return p;
}

void repack(Parts& p, int level) {
    // dir_size and dir_crc stay as they were, so a test that changes the directory chooses itself
    // whether they still match.
    p.packed = cmp::deflate_raw(p.stream, level);
    p.packed_size = static_cast<uint32_t>(p.packed.size());
}

Bytes assemble(const Parts& p) {
    // Nothing is recomputed here, so wrong sizes or CRCs set by a test reach the file.
    Bytes out = cmp::container(p.packed_size, p.dir_size, p.dir_crc, p.packed);
    out.insert(out.end(), p.after.begin(), p.after.end());
    return out;
}

void put_entry(Bytes& dir, uint32_t size, uint32_t crc, const std::string& name, bool nul) {
    uint8_t head[8];
    write_le32(head, size);
    write_le32(head + 4, crc);
    dir.insert(dir.end(), head, head + 8);
    dir.insert(dir.end(), name.begin(), name.end());
    // Without the NUL the name runs on into whatever follows in the directory.
    if (nul)
        dir.push_back(0);
}

Machine::Machine() {
    fs::create_directories(c() / "KESTRANE");  // the flow makes dest_dir first
    fs::create_directories(d());
    pc_kit::install_pc({root.path, nullptr, -1, nullptr});
}

// The virtual PC holds the folders open: it goes before they do.
Machine::~Machine() { pc_kit::remove_pc(); }

void Machine::put_archive(const std::string& name, const Bytes& bytes) const {
    write_bytes(d() / name, bytes);
}

// The first `plain` bytes of the stream in stored blocks, the rest in one
// final block whose literal/length code gives every byte and the block end
// 9 bits: 257 of the 512 codes, the others unused. Every byte decodes as
// written, so every CRC is right; zlib refuses such a code at the header.
Bytes deflate_with_unused_codes(const Bytes& stream, size_t plain) {
    BitWriter w;
    for (size_t at = 0; at < plain;) {
        // A stored block's length has 16 bits: a `plain` of 70000 makes blocks of 65535 and 4465
        // bytes.
        uint32_t len = static_cast<uint32_t>(std::min<size_t>(plain - at, 65535));
        w.put(0, 1);
        w.put(0, 2);
        // The length starts on a byte boundary, which also lets the data be appended to w.out
        // directly.
        w.align();
        w.put(len, 16);
        w.put(~len & 0xFFFF, 16);
        w.out.insert(w.out.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + len));
        at += len;
    }
    w.put(1, 1);   // the final block
    w.put(2, 2);   // with codes of its own
    w.put(0, 5);   // 257 literal/length codes
    w.put(0, 5);   // 1 distance code
    w.put(14, 4);  // 18 code length codes, up to the one for length 1
    static const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    // Only lengths 1 and 9 get a code, one bit each: in canonical order 0 means length 1 and 1
    // means length 9.
    for (int symbol : order)
        w.put(symbol == 9 || symbol == 1 ? 1 : 0, 3);
    for (int i = 0; i < 257; ++i)
        w.put_code(1, 1);  // length 9
    w.put_code(0, 1);      // the distance code: length 1
    // With all 257 lengths equal, the canonical code of a symbol is its own value: byte 65 is
    // written as 001000001.
    for (size_t at = plain; at < stream.size(); ++at)
        w.put_code(stream[at], 9);
    w.put_code(256, 9);
    w.align();
    return w.out;
}

}  // namespace kit
