// The CD maker's tool as its users run it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

#include "archive_cases.h"
#include "archive_kit.h"
#include "cmp_archive.h"
#include "extract/archive_format.h"
#include "extract/decode_engine.h"

namespace fs = std::filesystem;
using kit::Bytes;

namespace {

using Result = kit::CommandResult;

Result cmptool(const std::string& args) { return kit::run_command(std::string(CMPTOOL_PATH) + " " + args); }

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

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
    EXPECT_NE(list.out.find("4 files, 110007 bytes unpacked"), std::string::npos) << list.out;

    Result test = cmptool("test " + q(f.archive()));
    EXPECT_EQ(test.status, 0) << test.out;
    EXPECT_NE(test.out.find("OK, 4 files"), std::string::npos) << test.out;

    fs::path out = f.tmp.path / "out";
    Result unpack = cmptool("unpack " + q(f.archive()) + " " + q(out));
    ASSERT_EQ(unpack.status, 0) << unpack.out;
    auto files = kit::tree(out);
    EXPECT_EQ(files.size(), 4u);
    EXPECT_EQ(files["DATA/MAPS/L1.MAP"], kit::pattern(70000, 3));
    EXPECT_EQ(files["SOUND/INTRO.VOC"], kit::smooth(40000, 1));
    EXPECT_EQ(files["README.TXT"], kit::text("hello\r\n"));
    EXPECT_TRUE(files.count("EMPTY.PAL"));

    // The V file really travels as differences: it packs far smaller.
    Bytes archive = kit::read_bytes(f.archive());
    EXPECT_LT(archive.size(), 70000u);
}

// Into a folder that already holds some of the files: those are replaced,
// the others made, and what the archive does not name is left alone.
TEST(Cmptool, UnpackReplacesPlainFilesOfTheSameName) {
    Folder f;
    ASSERT_EQ(cmptool("pack " + q(f.game()) + " " + q(f.archive())).status, 0);
    fs::path out = f.tmp.path / "out";
    kit::write_bytes(out / "README.TXT", kit::text("an older readme, longer than the new one"));
    kit::write_bytes(out / "DATA" / "MAPS" / "L1.MAP", kit::text("old map"));
    kit::write_bytes(out / "SAVE.GAM", kit::text("mine"));
    Result unpack = cmptool("unpack " + q(f.archive()) + " " + q(out));
    ASSERT_EQ(unpack.status, 0) << unpack.out;
    auto files = kit::tree(out);
    EXPECT_EQ(files.size(), 5u);
    EXPECT_EQ(files["README.TXT"], kit::text("hello\r\n"));
    EXPECT_EQ(files["DATA/MAPS/L1.MAP"], kit::pattern(70000, 3));
    EXPECT_EQ(files["SOUND/INTRO.VOC"], kit::smooth(40000, 1));
    EXPECT_EQ(files["SAVE.GAM"], kit::text("mine"));
}

TEST(Cmptool, FaultsNameTheFileAndFail) {
    Folder f;
    ASSERT_EQ(cmptool("pack " + q(f.game()) + " " + q(f.archive())).status, 0);
    Bytes good = kit::read_bytes(f.archive());
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
    } cases[] = {
        {"short file", [](Bytes& b) { b.resize(8); }, "shorter than the 12-byte header"},
        {"cut packed data", [](Bytes& b) { b.resize(b.size() - 50); }, "the file ends before the packed data does"},
        {"packed size too small", [](Bytes& b) { b[0] = static_cast<uint8_t>(b[0] - 60); b[1] = 0; },
         "packed size too small"},
        {"damaged stream", [](Bytes& b) { b[12] = 0x07; }, "damaged packed data"},
        {"directory CRC", [](Bytes& b) { b[8] ^= 1; }, "directory has a CRC error"},
        {"directory size 0", [](Bytes& b) { b[4] = b[5] = b[6] = b[7] = 0; }, "directory size is 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.damage(bad);
        fs::path p = f.tmp.path / "BAD.CMP";
        kit::write_bytes(p, bad);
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
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"con.txt", "would be refused"}, {"dir/aux", "would be refused"}, {"a:b.txt", "would be refused"}, {"tab\tname", "would be refused"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Folder f;
        kit::write_bytes(f.game() / c.file, kit::text("x"));
        Result r = cmptool("pack " + q(f.game()) + " " + q(f.archive()));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(f.archive()));
    }
    Folder f;
    kit::write_bytes(f.game() / std::string(77, 'n'), kit::text("x"));
    Result r = cmptool("pack " + q(f.game()) + " " + q(f.archive()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("too long"), std::string::npos) << r.out;
    // Every name DOS refuses, each with its reason, all in one run.
    Folder h;
    const char* bad[] = {"A+B.TXT", "NOTES[1].TXT", "semi;colon", "\xe6\x97\xa5\xe6\x9c\xac.txt"};
    const char* reasons[] = {"'+' is a character DOS refuses", "'[' is a character DOS refuses",
                             "';' is a character DOS refuses", "code page 437"};
    for (const char* name : bad)
        kit::write_bytes(h.game() / name, kit::text("x"));
    // 67 characters fit under C:\KESTRANE\ in 79; 68 do not.
    kit::write_bytes(h.game() / (std::string(63, 'f') + ".txt"), kit::text("x"));
    kit::write_bytes(h.game() / (std::string(64, 'g') + ".txt"), kit::text("x"));
    r = cmptool("pack " + q(h.game()) + " " + q(h.archive()));
    EXPECT_EQ(r.status, 1) << r.out;
    for (const char* reason : reasons)
        EXPECT_NE(r.out.find(reason), std::string::npos) << reason << "\n"
                                                         << r.out;
    EXPECT_NE(r.out.find("GGGG.TXT\" would be refused by the installer: too long: under the default folder "
                         "C:\\KESTRANE the output path would be 80 characters long"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("FFFF.TXT"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(h.archive()));
    EXPECT_FALSE(fs::exists(h.tmp.path / "KESTR_E2.CMP.part"));

    Folder g;
    kit::write_bytes(g.game() / "Readme.txt", kit::text("x"));
    r = cmptool("pack " + q(g.game()) + " " + q(g.archive()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("clash"), std::string::npos) << r.out;
    // A file and a folder that upper case names alike: the installer could
    // not make the folder.
    Folder k;
    kit::write_bytes(k.game() / "DATA", kit::text("x"));
    r = cmptool("pack " + q(k.game()) + " " + q(k.archive()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("upper case makes its folder \"DATA\" the name of the file"), std::string::npos) << r.out;
}

// cmptool test passes exactly the archives the installer installs, over the
// whole table of archives; only the cases whose fault lies in the disk or
// the user are left out.
TEST(Cmptool, TestPassesWhatTheInstallerInstalls) {
    for (const kit::ArchiveCase& c : kit::archive_cases()) {
        kit::TempDir tmp("kt-cmptool");
        kit::Disks disks{tmp.path / "c", tmp.path / "d"};
        fs::create_directories(disks.c / "KESTRANE");
        fs::create_directories(disks.cd);
        kit::Knobs knobs;
        c.setup(disks, knobs);
        if (knobs.disk_limit || knobs.abort_at_turn || !kit::tree(disks.c).empty())
            continue;
        SCOPED_TRACE(c.what);
        Result r = cmptool("test " + q(disks.cd / kit::ARCHIVE));
        EXPECT_EQ(r.status, c.expect.ok ? 0 : 1) << r.out;
    }
}

// Every input is refused at once unless it is a regular file: a FIFO
// without a writer, a device, a folder. `timeout` ends a run that waits.
TEST(Cmptool, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
    kit::TempDir tmp("kt-cmptool");
    fs::path fifo = tmp.path / "KESTR_E1.CMP";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(tmp.path / "FOLDER.CMP");
    struct Case {
        fs::path input;
        const char* kind;
    } cases[] = {{fifo, "a FIFO"}, {"/dev/zero", "a device"}, {tmp.path / "FOLDER.CMP", "a folder"}};
    for (const auto& c : cases)
        for (const char* command : {"test ", "list ", "unpack "}) {
            SCOPED_TRACE(std::string(command) + c.input.string());
            std::string out = command == std::string("unpack ") ? " " + q(tmp.path / "out") : "";
            Result r = kit::run_command("timeout 20 " + std::string(CMPTOOL_PATH) + " " + command + q(c.input) + out);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.out.find(c.input.string() + ": " + c.kind + ", not a regular file: refused"), std::string::npos)
                << r.out;
            EXPECT_FALSE(fs::exists(tmp.path / "out" / "KESTR_E1.CMP"));
        }
}

// pack writes a new archive or replaces a regular file, and nothing else;
// a write that fails says why.
TEST(Cmptool, PackReplacesOnlyARegularFileAndSaysWhyAWriteFails) {
    Folder f;
    kit::TempDir outside("kt-cmptool-outside");
    kit::write_bytes(outside.path / "victim", kit::text("keep"));
    fs::path fifo = f.tmp.path / "FIFO.CMP";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(f.tmp.path / "FOLDER.CMP");
    fs::create_symlink(outside.path / "victim", f.tmp.path / "LINK.CMP");
    struct Case {
        fs::path archive;
        const char* told;
    } cases[] = {
        {fifo, "FIFO.CMP: a FIFO, not a regular file: refused (nothing written)"},
        {f.tmp.path / "FOLDER.CMP", "FOLDER.CMP: a folder, not a regular file: refused (nothing written)"},
        {f.tmp.path / "LINK.CMP", "LINK.CMP: a symbolic link, not a regular file: refused (nothing written)"},
        {f.tmp.path / "none" / "KESTR_E1.CMP", "KESTR_E1.CMP: cannot write: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.string());
        Result r = kit::run_command("timeout 20 " + std::string(CMPTOOL_PATH) + " pack " + q(f.game()) + " " + q(c.archive));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.told), std::string::npos) << r.out;
    }
    struct stat st {};
    EXPECT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_directory(f.tmp.path / "FOLDER.CMP"));
    EXPECT_TRUE(fs::is_empty(f.tmp.path / "FOLDER.CMP"));
    EXPECT_TRUE(fs::is_symlink(f.tmp.path / "LINK.CMP"));
    EXPECT_EQ(kit::tree(outside.path), (std::map<std::string, Bytes>{{"victim", kit::text("keep")}}));
    // A regular file is replaced, and nothing is left beside it.
    kit::write_bytes(f.archive(), kit::text("old"));
    ASSERT_EQ(cmptool("pack " + q(f.game()) + " " + q(f.archive())).status, 0);
    EXPECT_EQ(cmptool("test " + q(f.archive())).status, 0);
    for (const auto& e : fs::directory_iterator(f.tmp.path))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// Names DOS takes but its users trip over, and folders an archive cannot
// hold: packed, each named in a warning.
TEST(Cmptool, PackWarnsOfNamesThatAreNot83AndOfEmptyFolders) {
    Folder f;
    kit::write_bytes(f.game() / "LongFileName.txt", kit::text("l"));
    kit::write_bytes(f.game() / "a b.txt", kit::text("a"));
    kit::write_bytes(f.game() / ".hidden", kit::text("h"));
    kit::write_bytes(f.game() / "Saves.Folder" / "S1.SAV", kit::text("s"));
    kit::write_bytes(f.game() / "Saves.Folder" / "S2.SAV", kit::text("s"));
    fs::create_directories(f.game() / "EMPTY");
    fs::create_directories(f.game() / "OUTER" / "INNER");
    Result r = cmptool("pack " + q(f.game()) + " " + q(f.archive()));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string warned[] = {
        (f.game() / "LongFileName.txt").string() + ": \"LONGFILENAME.TXT\" is not an 8.3 DOS name",
        (f.game() / "a b.txt").string() + ": \"A B.TXT\" is not an 8.3 DOS name",
        (f.game() / ".hidden").string() + ": \".HIDDEN\" is not an 8.3 DOS name",
        (f.game() / "Saves.Folder").string() + ": \"SAVES.FOLDER\" is not an 8.3 DOS name",
        (f.game() / "EMPTY").string() + ": a folder with no file in it: left out",
        (f.game() / "OUTER").string() + ": a folder with no file in it: left out",
        (f.game() / "OUTER" / "INNER").string() + ": a folder with no file in it: left out",
    };
    for (const std::string& w : warned)
        EXPECT_NE(r.out.find("cmptool: warning: " + w), std::string::npos) << w << "\n"
                                                                           << r.out;
    size_t warnings = 0;
    for (size_t at = r.out.find("warning:"); at != std::string::npos; at = r.out.find("warning:", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, std::size(warned)) << "one warning for each, none for 8.3 names and filled folders\n"
                                           << r.out;
    Result list = cmptool("list " + q(f.archive()));
    EXPECT_NE(list.out.find("SAVES.FOLDER\\S2.SAV"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("9 files"), std::string::npos) << list.out;
}

// Names outside ASCII travel in code page 437, as the installer reads them.
TEST(Cmptool, NamesTravelInCodePage437) {
    kit::TempDir tmp("kt-cmptool");
    kit::write_bytes(tmp.path / "game" / "caf\xc3\xa9.txt", kit::text("x"));
    ASSERT_EQ(cmptool("pack " + q(tmp.path / "game") + " " + q(tmp.path / "KESTR_E1.CMP")).status, 0);
    Bytes archive = kit::read_bytes(tmp.path / "KESTR_E1.CMP");
    std::string stored;
    cmp::read_archive(archive, [&](const cmp::ListedEntry& e, const Bytes&) { stored = e.name; });
    EXPECT_EQ(stored, "CAF\x82.TXT");
    Result unpack = cmptool("unpack " + q(tmp.path / "KESTR_E1.CMP") + " " + q(tmp.path / "out"));
    ASSERT_EQ(unpack.status, 0) << unpack.out;
    EXPECT_TRUE(fs::exists(tmp.path / "out" / "CAF\xc3\xa9.TXT"));
}

// Links in the folder being packed, the archive inside it, its name, and the
// line that sums the pack up.
TEST(Cmptool, PackSaysWhatItLeavesOutAndWhatItMade) {
    Folder f;
    kit::TempDir outside("kt-cmptool-outside");
    kit::write_bytes(outside.path / "secret" / "S.TXT", kit::text("s"));
    fs::create_directory_symlink(outside.path / "secret", f.game() / "linked");
    Result r = cmptool("pack " + q(f.game()) + " " + q(f.archive()));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("linked: a symbolic link to a folder: refused, not followed"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(f.archive()));
    fs::remove(f.game() / "linked");

    // Written into the folder it packs, twice: never packed into itself.
    fs::path inside = f.game() / "KESTR_E2.CMP";
    for (int round = 0; round < 2; ++round) {
        r = cmptool("pack " + q(f.game()) + " " + q(inside));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    EXPECT_NE(r.out.find("left out: it is the archive being written"), std::string::npos) << r.out;
    cmp::ArchiveInfo info = cmp::read_archive(kit::read_bytes(inside), {});
    EXPECT_EQ(info.entry_count, 4u);
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": 4 files, 110007 bytes packed into " + std::to_string(fs::file_size(inside)) + " bytes ("),
              std::string::npos)
        << r.out;

    for (const char* name : {"game.cmp", "KESTR_X1.CMP", "KESTR_E4.CMP", "KESTR_E1.ZIP"}) {
        SCOPED_TRACE(name);
        r = cmptool("pack " + q(f.game()) + " " + q(f.tmp.path / name));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("warning: "), std::string::npos) << r.out;
    }
    r = cmptool("pack " + q(f.game()) + " " + q(f.tmp.path / "kestr_d3.cmp"));
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
}

// Every level packs what the reference engine reads back as it went in; the
// higher levels pack smaller.
TEST(Cmptool, EveryLevelReadsBackThroughZlib) {
    Folder f;
    const DecodeEngine* build_engine = decode_engine;
    decode_engine = &zlib_engine;
    size_t smallest_low = 0;
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(cmptool("pack --level " + std::to_string(level) + " " + q(f.game()) + " " + q(f.archive())).status,
                  0);
        Bytes archive = kit::read_bytes(f.archive());
        std::map<std::string, Bytes> files;
        cmp::read_archive(archive, [&](const cmp::ListedEntry& e, const Bytes& d) { files[e.name] = d; });
        EXPECT_EQ(files["DATA\\MAPS\\L1.MAP"], kit::pattern(70000, 3));
        EXPECT_EQ(files["SOUND\\INTRO.VOC"], kit::smooth(40000, 1));
        EXPECT_EQ(files["README.TXT"], kit::text("hello\r\n"));
        EXPECT_TRUE(files.count("EMPTY.PAL"));
        if (level == 1)
            smallest_low = archive.size();
        if (level == 12) {
            EXPECT_LT(archive.size(), smallest_low);
        }
    }
    decode_engine = build_engine;
}

// Links already in the target: a folder link, a file link, a dangling link,
// and a FIFO. None is followed or opened; the entry is named, and nothing in
// the target or outside it changes.
TEST(Cmptool, UnpackFollowsNoLinkAndChangesNothingOnRefusal) {
    Folder f;
    ASSERT_EQ(cmptool("pack " + q(f.game()) + " " + q(f.archive())).status, 0);
    struct Case {
        const char* what;
        std::function<void(const fs::path& target, const fs::path& outside)> plant;
        const char* refused;  // the entry the message names
    } cases[] = {
        {"folder link", [](const fs::path& t, const fs::path& o) { fs::create_directory_symlink(o, t / "DATA"); },
         "/DATA: a symbolic link is in the way"},
        {"folder link deeper",
         [](const fs::path& t, const fs::path& o) {
             fs::create_directories(t / "DATA");
             fs::create_directory_symlink(o, t / "DATA" / "MAPS");
         },
         "/DATA/MAPS: a symbolic link is in the way"},
        {"file link", [](const fs::path& t, const fs::path& o) { fs::create_symlink(o / "victim", t / "README.TXT"); },
         "/README.TXT: a symbolic link is in the way"},
        {"dangling link",
         [](const fs::path& t, const fs::path& o) { fs::create_symlink(o / "made_outside", t / "README.TXT"); },
         "/README.TXT: a symbolic link is in the way"},
        {"FIFO", [](const fs::path& t, const fs::path&) { ASSERT_EQ(mkfifo((t / "README.TXT").c_str(), 0644), 0); },
         "/README.TXT: not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::TempDir outside("kt-cmptool-outside");
        kit::write_bytes(outside.path / "victim", kit::text("keep"));
        fs::path target = f.tmp.path / "target";
        fs::remove_all(target);
        fs::create_directories(target);
        kit::write_bytes(target / "KEPT.TXT", kit::text("old"));
        c.plant(target, outside.path);
        std::vector<std::string> before;
        for (const auto& e : fs::recursive_directory_iterator(target))
            before.push_back(e.path().string());
        Result r = cmptool("unpack " + q(f.archive()) + " " + q(target));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(target.string() + c.refused), std::string::npos) << r.out;
        auto out = kit::tree(outside.path);
        EXPECT_EQ(out.size(), 1u);
        EXPECT_EQ(out["victim"], kit::text("keep"));
        std::vector<std::string> after;
        for (const auto& e : fs::recursive_directory_iterator(target))
            after.push_back(e.path().string());
        EXPECT_EQ(after, before) << "the target is as it was";
        EXPECT_EQ(kit::read_bytes(target / "KEPT.TXT"), kit::text("old"));
    }
}

// A bad archive found out only at its end: the files before the fault were
// never put in place, and an existing file of the same name keeps its bytes.
TEST(Cmptool, UnpackOfAnArchiveBadAtItsEndChangesNothing) {
    Folder f;
    kit::Parts parts = kit::parts_of({{"A.TXT", kit::text("first")}, {"B\\C.BIN", kit::pattern(90000, 4)}});
    parts.stream.back() ^= 1;  // the last file's CRC fails
    kit::repack(parts);
    kit::write_bytes(f.archive(), kit::assemble(parts));
    fs::path target = f.tmp.path / "target";
    kit::write_bytes(target / "A.TXT", kit::text("mine"));
    Result r = cmptool("unpack " + q(f.archive()) + " " + q(target));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("\"B\\C.BIN\" has a CRC error"), std::string::npos) << r.out;
    auto files = kit::tree(target);
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(files["A.TXT"], kit::text("mine"));
    EXPECT_TRUE(kit::dirs(target).empty());
}

// Peak resident memory of a command, in KiB.
long peak_kib(const std::string& command, int* status) {
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", (command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    struct rusage use {};
    int raw = 0;
    wait4(pid, &raw, 0, &use);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return use.ru_maxrss;
}

// A small archive whose one entry claims 3 GiB and whose stream unpacks to
// 600 MB of zeros: read in bounded memory to its fault, which is named.
TEST(Cmptool, HostileArchiveReadsInBoundedMemory) {
    kit::TempDir tmp("kt-cmptool");
    Bytes dir;
    kit::put_entry(dir, 3u << 30, 0x12345678u, "BIG.BIN");
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes packed;
    std::vector<uint8_t> zeros(1 << 20), out(1 << 16);
    auto pump = [&](uint8_t* in, size_t n, int flush) {
        z.next_in = in;
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    pump(dir.data(), dir.size(), Z_NO_FLUSH);
    for (int i = 0; i < 600; ++i)
        pump(zeros.data(), zeros.size(), Z_NO_FLUSH);
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    Bytes archive = cmp::container(static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(dir.size()),
                                   crc32_update(dir.data(), static_cast<uint32_t>(dir.size()), 0), packed);
    fs::path path = tmp.path / "KESTR_E3.CMP";
    kit::write_bytes(path, archive);
    ASSERT_LT(archive.size(), 3000000u);
    for (const char* command : {"test ", "list "}) {
        SCOPED_TRACE(command);
        int status = 0;
        long kib = peak_kib(std::string(CMPTOOL_PATH) + " " + command + q(path), &status);
        EXPECT_EQ(status, 1);
        EXPECT_LT(kib, 64 * 1024) << "peak resident memory in KiB";
    }
    Result r = cmptool("test " + q(path));
    EXPECT_NE(r.out.find(path.string() + ": the stream ends inside \"BIG.BIN\""), std::string::npos) << r.out;
}

TEST(Cmptool, HelpAndUsage) {
    Result help = cmptool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("cmptool pack"), std::string::npos);
    EXPECT_EQ(cmptool("").status, 2);
    EXPECT_EQ(cmptool("frobnicate x").status, 2);
    EXPECT_EQ(cmptool("pack --level 13 a b").status, 2);
    EXPECT_EQ(cmptool("pack --level 0 a b").status, 2);
}

}  // namespace
