// Paths: join_path's root rule and bound, make_dir_path, enter_dir, and where
// the archive is looked for.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_kit.h"
#include "extract/extract.h"
#include "extract/unpack_state.h"
#include "lang/lang.h"
#include "platform_pc.h"
#include "spine/fatal_error.h"
#include "spine/state.h"
#include "standins.h"

namespace fs = std::filesystem;

namespace {

// A root such as "D:\" already ends in a backslash, so none is added. Any longer directory gets
// one, even before an empty name.
TEST(JoinPath, BackslashOnlyAfterMoreThanARoot) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    } cases[] = {
        {"D:\\", "KESTR_E2.CMP", "D:\\KESTR_E2.CMP"},
        {"D:\\CD", "KESTR_E2.CMP", "D:\\CD\\KESTR_E2.CMP"},
        {"C:\\KESTRANE", "DATA\\A.MAP", "C:\\KESTRANE\\DATA\\A.MAP"},
        {"C:\\GAMES\\KESTRANE", "", "C:\\GAMES\\KESTRANE\\"},
    };
    for (const auto& c : cases) {
        char out[80];
        join_path(out, c.dir, c.name);
        EXPECT_STREQ(out, c.joined);
    }
    // Never more than 79 characters, whatever the inputs.
    char out[80 + 8];
    // The filler makes a write past the 80-byte limit visible, since out[80] must still be 'x'
    // afterwards.
    std::memset(out, 'x', sizeof out);
    std::string long_name(100, 'N');
    // The directory and its backslash take 12 characters, so 67 of the 100 N's fit and the NUL
    // lands at out[79].
    join_path(out, "C:\\KESTRANE", long_name.c_str());
    EXPECT_EQ(std::strlen(out), 79u);
    EXPECT_EQ(out[80], 'x');
}

TEST(MakeDirPath, CreatesParentsFirstAndFailsOnAPlainFile) {
    kit::Machine m;
    standins_reset();
    char path[80] = "C:\\A\\B\\C";
    make_dir_path(path);
    // The caller's buffer must read the same after the call, whatever is done to it while the
    // parents are made.
    EXPECT_STREQ(path, "C:\\A\\B\\C");
    // KESTRANE belongs to the test setup, not to this path.
    EXPECT_EQ(kit::dirs(m.c()), (std::vector<std::string>{"A", "A/B", "A/B/C", "KESTRANE"}));
    make_dir_path(path);  // exists: nothing to do

    kit::write_bytes(m.c() / "FILE", kit::text("plain"));
    // Nothing can be created below a plain file, so the failure comes from the parent, yet the
    // error must name the full path asked for.
    char blocked[80] = "C:\\FILE\\SUB";
    try {
        make_dir_path(blocked);
        FAIL() << "expected errMakeDir";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.code, errMakeDir);
        EXPECT_EQ(e.arg, "C:\\FILE\\SUB");
    }
}

TEST(EnterDir, ChangesDirectoryThenDrive) {
    kit::Machine m;
    fs::create_directories(m.c() / "KESTRANE" / "SUB");
    EXPECT_EQ(pc_kit::pc_current(), "D:\\");
    // Each drive has its own current directory, so changing the directory on C: alone would leave
    // D: current. The drive has to be switched as well.
    enter_dir("C:\\KESTRANE\\SUB");
    EXPECT_EQ(pc_kit::pc_current(), "C:\\KESTRANE\\SUB");
    enter_dir("D:\\");
    EXPECT_EQ(pc_kit::pc_current(), "D:\\");
}

// No archive is put in place, so each run fails on opening it and the error argument reveals the
// path that was built. The digit is install_size plus one: size 2 gives KESTR_S3.CMP.
TEST(ArchiveName, LetterAndSizeDigitOfTheInternationalBuild) {
    struct Case {
        int16_t language;
        int16_t size;
        const char* source;
        const char* path;
    } cases[] = {
        {LANG_ENGLISH, 1, "D:\\", "D:\\KESTR_E2.CMP"},
        {LANG_FRENCH, 0, "D:\\", "D:\\KESTR_F1.CMP"},
        {LANG_SPANISH, 2, "D:\\CD\\SUB", "D:\\CD\\SUB\\KESTR_S3.CMP"},
        {LANG_ITALIAN, 1, "E:\\", "E:\\KESTR_I2.CMP"},
    };
    for (const auto& c : cases) {
        kit::Machine m;
        standins_reset();
        // The choices are made after standins_reset, so that the reset cannot undo them.
        language_index = c.language;
        install_size = c.size;
        std::strcpy(source_dir, c.source);
        FatalError e{};
        ASSERT_TRUE(run_install_caught(&e));
        EXPECT_EQ(e.code, errReadFile);
        EXPECT_EQ(e.arg, c.path);  // looked for in source_dir, not the current directory
    }
    language_index = LANG_ENGLISH;
}

TEST(Progress, CountersStartValuesAndOnePassPerFrame) {
    kit::Machine m;
    standins_reset();
    EXPECT_EQ(progress_total, 0x7FFFFFFFu);
    EXPECT_EQ(progress_file_size, 0x7FFFFFFFu);
    EXPECT_EQ(progress_read, 0u);
    EXPECT_EQ(progress_file_done, 0u);
    std::vector<kit::Entry> entries = {{"A.TXT", kit::pattern(70000, 1)}, {"B.TXT", kit::text("b")}};
    kit::Bytes archive = cmp::build_archive(entries, 9);
    archive.resize(archive.size() + 100, 0xEE);  // read, counted, never decoded
    m.put_archive("KESTR_E1.CMP", archive);
    std::vector<uint32_t> done_at_draw;
    // Notes the per-file count at each page flip, which gives one value per pass in order.
    on_flip_page = [&] { done_at_draw.push_back(progress_file_done); };
    FatalError e{};
    ASSERT_FALSE(run_install_caught(&e)) << e.code << ' ' << e.arg;
    // The total comes from the first four bytes of the archive, little-endian.
    EXPECT_EQ(progress_total, read_le32(archive.data()));
    // The first 12 bytes are not counted, but the 100 trailing ones are.
    EXPECT_EQ(progress_read, archive.size() - 12);
    // Both per-file counters describe the last file, B.TXT with its single byte, and not a sum
    // over the files.
    EXPECT_EQ(progress_file_size, 1u);
    EXPECT_EQ(progress_file_done, 1u);
    // One write, one event turn, one drawing and one flip per pass; A.TXT
    // straddles three windows, B.TXT takes one pass.
    EXPECT_EQ(standin_counters.event_turns, 4u);
    EXPECT_EQ(standin_counters.progress_draws, 4u);
    EXPECT_EQ(standin_counters.flips, 4u);
    EXPECT_EQ(done_at_draw.back(), 1u);
    // Index 2 is the third and last pass of A.TXT, where its count is complete. The next pass
    // shows 1, so the count starts again with each file.
    EXPECT_EQ(done_at_draw[2], 70000u);
    EXPECT_STREQ(output_path, "C:\\KESTRANE\\B.TXT");
}

}  // namespace
