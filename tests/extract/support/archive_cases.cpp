// The table of archives every run of the extraction is checked against, in
// the unit tests (stand-in DOS) and end to end (the real installer builds).
#include "archive_cases.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "extract/archive_format.h"
#include "extract/decode_engine.h"
#include "spine/fatal_error.h"
#include "spine/state.h"

namespace fs = std::filesystem;

namespace kit {

namespace {

// The -1 and the empty text only fill the places where a failure has its error code and the
// argument of its message.
Expect success() { return {true, -1, {}}; }
// Compares addresses, so it tells which engine is selected at the moment of the call and nothing
// about how that engine behaves.
bool reference_engine() { return decode_engine == &zlib_engine; }
Expect failure(int16_t code, std::string arg) { return {false, code, std::move(arg)}; }

// The order matters to several cases. The data comes to 93010 bytes and so runs over more than two
// windows of 32768, L1.MAP is the last entry with data, and LAST.SAV behind it is never created
// while EMPTY.PAL is.
std::vector<Entry> happy_entries() {
    return {
        {"README.TXT", text("Kestrane\r\n")},
        {"DATA\\BIG.MAP", pattern(40000, 1)},           // over 32 KiB
        {"SOUND\\SPEECH\\TALK.VOC", smooth(50000, 2)},  // V, spans two windows
        {"EMPTY.PAL", {}},                              // size 0 in the middle
        {"DATA\\MAPS\\L1.MAP", pattern(3000, 4)},
        {"LAST.SAV", {}},  // size 0 at the end
    };
}

void put(const Disks& m, const Bytes& archive) { write_bytes(m.cd / ARCHIVE, archive); }

// This goes through the packer itself, at level 9, so it suits only names that the packer accepts.
void put_entries(const Disks& m, const std::vector<Entry>& entries) { put(m, cmp::build_archive(entries, 9)); }

// For names the tool refuses to pack.
void put_entries_unchecked(const Disks& m, const std::vector<Entry>& entries) {
    put(m, assemble(parts_of(entries)));
}

// Makes a check for an installation that broke off inside a file: the file is there but shorter
// than full_size, and INSTALL.DAT is missing because it belongs to a finished installation. The
// arguments are captured by value, since the check runs long after this function has returned.
std::function<void(const fs::path&)> partly(std::string file, size_t full_size) {
    return [file, full_size](const fs::path& c) {
        auto files = tree(c / "KESTRANE");
        // ASSERT_TRUE leaves the lambda, so the lookup below, which would insert an empty file for
        // a missing name and pass as shorter, is not reached.
        ASSERT_TRUE(files.count(file)) << file << " stays on disk";
        EXPECT_LT(files[file].size(), full_size) << file;
        EXPECT_FALSE(files.count("INSTALL.DAT"));
    };
}

// The files an archive should leave: every entry but the empty ones after the
// last file data, plus the new INSTALL.DAT.
void expect_installed(const fs::path& c, const std::vector<Entry>& entries) {
    auto files = tree(c / "KESTRANE");
    // Index of the last entry with data. In the happy archive it is 4, L1.MAP: EMPTY.PAL at 3 must
    // exist with size 0, while LAST.SAV at 5 must not exist.
    size_t last_data = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].data.empty())
            last_data = i;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string path = entries[i].name;
        // Archive names use backslashes, but the keys of tree() use forward slashes.
        std::replace(path.begin(), path.end(), '\\', '/');
        if (i > last_data && entries[i].data.empty()) {
            EXPECT_FALSE(files.count(path)) << path << " must not be created";
            continue;
        }
        ASSERT_TRUE(files.count(path)) << path;
        EXPECT_TRUE(files[path] == entries[i].data) << path << " differs";
        // Every file accounted for is taken out of the map, so whatever remains at the end is a
        // file that no entry explains.
        files.erase(path);
    }
    EXPECT_TRUE(files.count("INSTALL.DAT"));
    files.erase("INSTALL.DAT");
    for (auto& [name, data] : files)
        ADD_FAILURE() << "unexpected file " << name;
}

std::function<void(const fs::path&)> installed(std::vector<Entry> entries) {
    return [entries](const fs::path& c) { expect_installed(c, entries); };
}

std::function<void(const fs::path&)> nothing_written() {
    // Looks at the whole of C: and not just KESTRANE, so a file that landed outside the target
    // directory fails the check too.
    return [](const fs::path& c) { EXPECT_TRUE(tree(c).empty()); };
}

// Both the names and the contents must match exactly; one file too many fails as much as one
// missing.
std::function<void(const fs::path&)> only(std::map<std::string, Bytes> expect) {
    return [expect](const fs::path& c) { EXPECT_EQ(tree(c / "KESTRANE"), expect); };
}

Parts happy_parts() { return parts_of(happy_entries()); }

// The happy archive in stored blocks, with the length check of its second
// block broken: the stream fails after one full window has been written, and
// what the decoder held of the next one never reaches the disk.
Parts damaged_after_one_window() {
    // Level 0 gives stored blocks, whose length fields can be found and changed without decoding
    // any Huffman data.
    Parts p = parts_of(happy_entries(), 0);
    size_t pos = 0;
    uint32_t unpacked = 0;
    while (pos + 5 <= p.packed.size()) {
        // A stored block starts with one byte for its type, then LEN and its complement NLEN, two
        // bytes each with the low byte first, then LEN bytes of data. That is why the walk moves
        // on by 5 + len.
        uint32_t len = p.packed[pos + 1] | p.packed[pos + 2] << 8;
        // The sum counts the bytes of the blocks already passed. If the first block held 40000
        // bytes, the second would start beyond the 32768 of the first window, and its check would
        // be the one broken.
        if (unpacked > 32768) {
            p.packed[pos + 3] ^= 0x01;  // NLEN no longer the complement of LEN
            return p;
        }
        unpacked += len;
        pos += 5 + len;
    }
    ADD_FAILURE() << "no stored block starts after the first window";
    return p;
}

std::function<void(const fs::path&)> first_window_written() {
    return [](const fs::path& c) {
        auto files = tree(c / "KESTRANE");
        EXPECT_TRUE(files["README.TXT"] == text("Kestrane\r\n"));
        size_t dir_size = parts_of(happy_entries(), 0).dir_size;
        Bytes map = pattern(40000, 1);
        // The first window holds the directory, then the 10 bytes of README.TXT, then as much of
        // BIG.MAP as still fits. The directory's size is measured in the unpacked stream, so the
        // figure also holds for archives packed in another way.
        map.resize(32768 - dir_size - 10);
        EXPECT_TRUE(files["DATA/BIG.MAP"] == map) << "the first window's part of BIG.MAP, and no more";
        EXPECT_FALSE(files.count("SOUND/SPEECH/TALK.VOC"));
        EXPECT_FALSE(files.count("INSTALL.DAT"));
    };
}

Bytes unused_codes_archive(size_t plain) {
    Parts p = happy_parts();
    p.packed = deflate_with_unused_codes(p.stream, plain);
    // The new packed data has a different length, and the header field has to follow it. The
    // unpacked stream is unchanged, so the CRCs already in the parts remain right.
    p.packed_size = static_cast<uint32_t>(p.packed.size());
    return assemble(p);
}

// A stream of exactly 65536 bytes, so the final block ends on a window edge.
std::vector<Entry> window_edge_entries() {
    std::vector<Entry> e = {{"A.BIN", pattern(1000, 5)}, {"B.VOC", {}}};
    uint32_t dir_size = 0;
    // Only the directory's size is wanted here. B.VOC is still empty at this point, but giving it
    // data later changes just the values in its entry, not the entry's length.
    cmp::unpacked_stream(e, &dir_size);
    // Directory, 1000 bytes of A.BIN and this remainder add up to 65536, which is two windows of
    // 32768.
    e[1].data = smooth(65536 - dir_size - 1000, 6);
    return e;
}

// A directory over 32 KiB: hundreds of entries with long names.
std::vector<Entry> long_directory_entries() {
    std::vector<Entry> e;
    for (int i = 0; i < 600; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "LEVELS\\SECTOR%02d\\AREA_WITH_A_RATHER_LONG_DESCRIPTIVE_NAME_%03d.DAT", i / 50, i);
        // The sizes run from 0 to 6 and start over. The last entry, 599, has 4 bytes, so every
        // empty entry has file data somewhere after it and must be created.
        e.push_back({name, pattern(static_cast<size_t>(i % 7), static_cast<uint32_t>(i))});
    }
    return e;
}

// A directory over the 640 KiB a DOS machine could give it: one file, then
// thousands of empty entries after it, which are never made.
std::vector<Entry> huge_directory_entries() {
    std::vector<Entry> e = {{"README.TXT", text("r")}};
    for (int i = 0; i < 12000; ++i) {
        char name[80];
        // A name has 54 characters and a NUL, so 12000 of them take 660000 bytes, already more
        // than the 655360 of 640 KiB.
        std::snprintf(name, sizeof name, "LEVELS\\SECTOR%02d\\AREA_WITH_A_RATHER_LONG_NAME_%05d.DAT", i / 1000, i);
        e.push_back({name, {}});
    }
    return e;
}

// Builds an archive around a directory written byte by byte, for entries that a packer would not
// produce. Size and CRC of the directory are taken before the data is appended, because both cover
// the directory alone; packing comes last, when the stream is complete.
Bytes bare_directory_archive(std::function<void(Bytes&)> fill_dir, const Bytes& data) {
    Parts p{};
    fill_dir(p.stream);
    p.dir_size = static_cast<uint32_t>(p.stream.size());
    p.dir_crc = crc32_update(p.stream.data(), p.dir_size, 0);
    p.stream.insert(p.stream.end(), data.begin(), data.end());
    repack(p);
    return assemble(p);
}

uint32_t crc_of(const Bytes& b) { return crc32_update(b.data(), static_cast<uint32_t>(b.size()), 0); }

}  // namespace

const std::vector<ArchiveCase>& archive_cases() {
    // The table is built at the first call and kept. The two cases with unused Huffman codes ask
    // reference_engine() at that moment, so decode_engine has to be set before then. A row holds
    // the name, the set-up, the expected result and a check of C:, where nullptr means that the
    // disk's contents are left open.
    static const std::vector<ArchiveCase> table = {
        {"nested directories, V file over two windows, big and empty files",
         [](const Disks& m, Knobs&) { put_entries(m, happy_entries()); }, success(), installed(happy_entries())},
        {"directory over 32 KiB", [](const Disks& m, Knobs&) { put_entries(m, long_directory_entries()); }, success(),
         installed(long_directory_entries())},
        {"final block ends on a 32 KiB boundary", [](const Disks& m, Knobs&) { put_entries(m, window_edge_entries()); },
         success(), installed(window_edge_entries())},
        {"bytes after the stream, inside packed_size and after it",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             Bytes junk = pattern(9000, 7);
             // 300 bytes of junk are counted in packed_size, and the full 9000 follow behind the
             // packed data. The decoder must stop at the stream's own end in both respects.
             p.packed.insert(p.packed.end(), junk.begin(), junk.begin() + 300);
             p.packed_size += 300;
             p.after = junk;
             put(m, assemble(p));
         },
         success(), installed(happy_entries())},
        {"unpacked stream exactly dir_size long",
         [](const Disks& m, Knobs&) {
             // With no file data at all, NONE.TXT is an empty entry with nothing after it and is
             // not made, which leaves INSTALL.DAT alone.
             put(m, bare_directory_archive([](Bytes& d) { put_entry(d, 0, 0, "NONE.TXT"); }, {}));
         },
         success(), only({{"INSTALL.DAT", text("PATH=D:\\\r\nLANGUAGE=ENG\r\n")}})},
        {"packed_size beyond the file's end, the stream whole before it",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // The field promises 5000 bytes that the file does not have. The stream ends before
             // they would be needed, so this is no error.
             p.packed_size += 5000;
             put(m, assemble(p));
         },
         success(), installed(happy_entries())},
        {"directory over 640 KiB", [](const Disks& m, Knobs&) { put_entries_unchecked(m, huge_directory_entries()); },
         success(), installed(huge_directory_entries())},
        {"an empty entry after the last file data with a name that climbs out: never made, so never looked at",
         [](const Disks& m, Knobs&) {
             put_entries_unchecked(m, {{"A.TXT", text("a")}, {"..\\EVIL.TXT", {}}, {"CON", {}}});
         },
         success(), installed({{"A.TXT", text("a")}})},
        {"store level 0 (stored blocks)", [](const Disks& m, Knobs&) { put(m, cmp::build_archive(happy_entries(), 0)); },
         success(), installed(happy_entries())},

        {"archive missing", [](const Disks&, Knobs&) {}, failure(errReadFile, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"archive 8 bytes long", [](const Disks& m, Knobs&) { put(m, Bytes(8, 1)); },
         failure(errReadFile, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"packed_size too small",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // The archive is whole, but the decoder may not read past packed_size and runs dry,
             // which counts as damaged packed data and not as a read error.
             p.packed_size -= 200;
             put(m, assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nullptr},
        {"packed_size of 2 GiB or more: the decoder is given nothing",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // The lowest value with the top bit set, which would be negative as a signed 32-bit
             // number.
             p.packed_size = 0x80000000u;
             put(m, assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"file shorter than the stream needs",
         [](const Disks& m, Knobs&) {
             Bytes a = assemble(happy_parts());
             // Here the field is right and the file itself is 200 bytes short, so the same lack of
             // input is reported as a read error instead.
             a.resize(a.size() - 200);
             put(m, a);
         },
         failure(errReadFile, "KESTR_E1.CMP"), nullptr},
        {"damaged stream (block type 3)",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // In binary 111: the lowest bit marks the final block and the next two give type 3,
             // which Deflate reserves. The stream fails before it yields a single byte.
             p.packed[0] = 0x07;
             put(m, assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nothing_written()},
        // The reference refuses such a code; an engine that takes it installs what every CRC confirms.
        {"Huffman code with unused codes, every CRC right", [](const Disks& m, Knobs&) { put(m, unused_codes_archive(0)); },
         reference_engine() ? failure(errPackedRead, "D:\\KESTR_E1.CMP") : success(),
         reference_engine() ? nothing_written() : installed(happy_entries())},
        {"Huffman code with unused codes in a block after the first window",
         [](const Disks& m, Knobs&) { put(m, unused_codes_archive(40000)); },
         reference_engine() ? failure(errPackedRead, "D:\\KESTR_E1.CMP") : success(),
         reference_engine() ? first_window_written() : installed(happy_entries())},
        {"stream damaged after its first window",
         [](const Disks& m, Knobs&) { put(m, assemble(damaged_after_one_window())); },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), first_window_written()},
        {"dir_size 0",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             p.dir_size = 0;
             put(m, assemble(p));
         },
         failure(errNoMemory, "(none)"), nothing_written()},
        {"directory CRC made with zlib's inverted CRC",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // zlib's crc32 inverts the value before and after the calculation, whereas the
             // archive's CRC starts from 0 without that, so the two disagree on the same bytes.
             p.dir_crc = static_cast<uint32_t>(::crc32(0, p.stream.data(), p.dir_size));
             put(m, assemble(p));
         },
         failure(errCrc, ""), nothing_written()},
        {"file CRC wrong",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // The first four bytes of an entry are its size, so byte 4 is the first of the CRC.
             // The directory's CRC is then made anew and the stream packed again; otherwise the
             // directory check would fail first and the file's CRC would not be reached.
             p.stream[4] ^= 1;  // crc of README.TXT
             p.dir_crc = crc32_update(p.stream.data(), p.dir_size, 0);
             repack(p);
             put(m, assemble(p));
         },
         failure(errCrc, "C:\\KESTRANE\\README.TXT"), only({{"README.TXT", text("Kestrane\r\n")}})},
        {"a plain file where a directory must go",
         [](const Disks& m, Knobs&) {
             // DATA exists as a file, so it cannot become a directory. The error names the output
             // file, and the file in the way must keep its contents.
             write_bytes(m.c / "KESTRANE" / "DATA", text("in the way"));
             put_entries(m, {{"DATA\\X.TXT", text("x")}});
         },
         failure(errCreateFile, "C:\\KESTRANE\\DATA\\X.TXT"), only({{"DATA", text("in the way")}})},
        {"disk fills up",
         [](const Disks& m, Knobs& k) {
             put_entries(m, happy_entries());
             // README.TXT fits in 30000 bytes but the 40000 of BIG.MAP do not, so the write error
             // falls in the middle of that file and its first part stays.
             k.disk_limit = 30000;
         },
         failure(errWriteFile, "C:\\KESTRANE\\DATA\\BIG.MAP"), partly("DATA/BIG.MAP", 40000)},
        {"abort on the installation screen",
         [](const Disks& m, Knobs& k) {
             put_entries(m, happy_entries());
             // The second turn comes while BIG.MAP is being written, so that file must be left
             // incomplete.
             k.abort_at_turn = 2;
         },
         failure(errAborted, "(none)"), partly("DATA/BIG.MAP", 40000)},

        // Names from the disc never reach outside dest_dir.
        {"name climbing out with ..",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"OK.TXT", text("ok")}, {"..\\EVIL.TXT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\..\\EVIL.TXT"), only({{"OK.TXT", text("ok")}})},
        {"name climbing out with / and ..",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"A/../../EVIL.TXT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\A/../../EVIL.TXT"), nothing_written()},
        {"name with a leading separator",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"\\EVIL.TXT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\\\EVIL.TXT"), nothing_written()},
        {"name with a drive letter",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"C:\\EVIL.TXT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\C:\\EVIL.TXT"), nothing_written()},
        {"name with a control character",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"BAD\x01.TXT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\BAD\x01.TXT"), nothing_written()},
        {"DOS device as a directory",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"AUX\\FILE.TXT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\AUX\\FILE.TXT"), nothing_written()},
        {"DOS device with an extension",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"DATA\\NUL.DAT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\DATA\\NUL.DAT"), nothing_written()},
        {"empty component",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{"DATA\\\\X.TXT", text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\DATA\\\\X.TXT"), nothing_written()},
        {"output path longer than 79 characters",
         [](const Disks& m, Knobs&) { put_entries_unchecked(m, {{std::string(60, 'A') + "\\" + std::string(20, 'B'), text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\" + std::string(60, 'A') + "\\" + std::string(6, 'B')), nothing_written()},

        // The entry walk stays inside the directory.
        {"entry head cut off by the end of the directory",
         [](const Disks& m, Knobs&) {
             put(m, bare_directory_archive(
                        [](Bytes& d) {
                            put_entry(d, 2, crc_of(text("ab")), "A.TXT");
                            // Size 1 in four bytes and a single byte of the CRC, then the
                            // directory ends. A.TXT before it is complete and is written; the "c"
                            // left in the data must not be read as the rest of the entry.
                            d.insert(d.end(), {1, 0, 0, 0, 0});
                        },
                        text("abc")));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), only({{"A.TXT", text("ab")}})},
        {"name without NUL inside the directory",
         [](const Disks& m, Knobs&) {
             // The false leaves out the NUL. The file data follows at once in the stream, so a
             // search for the end of the name has to stop at dir_size and not run on into "abc".
             put(m, bare_directory_archive([](Bytes& d) { put_entry(d, 1, 0, "ENDLESS", false); },
                                           text("abc")));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"file bytes left over after the last entry",
         [](const Disks& m, Knobs&) {
             // A.TXT takes 2 of the 7 bytes and passes its CRC. The 5 that no entry claims still
             // make the installation fail, though the finished file stays.
             put(m, bare_directory_archive([](Bytes& d) { put_entry(d, 2, crc_of(text("ab")), "A.TXT"); },
                                           text("abEXTRA")));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), only({{"A.TXT", text("ab")}})},
        {"dir_size larger than the stream could produce",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // This is 16 bytes below 2 GiB, so it is positive even as a signed number and has to
             // be refused for its size alone.
             p.dir_size = 0x7FFFFFF0u;
             put(m, assemble(p));
         },
         failure(errNoMemory, "(none)"), nothing_written()},
        {"packed_size and dir_size both far beyond the archive's length",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             p.packed_size = 0x20000000u;
             // Deflate expands by at most about 1032 to 1, so the true packed data cannot fill
             // such a directory. The false packed_size of 512 MiB would allow it, which means the
             // limit has to come from the archive's real length.
             p.dir_size = static_cast<uint32_t>(p.packed.size() * 1032 + 1033);
             put(m, assemble(p));
         },
         failure(errNoMemory, "(none)"), nothing_written()},
        {"stream ends inside the directory",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // The header still gives the full dir_size while the packed stream is sound and
             // merely ends 3 bytes early, so the lack shows when the directory is read.
             p.stream.resize(p.dir_size - 3);
             repack(p);
             put(m, assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nothing_written()},

        // The end of the stream does not pass for success.
        {"stream ends inside a file",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // LAST.SAV has no data, so the last 100 bytes belong to L1.MAP. It gets 2900 of its
             // 3000 bytes, and the failure is reported as a wrong CRC of that file.
             p.stream.resize(p.stream.size() - 100);
             repack(p);
             put(m, assemble(p));
         },
         failure(errCrc, "C:\\KESTRANE\\DATA\\MAPS\\L1.MAP"), partly("DATA/MAPS/L1.MAP", 3000)},
        {"stream ends at a file boundary with files still to come",
         [](const Disks& m, Knobs&) {
             Parts p = happy_parts();
             // Cutting exactly the 3000 bytes of L1.MAP leaves every earlier file complete, so no
             // file CRC can reveal the loss; the entries still waiting for data must do so.
             p.stream.resize(p.stream.size() - 3000);  // DATA\MAPS\L1.MAP is missing
             repack(p);
             put(m, assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nullptr},
    };
    return table;
}

}  // namespace kit
