// run_install against a table of archives: what ends on disk, and for the
// faulty ones the error code and argument. The archives are made with the
// tool's writer, or by hand from its pieces where the tool cannot make the
// fault.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "archive_kit.h"
#include "extract/archive_format.h"
#include "extract/extract.h"
#include "flow/flow.h"
#include "host_dos.h"
#include "lang/lang.h"
#include "standins.h"

namespace fs = std::filesystem;
using kit::Bytes;
using kit::Entry;

namespace {

const char* const ARCHIVE = "KESTR_E1.CMP";

struct Expect {
    bool ok;
    int16_t code = -1;
    std::string arg;
};

Expect success() { return {true, -1, {}}; }
Expect failure(int16_t code, std::string arg) { return {false, code, std::move(arg)}; }

struct Case {
    const char* what;
    std::function<void(kit::Machine&)> setup;
    Expect expect;
    // What must (or must not) be on disk afterwards; C: folder given.
    std::function<void(const fs::path& c)> check;
};

std::vector<Entry> happy_entries()
{
    return {
        {"README.TXT", kit::text("Kestrane\r\n")},
        {"DATA\\BIG.MAP", kit::pattern(40000, 1)},          // over 32 KiB
        {"SOUND\\SPEECH\\TALK.VOC", kit::smooth(50000, 2)},  // V, spans two windows
        {"EMPTY.PAL", {}},                                  // size 0 in the middle
        {"DATA\\MAPS\\L1.MAP", kit::pattern(3000, 4)},
        {"LAST.SAV", {}},                                   // size 0 at the end
    };
}

void put(kit::Machine& m, const Bytes& archive) { m.put_archive(ARCHIVE, archive); }

void put_entries(kit::Machine& m, const std::vector<Entry>& entries) { put(m, cmp::build_archive(entries, 9)); }

// For names the tool refuses to pack.
void put_entries_unchecked(kit::Machine& m, const std::vector<Entry>& entries)
{
    put(m, kit::assemble(kit::parts_of(entries)));
}

std::function<void(const fs::path&)> partly(std::string file, size_t full_size)
{
    return [file, full_size](const fs::path& c) {
        auto files = kit::tree(c / "KESTRANE");
        ASSERT_TRUE(files.count(file)) << file << " stays on disk";
        EXPECT_LT(files[file].size(), full_size) << file;
        EXPECT_FALSE(files.count("INSTALL.DAT"));
    };
}

// The files an archive should leave: every entry but the empty ones after the
// last file data, plus the new INSTALL.DAT.
void expect_installed(const fs::path& c, const std::vector<Entry>& entries)
{
    auto files = kit::tree(c / "KESTRANE");
    size_t last_data = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].data.empty())
            last_data = i;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string path = entries[i].name;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (i > last_data && entries[i].data.empty()) {
            EXPECT_FALSE(files.count(path)) << path << " must not be created";
            continue;
        }
        ASSERT_TRUE(files.count(path)) << path;
        EXPECT_TRUE(files[path] == entries[i].data) << path << " differs";
        files.erase(path);
    }
    EXPECT_TRUE(files.count("INSTALL.DAT"));
    files.erase("INSTALL.DAT");
    for (auto& [name, data] : files)
        ADD_FAILURE() << "unexpected file " << name;
}

std::function<void(const fs::path&)> installed(std::vector<Entry> entries)
{
    return [entries](const fs::path& c) { expect_installed(c, entries); };
}

std::function<void(const fs::path&)> nothing_written()
{
    return [](const fs::path& c) { EXPECT_TRUE(kit::tree(c).empty()); };
}

std::function<void(const fs::path&)> only(std::map<std::string, Bytes> expect)
{
    return [expect](const fs::path& c) { EXPECT_EQ(kit::tree(c / "KESTRANE"), expect); };
}

kit::Parts happy_parts() { return kit::parts_of(happy_entries()); }

// A stream of exactly 65536 bytes, so the final block ends on a window edge.
std::vector<Entry> window_edge_entries()
{
    std::vector<Entry> e = {{"A.BIN", kit::pattern(1000, 5)}, {"B.VOC", {}}};
    uint32_t dir_size = 0;
    cmp::unpacked_stream(e, &dir_size);
    e[1].data = kit::smooth(65536 - dir_size - 1000, 6);
    return e;
}

// A directory over 32 KiB: hundreds of entries with long names.
std::vector<Entry> long_directory_entries()
{
    std::vector<Entry> e;
    for (int i = 0; i < 600; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "LEVELS\\SECTOR%02d\\AREA_WITH_A_RATHER_LONG_DESCRIPTIVE_NAME_%03d.DAT", i / 50, i);
        e.push_back({name, kit::pattern(static_cast<size_t>(i % 7), static_cast<uint32_t>(i))});
    }
    return e;
}

Bytes bare_directory_archive(std::function<void(Bytes&)> fill_dir, const Bytes& data)
{
    kit::Parts p{};
    fill_dir(p.stream);
    p.dir_size = static_cast<uint32_t>(p.stream.size());
    p.dir_crc = crc32_update(p.stream.data(), p.dir_size, 0);
    p.stream.insert(p.stream.end(), data.begin(), data.end());
    kit::repack(p);
    return kit::assemble(p);
}

uint32_t crc_of(const Bytes& b) { return crc32_update(b.data(), static_cast<uint32_t>(b.size()), 0); }

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"nested directories, V file over two windows, big and empty files",
         [](kit::Machine& m) { put_entries(m, happy_entries()); }, success(), installed(happy_entries())},
        {"directory over 32 KiB", [](kit::Machine& m) { put_entries(m, long_directory_entries()); }, success(),
         installed(long_directory_entries())},
        {"final block ends on a 32 KiB boundary", [](kit::Machine& m) { put_entries(m, window_edge_entries()); },
         success(), installed(window_edge_entries())},
        {"bytes after the stream, inside packed_size and after it",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             Bytes junk = kit::pattern(9000, 7);
             p.packed.insert(p.packed.end(), junk.begin(), junk.begin() + 300);
             p.packed_size += 300;
             p.after = junk;
             put(m, kit::assemble(p));
         },
         success(), installed(happy_entries())},
        {"unpacked stream exactly dir_size long",
         [](kit::Machine& m) {
             put(m, bare_directory_archive([](Bytes& d) { kit::put_entry(d, 0, 0, "NONE.TXT"); }, {}));
         },
         success(), only({{"INSTALL.DAT", kit::text("PATH=D:\\\r\nLANGUAGE=ENG\r\n")}})},
        {"store level 0 (stored blocks)", [](kit::Machine& m) { put(m, cmp::build_archive(happy_entries(), 0)); },
         success(), installed(happy_entries())},

        {"archive missing", [](kit::Machine&) {}, failure(errReadFile, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"archive 8 bytes long", [](kit::Machine& m) { put(m, Bytes(8, 1)); },
         failure(errReadFile, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"packed_size too small",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.packed_size -= 200;
             put(m, kit::assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nullptr},
        {"file shorter than the stream needs",
         [](kit::Machine& m) {
             Bytes a = kit::assemble(happy_parts());
             a.resize(a.size() - 200);
             put(m, a);
         },
         failure(errReadFile, "KESTR_E1.CMP"), nullptr},
        {"damaged stream (block type 3)",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.packed[0] = 0x07;
             put(m, kit::assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"dir_size 0",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.dir_size = 0;
             put(m, kit::assemble(p));
         },
         failure(errNoMemory, "(none)"), nothing_written()},
        {"directory CRC made with zlib's inverted CRC",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.dir_crc = static_cast<uint32_t>(::crc32(0, p.stream.data(), p.dir_size));
             put(m, kit::assemble(p));
         },
         failure(errCrc, ""), nothing_written()},
        {"file CRC wrong",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.stream[4] ^= 1;  // crc of README.TXT
             p.dir_crc = crc32_update(p.stream.data(), p.dir_size, 0);
             kit::repack(p);
             put(m, kit::assemble(p));
         },
         failure(errCrc, "C:\\KESTRANE\\README.TXT"), only({{"README.TXT", kit::text("Kestrane\r\n")}})},
        {"a plain file where a directory must go",
         [](kit::Machine& m) {
             kit::write_bytes(m.c() / "KESTRANE" / "DATA", kit::text("in the way"));
             put_entries(m, {{"DATA\\X.TXT", kit::text("x")}});
         },
         failure(errCreateFile, "C:\\KESTRANE\\DATA\\X.TXT"), only({{"DATA", kit::text("in the way")}})},
        {"disk fills up",
         [](kit::Machine& m) {
             put_entries(m, happy_entries());
             host_dos_disk_limit(30000);
         },
         failure(errWriteFile, "C:\\KESTRANE\\DATA\\BIG.MAP"), partly("DATA/BIG.MAP", 40000)},
        {"abort on the installation screen",
         [](kit::Machine& m) {
             put_entries(m, happy_entries());
             on_event_turn = [] {
                 if (standin_counters.event_turns == 2)
                     screen_result = 1;
             };
         },
         failure(errAborted, "(none)"), partly("DATA/BIG.MAP", 40000)},

        // Names from the disc never reach outside dest_dir.
        {"name climbing out with ..",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"OK.TXT", kit::text("ok")}, {"..\\EVIL.TXT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\..\\EVIL.TXT"), only({{"OK.TXT", kit::text("ok")}})},
        {"name climbing out with / and ..",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"A/../../EVIL.TXT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\A/../../EVIL.TXT"), nothing_written()},
        {"name with a leading separator",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"\\EVIL.TXT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\\\EVIL.TXT"), nothing_written()},
        {"name with a drive letter",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"C:\\EVIL.TXT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\C:\\EVIL.TXT"), nothing_written()},
        {"name with a control character",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"BAD\x01.TXT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\BAD\x01.TXT"), nothing_written()},
        {"DOS device as a directory",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"AUX\\FILE.TXT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\AUX\\FILE.TXT"), nothing_written()},
        {"DOS device with an extension",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"DATA\\NUL.DAT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\DATA\\NUL.DAT"), nothing_written()},
        {"empty component",
         [](kit::Machine& m) { put_entries_unchecked(m, {{"DATA\\\\X.TXT", kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\DATA\\\\X.TXT"), nothing_written()},
        {"output path longer than 79 characters",
         [](kit::Machine& m) { put_entries_unchecked(m, {{std::string(60, 'A') + "\\" + std::string(20, 'B'), kit::text("e")}}); },
         failure(errCreateFile, "C:\\KESTRANE\\" + std::string(60, 'A') + "\\" + std::string(6, 'B')), nothing_written()},

        // The entry walk stays inside the directory.
        {"entry head cut off by the end of the directory",
         [](kit::Machine& m) {
             put(m, bare_directory_archive(
                        [](Bytes& d) {
                            kit::put_entry(d, 2, crc_of(kit::text("ab")), "A.TXT");
                            d.insert(d.end(), {1, 0, 0, 0, 0});
                        },
                        kit::text("abc")));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), only({{"A.TXT", kit::text("ab")}})},
        {"name without NUL inside the directory",
         [](kit::Machine& m) {
             put(m, bare_directory_archive([](Bytes& d) { kit::put_entry(d, 1, 0, "ENDLESS", false); },
                                           kit::text("abc")));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nothing_written()},
        {"file bytes left over after the last entry",
         [](kit::Machine& m) {
             put(m, bare_directory_archive([](Bytes& d) { kit::put_entry(d, 2, crc_of(kit::text("ab")), "A.TXT"); },
                                           kit::text("abEXTRA")));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), only({{"A.TXT", kit::text("ab")}})},
        {"dir_size larger than the stream could produce",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.dir_size = 0x7FFFFFF0u;
             put(m, kit::assemble(p));
         },
         failure(errNoMemory, "(none)"), nothing_written()},
        {"packed_size and dir_size both far beyond the archive's length",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.packed_size = 0x20000000u;
             p.dir_size = static_cast<uint32_t>(p.packed.size() * 1032 + 1033);
             put(m, kit::assemble(p));
         },
         failure(errNoMemory, "(none)"), nothing_written()},
        {"stream ends inside the directory",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.stream.resize(p.dir_size - 3);
             kit::repack(p);
             put(m, kit::assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nothing_written()},

        // The end of the stream does not pass for success.
        {"stream ends inside a file",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.stream.resize(p.stream.size() - 100);
             kit::repack(p);
             put(m, kit::assemble(p));
         },
         failure(errCrc, "C:\\KESTRANE\\DATA\\MAPS\\L1.MAP"), partly("DATA/MAPS/L1.MAP", 3000)},
        {"stream ends at a file boundary with files still to come",
         [](kit::Machine& m) {
             kit::Parts p = happy_parts();
             p.stream.resize(p.stream.size() - 3000);  // DATA\MAPS\L1.MAP is missing
             kit::repack(p);
             put(m, kit::assemble(p));
         },
         failure(errPackedRead, "D:\\KESTR_E1.CMP"), nullptr},
    };
    return table;
}

void run_case(const Case& c)
{
    SCOPED_TRACE(c.what);
    kit::Machine m;
    standins_reset();
    c.setup(m);
    FatalError error{};
    bool failed = run_install_caught(&error);
    if (c.expect.ok) {
        EXPECT_FALSE(failed) << "fatal error " << error.code << " \"" << error.arg << '"';
    } else {
        ASSERT_TRUE(failed) << "expected fatal error " << c.expect.code;
        EXPECT_EQ(error.code, c.expect.code);
        EXPECT_EQ(error.arg, c.expect.arg);
    }
    if (c.check)
        c.check(m.c());
    // Whatever happened, nothing may land outside the destination.
    for (const auto& [path, data] : kit::tree(m.c()))
        EXPECT_EQ(path.rfind("KESTRANE/", 0), 0u) << "written outside dest_dir: " << path;
    EXPECT_FALSE(host_dos_escape_seen());
}

// Whether a file goes through the running sum is decided once, from its own
// name as stored: neither the display's upper-casing of the shown path nor a
// dot in the install directory's name may change it half way.
TEST(RunInstall, FilterChoiceIsTheFilesOwnAndFixed)
{
    struct Naming {
        const char* dest;
        const char* name;
    } namings[] = {{"C:\\KESTRANE", "SOUND\\intro.voc"}, {"C:\\KEST.VER", "README"}, {"C:\\KEST.VER", "DATA\\LEVEL"}};
    for (const auto& c : namings) {
        SCOPED_TRACE(c.name);
        kit::Machine m;
        standins_reset();
        std::strcpy(dest_dir, c.dest);
        fs::create_directories(m.c() / (c.dest + 3));
        Bytes data = kit::smooth(80000, 3);
        put_entries_unchecked(m, {{c.name, data}});
        FatalError e{};
        ASSERT_FALSE(run_install_caught(&e)) << e.code << ' ' << e.arg;
        std::string path = std::string(c.dest + 3) + "/" + c.name;
        std::replace(path.begin(), path.end(), '\\', '/');
        for (char& ch : path)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));  // DOS makes names upper case
        EXPECT_TRUE(kit::read_bytes(m.c() / path) == data);
    }
}

TEST(RunInstall, TableOfArchives)
{
    for (const Case& c : cases())
        run_case(c);
}

}  // namespace
