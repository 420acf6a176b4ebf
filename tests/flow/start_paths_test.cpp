// Where the installer believes it started and where it reads its archives.
#include "flow/start_paths.h"

#include <gtest/gtest.h>

#include "fake_dos.h"
#include "spine/state.h"

namespace {

TEST(StartPaths, StartDirIsTheCurrentDriveAndDirectoryInUpperCase) {
    struct Case {
        uint8_t drive;
        const char* dir;
        const char* expected;
    } cases[] = {
        {2, "", "C:\\"},
        {2, "games\\old", "C:\\GAMES\\OLD"},
        {3, "Cd", "D:\\CD"},
    };
    // The directory is given without drive or leading backslash, so drive 2 with games\old must be
    // joined and upper-cased into C:\GAMES\OLD.
    for (const Case& c : cases) {
        fake_dos.current_drive = c.drive;
        fake_dos.current_dir = c.dir;
        read_start_dir();
        EXPECT_STREQ(start_dir, c.expected) << c.dir;
    }
}

// A bare drive letter other than the start drive's gives that drive's root: D:INSTALL.EXE expects
// D:\, not D:\WORK, though the fake would report "work" for D: too.
TEST(StartPaths, SourceDirKeepsTheBackslashOnlyAtADriveRoot) {
    struct Case {
        const char* program;
        const char* expected;
    } cases[] = {
        {"D:\\INSTALL.EXE", "D:\\"},
        {"d:\\install.exe", "D:\\"},
        {"D:\\CD\\Setup\\INSTALL.EXE", "D:\\CD\\SETUP"},
        {"E:\\X\\INSTALL.EXE", "E:\\X"},
        // Not a full path: completed from the start directory.
        {"INSTALL.EXE", "C:\\WORK"},
        {"SUB\\INSTALL.EXE", "C:\\WORK\\SUB"},
        {"\\INSTALL.EXE", "C:\\"},
        {"C:INSTALL.EXE", "C:\\WORK"},
        {"D:INSTALL.EXE", "D:\\"},
    };
    for (const Case& c : cases) {
        fake_dos.current_drive = 2;
        fake_dos.current_dir = "work";
        // This must run before read_source_dir, since incomplete program paths are resolved
        // against the start directory, here C:\WORK.
        read_start_dir();
        read_source_dir(c.program);
        EXPECT_STREQ(source_dir, c.expected) << c.program;
    }
}

}  // namespace
