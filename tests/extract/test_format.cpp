// The format core: CRC, running sum, entry walk, name checks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive_kit.h"
#include "extract/archive_format.h"

namespace {

// Builds a new 256-entry table on each call and starts the running value at 0, so the result
// depends on the string alone and can be compared directly with by_zlib.
uint32_t by_table(const std::string& s) {
    uint32_t table[256];
    build_crc_table(table);
    return crc32_by_table(table, reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()), 0);
}

uint32_t by_zlib(const std::string& s) {
    return crc32_update(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()), 0);
}

// The expected values use the CRC-32 polynomial with a start of 0 and no inversion at either end.
// Empty input therefore gives 0, and "123456789" gives 0x2DFD2D88 where the standard CRC-32 gives
// 0xCBF43926.
TEST(ArchiveCrc, CheckValuesAgreeBetweenTableAndZlib) {
    struct Case {
        std::string input;
        uint32_t crc;
    } cases[] = {{"123456789", 0x2DFD2D88u}, {"abc", 0xCA6598D0u}, {"", 0u}};
    for (const auto& c : cases) {
        EXPECT_EQ(by_table(c.input), c.crc) << c.input;
        EXPECT_EQ(by_zlib(c.input), c.crc) << c.input;
    }
    uint32_t table[256];
    build_crc_table(table);
    // These are the usual reflected CRC-32 table entries, so the difference from the standard
    // checksum lies in the inversions, not in the table.
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(ArchiveCrc, RunningValueCarriesAcrossPieces) {
    kit::Bytes data = kit::pattern(100000, 3);
    uint32_t table[256];
    build_crc_table(table);
    uint32_t whole = crc32_by_table(table, data.data(), 100000, 0);
    uint32_t pieces = 0;
    // 7919 does not divide 100000, so there are twelve full pieces and a last one of 4972 bytes.
    // Each result is the start value of the next call.
    for (uint32_t at = 0; at < 100000; at += 7919) {
        uint32_t n = std::min<uint32_t>(7919, 100000 - at);
        pieces = crc32_update(data.data() + at, n, pieces);
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_NE(whole, static_cast<uint32_t>(::crc32(0, data.data(), 100000)));  // not zlib's own value
}

TEST(RunningSum, DecodeLeavesTheStoredBytesAndEncodeUndoesItAcrossChunks) {
    // Chunks of odd lengths, so the eight-at-a-time path and the byte tail
    // both carry the state.
    kit::Bytes stored = kit::pattern(5000, 9);
    const kit::Bytes kept = stored;
    uint8_t expect = 0;
    std::vector<uint8_t> written;
    // The reference is a plain prefix sum modulo 256: stored bytes 200 and 100 would decode to 200
    // and 44.
    for (uint8_t s : stored)
        written.push_back(expect = static_cast<uint8_t>(expect + s));
    std::vector<uint8_t> out(5000);
    uint8_t state = 0;
    const uint32_t steps[] = {1, 7, 8, 9, 1234, 15, 16, 3};
    for (uint32_t at = 0, k = 0; at < 5000; at += steps[k++ % 8]) {
        // k moves on only in the loop header, so n and the advance use the same step. One round of
        // steps covers 1293 bytes; in the fourth round, at 3904, the step of 1234 is cut to the
        // 1096 bytes left.
        uint32_t n = std::min<uint32_t>(steps[k % 8], 5000 - at);
        state = sum_decode(stored.data() + at, out.data() + at, n, state);
        EXPECT_EQ(0, std::memcmp(out.data() + at, written.data() + at, n)) << "chunk at " << at;
        // The state is the last decoded byte, which is all the next chunk needs to go on.
        EXPECT_EQ(state, written[at + n - 1]);
    }
    EXPECT_EQ(stored, kept);
    // Encoding works in place, so each difference has to be taken from the previous byte as it was
    // before being overwritten.
    EXPECT_EQ(sum_encode(out.data(), 5000, 0), written.back());
    EXPECT_EQ(0, std::memcmp(out.data(), stored.data(), 5000));
    // A chunk of no bytes must hand the state back unchanged in both directions.
    EXPECT_EQ(sum_decode(stored.data(), out.data(), 0, state), state);
    EXPECT_EQ(sum_encode(out.data(), 0, state), state);
}

// An entry is an 8-byte head, the name and its NUL, so each of these two takes 14 bytes and the
// directory 28. The walk starts at offset 0 and follows e.next.
TEST(EntryWalk, NeverReadsPastTheDirectory) {
    kit::Bytes dir;
    kit::put_entry(dir, 5, 0x11223344, "A.TXT");
    kit::put_entry(dir, 0, 0, "B\\C.V");
    DirEntry e;
    ASSERT_EQ(entry_at(dir.data(), static_cast<uint32_t>(dir.size()), 0, &e), ENTRY_OK);
    EXPECT_EQ(e.size, 5u);
    EXPECT_EQ(e.crc, 0x11223344u);
    EXPECT_STREQ(e.name, "A.TXT");
    ASSERT_EQ(entry_at(dir.data(), static_cast<uint32_t>(dir.size()), e.next, &e), ENTRY_OK);
    EXPECT_STREQ(e.name, "B\\C.V");
    // An offset exactly at the end is the normal finish, which callers can tell apart from a cut
    // entry.
    EXPECT_EQ(entry_at(dir.data(), static_cast<uint32_t>(dir.size()), e.next, &e), ENTRY_END);
    // Cut anywhere inside the second entry: its head, its name, its NUL.
    uint32_t second = 8 + 6;
    // Sizes 15 to 27 are tried. Size 14 is left out because the offset would then equal the size
    // and mean ENTRY_END.
    for (uint32_t size = second + 1; size < dir.size(); ++size) {
        kit::Bytes cut(dir.begin(), dir.begin() + size);  // exact allocation: ASan sees overreads
        EXPECT_EQ(entry_at(cut.data(), size, second, &e), ENTRY_CUT) << "directory of " << size;
    }
    // An offset beyond the size is a cut, not an end. Unsigned 10 - 12 would wrap to a huge
    // remainder, so the offset must be compared before subtracting.
    EXPECT_EQ(entry_at(dir.data(), 10, 12, &e), ENTRY_CUT);
}

TEST(EntryNames, RefusedBeforeAnythingIsMade) {
    // Both slashes separate components, and no component may be empty, "." or "..". Device names
    // are matched without regard to case against the whole stem of each component, so CON.TXT
    // style names fail while CONSOLE.TXT and COM10 pass. A space before the dot does not hide a
    // device.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"README.TXT", true},
        {"DATA\\LEVEL01.MAP", true},
        {"A\\B\\C\\D.V", true},
        {"CONFIG.SYS", true},
        {"COM10", true},
        {"CONSOLE.TXT", true},
        {"...TXT", true},
        {"NULL", true},
        {"A/B.TXT", true},
        {"", false},
        {"\\ROOT.TXT", false},
        {"/ROOT.TXT", false},
        {"DIR\\", false},
        {"A\\\\B", false},
        {".", false},
        {"..", false},
        {"..\\..\\EVIL.TXT", false},
        {"A\\..\\B", false},
        {"A/../../B", false},
        {"A\\.\\B", false},
        {"C:EVIL.TXT", false},
        {"C:\\EVIL.TXT", false},
        {"A:B", false},
        {"TAB\tNAME", false},
        {"BELL\x07", false},
        {"DEL\x7F", false},
        {"CON", false},
        {"con", false},
        {"PRN.TXT", false},
        {"DATA\\AUX", false},
        {"NUL.DAT", false},
        {"COM1", false},
        {"com9.x", false},
        {"LPT1\\FILE", false},
        {"LPT9.PRN", false},
        {"CON .TXT", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry_name_safe(c.name), c.safe) << '"' << c.name << '"';
}

TEST(EntryNames, FilterFollowsTheFilesOwnExtension) {
    // What counts is a capital V right after the last dot of the last component. A dot in a folder
    // name, a lower-case v or an earlier extension does not count.
    struct Case {
        const char* name;
        bool filtered;
    } cases[] = {
        {"SOUND\\INTRO.VOC", true},
        {"X.V", true},
        {"A.B.VAR", true},
        {"SPEECH.V01", true},
        {"INTRO.voc", false},
        {"README.TXT", false},
        {"NOEXT", false},
        {"V", false},
        {"DIR.V\\FILE", false},
        {"DIR.V\\FILE.TXT", false},
        {"FILE.", false},
        {"A.VB.TXT", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_is_filtered(c.name), c.filtered) << c.name;
}

// The bound is 1032 * (packed + 1), from deflate's greatest ratio of 1032 to 1. For 100 packed
// bytes it is 104232, and one byte more is refused.
TEST(DirectorySize, BoundedByWhatDeflateCanExpand) {
    EXPECT_TRUE(dir_size_possible(1032, 0));
    EXPECT_FALSE(dir_size_possible(1033, 0));
    EXPECT_TRUE(dir_size_possible(1032u * 100 + 1032, 100));
    EXPECT_FALSE(dir_size_possible(1032u * 100 + 1033, 100));
    // In 32 bits this bound would wrap to 0 and refuse the size, so the product needs a wider
    // type.
    EXPECT_TRUE(dir_size_possible(0xFFFFFFFFu, 0xFFFFFFFFu));  // no overflow
    EXPECT_FALSE(dir_size_possible(0xFFFFFFFFu, 12));
}

}  // namespace
