// The DOS C library's text and binary streams, over every host file system
// a program can write on (support/host_fs_kinds.cpp).
#include <gtest/gtest.h>

#include <string>

#include "bed_test.h"
#include "platform/pc.h"
#include "test_support.h"

using namespace kt_test;

namespace {

// A machine whose C: and D: are folders of the bed.
class Streams : public BedTest {
protected:
    // two_drive_config makes the bed's folders "c" and "d" and maps the second as the read-only
    // CD-ROM.
    void SetUp() override { make(two_drive_config(*bed)); }
    // TearDown runs before the fixture is destroyed, so the machine, whose drives work on the
    // bed's file system, is taken out first.
    void TearDown() override { kt::install_machine(nullptr); }
    // A test that needs another configuration calls this again, which puts a new machine in place
    // of the one SetUp installed.
    void make(kt::MachineConfig config) {
        kt::install_machine(std::make_unique<kt::Machine>(std::move(config), std::make_unique<FakeBackend>()));
    }
};

// The "|" after each piece shows where every dos_fgets call stopped. `size` must not exceed the 80
// bytes of `buf`.
std::string read_all_lines(const char* path, const char* mode, int size = 80) {
    DosStream* s = dos_fopen(path, mode);
    EXPECT_NE(s, nullptr);
    if (!s) return "";
    std::string out;
    char buf[80];
    while (dos_fgets(buf, size, s)) out += std::string(buf) + "|";
    // A null from dos_fgets can also mean a read error, so the end of the file is checked by
    // itself.
    EXPECT_TRUE(dos_feof(s));
    EXPECT_EQ(dos_fclose(s), 0);
    return out;
}

TEST_P(Streams, TextModeWritesCrLf) {
    DosStream* s = dos_fopen("C:\\INSTALL.DAT", "wt");
    ASSERT_NE(s, nullptr);
    EXPECT_GE(dos_fputs("SOUND=ON\n", s), 0);
    // The count is of the characters before translation: "PATH=" is 5, "D:\" is 3 and the newline
    // 1, which makes 9 although 10 bytes reach the file.
    EXPECT_EQ(dos_fprintf(s, "PATH=%s\n", "D:\\"), 9);
    EXPECT_EQ(dos_ferror(s), 0);
    EXPECT_EQ(dos_fclose(s), 0);
    EXPECT_EQ(bed->contents("c/INSTALL.DAT"), "SOUND=ON\r\nPATH=D:\\\r\n");

    s = dos_fopen("C:\\RAW.BIN", "wb");
    ASSERT_NE(s, nullptr);
    dos_fputs("a\nb", s);
    dos_fclose(s);
    EXPECT_EQ(bed->contents("c/RAW.BIN"), "a\nb");
}

TEST_P(Streams, TextModeReadingDropsCrAndStopsAtCtrlZ) {
    // The literal is split after \x1a because a hex escape would run on into the "a" and "f" of
    // "after".
    bed->put_file("c/old.dat",
                  "path=C:\\OLD\r\nLanguage=ita\r\nx\ry\r\n\x1a"
                  "after");
    EXPECT_EQ(read_all_lines("C:\\OLD.DAT", "rt"), "path=C:\\OLD\n|Language=ita\n|xy\n|");
    EXPECT_EQ(read_all_lines("C:\\OLD.DAT", "rb"),
              "path=C:\\OLD\r\n|Language=ita\r\n|x\ry\r\n|\x1a"
              "after|");
    // A last line without an end, and lines cut into 79-character segments.
    bed->put_file("c/long.dat", std::string(100, 'L') + "\r\nend");
    // An 80-byte buffer keeps one byte for the terminator, so 100 letters come as 79 and then 21
    // with the newline.
    EXPECT_EQ(read_all_lines("C:\\LONG.DAT", "rt"), std::string(79, 'L') + "|" + std::string(21, 'L') + "\n|end|");
}

TEST_P(Streams, OpenFailuresAndAppend) {
    EXPECT_EQ(dos_fopen("C:\\MISSING.DAT", "rt"), nullptr);
    EXPECT_EQ(dos_fopen("D:\\ON_CD.DAT", "wt"), nullptr);  // the CD-ROM
    EXPECT_EQ(dos_fopen("C:\\X.DAT", "q"), nullptr);
    bed->put_file("c/log.txt", "one\r\n");
    DosStream* s = dos_fopen("C:\\LOG.TXT", "at");
    ASSERT_NE(s, nullptr);
    dos_fputs("two\n", s);
    dos_fclose(s);
    EXPECT_EQ(bed->contents("c/log.txt"), "one\r\ntwo\r\n");
    EXPECT_EQ(dos_fclose(nullptr), EOF);
}

TEST_P(Streams, AFullDiskSetsTheErrorIndicator) {
    kt::MachineConfig c = two_drive_config(*bed);
    // Index 2 is C:, the same drive number two_drive_config maps.
    c.write_limits[2] = 10;
    make(std::move(c));
    DosStream* s = dos_fopen("C:\\INSTALL.DAT", "wt");
    ASSERT_NE(s, nullptr);
    // This line alone is 18 bytes on disk with its CR LF, already over the limit of 10.
    dos_fputs("PATH=C:\\KESTRANE\n", s);
    dos_fputs("LANGUAGE=ENG\n", s);
    EXPECT_NE(dos_ferror(s) + (dos_fclose(s) == EOF ? 1 : 0), 0);
    EXPECT_LE(bed->contents("c/INSTALL.DAT")->size(), 10u);
}

TEST_P(Streams, ErrorShowsBeforeClose) {
    kt::MachineConfig c = two_drive_config(*bed);
    c.write_limits[2] = 10;
    make(std::move(c));
    DosStream* s = dos_fopen("C:\\BIG.DAT", "wb");
    ASSERT_NE(s, nullptr);
    std::string line(600, 'x');
    dos_fputs(line.c_str(), s);  // more than the stream's buffer: written now
    EXPECT_EQ(dos_ferror(s), 1);
    dos_fclose(s);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Streams, ::testing::ValuesIn(writable_host_fs_kinds()), kind_name);

}  // namespace
