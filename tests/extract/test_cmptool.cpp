// The CD maker's tool as its users run it.
#include <gtest/gtest.h>

#include <functional>

#include "archive_kit.h"
#include "extract/archive_format.h"

namespace fs = std::filesystem;
using kit::Bytes;

namespace {

using Result = kit::CommandResult;

// The arguments are pasted into the command line as they stand, so paths must go through q first.
Result cmptool(const std::string& args) { return kit::run_command(std::string(CMPTOOL_PATH) + " " + args); }

// Single quotes keep spaces and backslashes in a path literal; the path itself must hold no single
// quote.
std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// A small game tree with mixed case, nested folders and an empty file. The archive lies beside the
// game folder, not in it, so packing does not meet its own output.
struct Folder {
    kit::TempDir tmp{"kt-cmptool"};
    fs::path game() const { return tmp.path / "game"; }
    fs::path archive() const { return tmp.path / "KESTR_E2.CMP"; }
    Folder() {
        kit::write_bytes(game() / "readme.txt", kit::text("hello\r\n"));
        kit::write_bytes(game() / "Data" / "Maps" / "l1.map", kit::pattern(70000, 3));
        kit::write_bytes(game() / "sound" / "intro.voc", kit::smooth(40000, 1));
        kit::write_bytes(game() / "empty.pal", {});
    }
};

TEST(Cmptool, PackListTestUnpackRoundTrip) {
    Folder f;
    Result pack = cmptool("pack --level 6 " + q(f.game()) + " " + q(f.archive()));
    ASSERT_EQ(pack.status, 0) << pack.out;

    Result list = cmptool("list " + q(f.archive()));
    ASSERT_EQ(list.status, 0) << list.out;
    // Upper case, backslashes, sorted; the V file's CRC covers stored bytes.
    size_t a = list.out.find("DATA\\MAPS\\L1.MAP"), b = list.out.find("EMPTY.PAL"),
           c = list.out.find("README.TXT"), d = list.out.find("SOUND\\INTRO.VOC");
    ASSERT_NE(a, std::string::npos) << list.out;
    EXPECT_TRUE(a < b && b < c && c < d) << list.out;
    EXPECT_NE(list.out.find("     70000  "), std::string::npos) << list.out;
    // 7 bytes of readme, 70000 of map, 40000 of sound and 0 of palette make 110007; the empty file
    // still counts as one of the four.
    EXPECT_NE(list.out.find("4 files, 110007 bytes unpacked"), std::string::npos) << list.out;

    Result test = cmptool("test " + q(f.archive()));
    EXPECT_EQ(test.status, 0) << test.out;
    EXPECT_NE(test.out.find("OK, 4 files"), std::string::npos) << test.out;

    fs::path out = f.tmp.path / "out";
    Result unpack = cmptool("unpack " + q(f.archive()) + " " + q(out));
    ASSERT_EQ(unpack.status, 0) << unpack.out;
    auto files = kit::tree(out);
    // Counted before the lookups below, because indexing the map with a missing name would add an
    // empty entry.
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(files["DATA/MAPS/L1.MAP"], kit::pattern(70000, 3));
    EXPECT_EQ(files["SOUND/INTRO.VOC"], kit::smooth(40000, 1));
    EXPECT_EQ(files["README.TXT"], kit::text("hello\r\n"));
    // Looked up with count, since indexing would give empty bytes for a missing file as well as
    // for an empty one.
    EXPECT_TRUE(files.count("EMPTY.PAL"));

    // The V file really travels as differences: it packs far smaller.
    Bytes archive = kit::read_bytes(f.archive());
    EXPECT_LT(archive.size(), 70000u);
}

TEST(Cmptool, FaultsNameTheFileAndFail) {
    Folder f;
    ASSERT_EQ(cmptool("pack " + q(f.game()) + " " + q(f.archive())).status, 0);
    Bytes good = kit::read_bytes(f.archive());
    // The offsets follow the 12-byte header: packed size from 0, directory size from 4, directory
    // CRC from 8, then the packed stream from 12. A first stream byte of 0x07 has its three low
    // bits set, which Deflate reads as a final block of type 3, a type it does not have. Cutting
    // 50 bytes off the end leaves the header promising more packed data than the file holds.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
    } cases[] = {
        {"short file", [](Bytes& b) { b.resize(8); }, "shorter than the 12-byte header"},
        {"cut packed data", [](Bytes& b) { b.resize(b.size() - 50); }, "bytes before the packed data does"},
        {"packed size too small", [](Bytes& b) { b[0] = static_cast<uint8_t>(b[0] - 60); b[1] = 0; },
         "packed size too small"},
        {"damaged stream", [](Bytes& b) { b[12] = 0x07; }, "damaged packed data"},
        {"directory CRC", [](Bytes& b) { b[8] ^= 1; }, "directory has a CRC error"},
        {"directory size 0", [](Bytes& b) { b[4] = b[5] = b[6] = b[7] = 0; }, "directory size is 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so no fault carries over into the next.
        Bytes bad = good;
        c.damage(bad);
        fs::path p = f.tmp.path / "BAD.CMP";
        kit::write_bytes(p, bad);
        // The listing is held to the same faults as the test command: both must exit with 1 and
        // name the archive and the fault.
        for (const char* command : {"test ", "list "}) {
            Result r = cmptool(command + q(p));
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.out.find(p.string()), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        }
        fs::path out = f.tmp.path / "never";
        EXPECT_EQ(cmptool("unpack " + q(p) + " " + q(out)).status, 1);
        EXPECT_TRUE(kit::tree(out).empty()) << "nothing is written from a bad archive";
    }

    // A file CRC made wrong by hand: the tool's checks are the installer's.
    kit::Parts parts = kit::parts_of({{"A.TXT", kit::text("abc")}});
    // The flipped byte lies in the directory at the head of the stream, in the entry of A.TXT. The
    // directory CRC is then taken again over the changed bytes, so that check passes and only the
    // file's own CRC is left to disagree. The order matters: change, CRC, repack, assemble.
    parts.stream[4] ^= 0xFF;
    parts.dir_crc = crc32_update(parts.stream.data(), parts.dir_size, 0);
    kit::repack(parts);
    kit::write_bytes(f.tmp.path / "CRC.CMP", kit::assemble(parts));
    Result crc = cmptool("test " + q(f.tmp.path / "CRC.CMP"));
    EXPECT_EQ(crc.status, 1);
    EXPECT_NE(crc.out.find("\"A.TXT\" has a CRC error"), std::string::npos) << crc.out;

    Result missing = cmptool("test " + q(f.tmp.path / "NONE.CMP"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("NONE.CMP: cannot open"), std::string::npos) << missing.out;
}

TEST(Cmptool, RefusesNamesTheInstallerRefuses) {
    // DOS keeps device names such as CON and AUX for itself, with or without an extension and in
    // any folder. A colon belongs after a drive letter, and a tab is a control character.
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"con.txt", "would be refused"}, {"dir/aux", "would be refused"}, {"a:b.txt", "would be refused"}, {"tab\tname", "would be refused"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh tree for each case leaves the one bad name as the only cause of a refusal.
        Folder f;
        kit::write_bytes(f.game() / c.file, kit::text("x"));
        Result r = cmptool("pack " + q(f.game()) + " " + q(f.archive()));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // A refused pack must leave no archive behind, not even a partial one.
        EXPECT_FALSE(fs::exists(f.archive()));
    }
    Folder f;
    kit::write_bytes(f.game() / std::string(77, 'n'), kit::text("x"));
    Result r = cmptool("pack " + q(f.game()) + " " + q(f.archive()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("too long"), std::string::npos) << r.out;
    // A second tree is needed, as the long name in the first would be refused again.
    Folder g;
    // The tree already holds readme.txt, and both names become README.TXT in upper case. The two
    // can exist side by side only where the host's file system tells case apart.
    kit::write_bytes(g.game() / "Readme.txt", kit::text("x"));
    r = cmptool("pack " + q(g.game()) + " " + q(g.archive()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("clash"), std::string::npos) << r.out;
}

TEST(Cmptool, HelpAndUsage) {
    Result help = cmptool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("cmptool pack"), std::string::npos);
    // Status 2 stands for a command line that cannot be used, against 1 for a job that failed.
    // Level 12 is beyond Deflate's highest level, 9, and must be refused as usage rather than as a
    // failure to read the folder a.
    EXPECT_EQ(cmptool("").status, 2);
    EXPECT_EQ(cmptool("frobnicate x").status, 2);
    EXPECT_EQ(cmptool("pack --level 12 a b").status, 2);
}

}  // namespace
