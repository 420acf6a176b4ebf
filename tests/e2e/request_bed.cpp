/*
 * Lays out, under one root folder, the host folders that stand for a CD-ROM and a set of hard
 * disks, and checks them after a run. The constructor writes the CD once; the disks are emptied
 * before each further run, so that the check sees only what the latest run left. The check reads
 * both the folders and the report, so it must come before the next emptying.
 */
#include "request_bed.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "installer_run.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// D: is the CD, so the loops from C to Z reach 24 - 1 = 23 hard disks.
bool is_hard_disk(char letter) { return letter != 'D'; }

// Every name in a folder, sorted.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace

RequestBed::RequestBed(const fs::path& root) : root_(root) {
    fs::create_directories(root_ / "cd");
    write_archive(root_ / "cd/KESTR_E1.CMP", {{"KESTR.EXE", std::string(40000, 'k')},
                                              {"DATA\\LEVEL1.DAT", std::string(70000, 'l')},
                                              {"INSTALL.DAT", "PATH=X\r\nLANGUAGE=ENG\r\n"}});
    // The first run can start without a call of its own to empty the disks.
    fresh_disks();
}

Environment RequestBed::env(const std::string& script) const {
    // Gives "D=cd:<root>/cd;C=<root>/C;E=<root>/E" and so on to Z.
    std::string map = "D=cd:" + (root_ / "cd").string();
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (is_hard_disk(letter)) map += ";" + std::string(1, letter) + "=" + disk(letter).string();
    return {{"KT_BACKEND", "headless"}, {"KT_COUNTRY", "1"}, {"KT_IDLE_LIMIT", "20"}, {"KT_DRIVES", map}, {"KT_REPORT", report().string()}, {"KT_SCRIPT", script}};
}

void RequestBed::fresh_disks() const {
    // Emptied, not made anew: a run leaves most of them empty.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!is_hard_disk(letter)) continue;
        fs::create_directories(disk(letter));
        for (const auto& e : fs::directory_iterator(disk(letter))) fs::remove_all(e.path());
    }
    // A report left from an earlier run would be read as this run's; a missing one is no error.
    fs::remove(report());
}

void RequestBed::expect_nothing_outside_the_install_folder() const {
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!is_hard_disk(letter)) continue;
        const std::set<std::string> root = names_in(disk(letter));
        // C: may also be empty, as a run can end before it makes the folder.
        if (letter == 'C')
            EXPECT_TRUE(root.empty() || root == std::set<std::string>{"KESTRANE"}) << *root.begin();
        else
            EXPECT_TRUE(root.empty()) << letter << ": " << *root.begin();
    }
    EXPECT_EQ(names_in(root_ / "cd"), std::set<std::string>{"KESTR_E1.CMP"});
    std::istringstream lines(read_text(report()));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("created=") != 0 && line.find("overwritten=") != 0) continue;
        // The closing backslash keeps out a sibling such as C:\KESTRANE2\.
        EXPECT_NE(line.find("=C:\\KESTRANE\\"), std::string::npos) << line;
    }
}

}  // namespace e2e
