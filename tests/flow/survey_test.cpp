// The drive survey: which drives qualify and the figures kept for each.
#include "flow/survey.h"

#include <gtest/gtest.h>

#include "fake_dos.h"

namespace {

TEST(Survey, ListsWritableDrivesFromCInLetterOrderAndRemovesTheProbe) {
    fake_dos = FakeDos{};
    fake_dos.disks[0] = {1, 100, 512, 2880, true};      // A: is never surveyed
    fake_dos.disks[2] = {8, 1000, 512, 4000, true};     // C:
    fake_dos.disks[3] = {4, 0, 2048, 30000, false};     // D: a CD-ROM
    fake_dos.disks[7] = {64, 65535, 512, 65535, true};  // H: large disk
    fake_dos.disks[25] = {1, 5, 512, 10, true};         // Z:
    survey_drives();

    ASSERT_EQ(drive_count, 3);
    EXPECT_EQ(drive_list[0].drive, 2);
    EXPECT_EQ(drive_list[0].free_bytes, 4096u * 1000);
    EXPECT_EQ(drive_list[0].total_bytes, 4096u * 4000);
    EXPECT_EQ(drive_list[1].drive, 7);
    EXPECT_EQ(drive_list[1].free_bytes, 32768u * 65535);
    EXPECT_EQ(drive_list[2].drive, 25);

    std::vector<int> asked(fake_dos.free_space_asked);
    ASSERT_EQ(asked.size(), 24u);
    EXPECT_EQ(asked.front(), 2);
    EXPECT_EQ(asked.back(), 25);
    std::vector<std::string> expected_probes = {"C:\\quibbet.$~$", "D:\\quibbet.$~$", "H:\\quibbet.$~$",
                                                "Z:\\quibbet.$~$"};
    EXPECT_EQ(fake_dos.created, expected_probes);
    EXPECT_TRUE(fake_dos.present.empty());
}

TEST(Survey, FiguresAreThirtyTwoBitProducts) {
    fake_dos = FakeDos{};
    // 64 x 32768 x 65535 bytes does not fit in 32 bits; the product wraps
    // exactly as the unsigned 32-bit figure would.
    fake_dos.disks[2] = {64, 65535, 32768, 65535, true};
    survey_drives();
    ASSERT_EQ(drive_count, 1);
    EXPECT_EQ(drive_list[0].free_bytes, static_cast<uint32_t>(uint64_t{2097152} * 65535));
}

TEST(Survey, NoWritableDriveLeavesTheListEmpty) {
    fake_dos = FakeDos{};
    fake_dos.disks[3] = {4, 0, 2048, 30000, false};
    survey_drives();
    EXPECT_EQ(drive_count, 0);
}

}  // namespace
