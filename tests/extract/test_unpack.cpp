// run_install against the table of archives (support/archive_cases.cpp):
// what ends on disk, and for the faulty ones the error code and argument.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "archive_cases.h"
#include "archive_kit.h"
#include "extract/archive_format.h"
#include "extract/extract.h"
#include "gfx/input.h"
#include "lang/lang.h"
#include "platform/ascii_case.h"
#include "platform_pc.h"
#include "spine/state.h"
#include "standins.h"

namespace fs = std::filesystem;
using kit::Bytes;
using kit::Entry;

namespace {

void put_entries_unchecked(kit::Machine& m, const std::vector<Entry>& entries) {
    m.put_archive(kit::ARCHIVE, kit::assemble(kit::parts_of(entries)));
}

void run_case(const kit::ArchiveCase& c) {
    SCOPED_TRACE(c.what);
    kit::Machine m;
    standins_reset();
    kit::Knobs knobs;
    c.setup({m.c(), m.d()}, knobs);
    if (knobs.disk_limit)
        pc_kit::limit_c(knobs.disk_limit);
    if (knobs.abort_at_turn)
        on_event_turn = [turn = knobs.abort_at_turn] {
            if (standin_counters.event_turns == turn)
                screen_result = 1;
        };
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
    // Whatever happened, nothing may land outside the destination, and the
    // CD keeps just its archive.
    for (const auto& [path, data] : kit::tree(m.root.path))
        EXPECT_TRUE(path.rfind("c/KESTRANE/", 0) == 0 || path == std::string("d/") + kit::ARCHIVE)
            << "written outside dest_dir: " << path;
    for (const std::string& dir : kit::dirs(m.root.path))
        EXPECT_TRUE(dir == "c" || dir == "d" || dir == "c/KESTRANE" || dir.rfind("c/KESTRANE/", 0) == 0)
            << "made outside dest_dir: " << dir;
}

// Whether a file goes through the running sum is decided once, from its own
// name as stored: neither the display's upper-casing of the shown path nor a
// dot in the install directory's name may change it half way.
TEST(RunInstall, FilterChoiceIsTheFilesOwnAndFixed) {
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
        for (char& ch : path) ch = ascii_upper(ch);  // DOS makes new names upper case, ASCII only
        EXPECT_TRUE(kit::read_bytes(m.c() / path) == data);
    }
}

TEST(RunInstall, TableOfArchives) {
    for (const kit::ArchiveCase& c : kit::archive_cases())
        run_case(c);
}

}  // namespace
