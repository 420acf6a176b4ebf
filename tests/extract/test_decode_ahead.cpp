// Decoding on a second thread, ahead of the writing, leaves every run as
// decoding on the program's thread does: the same files byte for byte, the
// same error with the same argument, the same progress at every pass. Run
// against the table of archives and against faults swept over a stream of
// many windows and many reads: a disk that fills at every point, the
// archive cut off at every point, a byte damaged here and there, the user
// aborting at every turn.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive_cases.h"
#include "archive_kit.h"
#include "extract/decode_ahead.h"
#include "extract/extract.h"
#include "gfx/input.h"
#include "platform_pc.h"
#include "spine/fatal_error.h"
#include "spine/state.h"
#include "standins.h"

namespace {

using kit::Bytes;
using kit::Entry;

// Everything a run leaves that the user could tell apart.
struct Seen {
    bool failed = false;
    int16_t code = -1;
    std::string arg;
    std::map<std::string, Bytes> files;
    std::vector<std::string> passes;  // what the progress display had at each pass

    bool operator==(const Seen&) const = default;
};

std::string describe(const Seen& s) {
    std::string out = s.failed ? "error " + std::to_string(s.code) + " \"" + s.arg + "\"" : "no error";
    out += ", " + std::to_string(s.files.size()) + " files, " + std::to_string(s.passes.size()) + " passes";
    return out;
}

struct Fault {
    uint64_t disk_limit = 0;
    uint32_t abort_at_turn = 0;
};

// One run; `put` writes the archive (and may set knobs) on a fresh machine.
Seen run(const kit::ArchiveCase& c, const Fault& fault, bool ahead) {
    kit::Machine m;
    standins_reset();
    const bool wanted = decode_ahead_wanted;
    decode_ahead_wanted = ahead;
    kit::Knobs knobs;
    c.setup({m.c(), m.d()}, knobs);
    uint64_t limit = fault.disk_limit ? fault.disk_limit : knobs.disk_limit;
    uint32_t abort_turn = fault.abort_at_turn ? fault.abort_at_turn : knobs.abort_at_turn;
    if (limit)
        pc_kit::limit_c(limit);
    if (abort_turn)
        on_event_turn = [abort_turn] {
            if (standin_counters.event_turns == abort_turn)
                screen_result = 1;
        };
    Seen seen;
    on_flip_page = [&seen] {
        seen.passes.push_back(std::string(output_path) + " " + std::to_string(progress_read) + " " +
                              std::to_string(progress_file_done) + "/" + std::to_string(progress_file_size));
    };
    FatalError error{};
    seen.failed = run_install_caught(&error);
    if (seen.failed) {
        seen.code = error.code;
        seen.arg = error.arg;
    }
    seen.files = kit::tree(m.c());
    on_flip_page = nullptr;
    on_event_turn = nullptr;
    decode_ahead_wanted = wanted;
    return seen;
}

// The run both ways; the faults swept are to be met, not only survived.
Seen same_both_ways(const kit::ArchiveCase& c, const Fault& fault = {}) {
    Seen here = run(c, fault, false);
    Seen ahead = run(c, fault, true);
    EXPECT_TRUE(here == ahead) << c.what << " (disk limit " << fault.disk_limit << ", abort at turn "
                               << fault.abort_at_turn << "): on the program's thread " << describe(here)
                               << "; ahead " << describe(ahead);
    return ahead;
}

Bytes noise(size_t length, uint32_t seed) {
    Bytes b(length);
    for (uint8_t& x : b) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<uint8_t>(seed >> 23);
    }
    return b;
}

Bytes repeated(const std::string& line, size_t length) {
    Bytes b(length);
    for (size_t i = 0; i < length; ++i)
        b[i] = static_cast<uint8_t>(line[i % line.size()]);
    return b;
}

// Many windows and many reads: more of each than the decoder may run ahead,
// with files that end inside windows, a filtered one, empty ones and a run
// of small ones.
std::vector<Entry> long_entries() {
    std::vector<Entry> e = {
        {"README.TXT", kit::text("Kestrane\r\n")},
        {"DATA\\NOISE.BIN", noise(90000, 7)},                                    // stored: four reads to a window
        {"TEXT\\LEVELS.TXT", repeated("Level 12: the north gate\r\n", 250000)},  // windows from a read
        {"SOUND\\TALK.VOC", kit::smooth(120000, 2)},
        {"EMPTY.PAL", {}},
        {"DATA\\BIG.MAP", kit::pattern(150000, 1)},
    };
    for (int i = 0; i < 24; ++i)
        e.push_back({"SMALL\\F" + std::to_string(i) + ".DAT", kit::pattern(700 + 311 * i, 10 + i)});
    e.push_back({"DATA\\TAIL.BIN", noise(40000, 9)});
    return e;
}

kit::ArchiveCase archive_case(const char* what, Bytes archive) {
    return {what, [archive](const kit::Disks& d, kit::Knobs&) { kit::write_bytes(d.cd / kit::ARCHIVE, archive); }, {true, -1, {}}, nullptr};
}

TEST(DecodeAhead, TableOfArchivesAlike) {
    for (const kit::ArchiveCase& c : kit::archive_cases())
        same_both_ways(c);
}

TEST(DecodeAhead, FullDiskAtEveryPointAlike) {
    Bytes archive = cmp::build_archive(long_entries(), 9);
    kit::ArchiveCase c = archive_case("full disk", archive);
    uint64_t total = 0;
    for (const Entry& e : long_entries())
        total += e.data.size();
    std::vector<uint64_t> limits;
    for (uint64_t at = 1; at < total + 4096; at += 997)
        limits.push_back(at);
    for (uint64_t window = 32768; window < total; window += 32768)
        for (uint64_t at = window - 2; at <= window + 2; ++at)
            limits.push_back(at);
    int full = 0;
    for (uint64_t limit : limits)
        full += same_both_ways(c, {limit, 0}).code == errWriteFile;
    EXPECT_GT(full, 0);
}

TEST(DecodeAhead, ArchiveCutAtEveryPointAlike) {
    Bytes archive = cmp::build_archive(long_entries(), 9);
    std::vector<size_t> cuts;
    for (size_t at = 0; at < archive.size(); at += 499)
        cuts.push_back(at);
    for (size_t read = 12; read < archive.size(); read += 8192)
        for (size_t at = read - 1; at <= read + 1; ++at)
            cuts.push_back(at);
    int cut = 0;
    for (size_t at : cuts) {
        kit::ArchiveCase c = archive_case("cut", Bytes(archive.begin(), archive.begin() + static_cast<long>(at)));
        cut += same_both_ways(c).failed;
    }
    EXPECT_GT(cut, 0);
}

TEST(DecodeAhead, DamagedByteAlike) {
    Bytes archive = cmp::build_archive(long_entries(), 9);
    int damaged = 0;
    for (size_t at = 12; at < archive.size(); at += 1543) {
        Bytes bad = archive;
        bad[at] ^= 0x5A;
        damaged += same_both_ways(archive_case("damaged", bad)).failed;
    }
    EXPECT_GT(damaged, 0);
}

TEST(DecodeAhead, AbortAtEveryTurnAlike) {
    kit::ArchiveCase c = archive_case("abort", cmp::build_archive(long_entries(), 9));
    uint32_t turns = 0;
    run(c, {}, false);
    turns = standin_counters.event_turns;
    ASSERT_GT(turns, 0u);
    for (uint32_t turn = 1; turn <= turns; ++turn)
        EXPECT_EQ(same_both_ways(c, {0, turn}).code, errAborted);
}

}  // namespace
