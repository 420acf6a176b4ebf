// Links planted in the install folder before an install: a hard link to a
// file outside, or a symbolic link leading out (to a file, or to nothing).
// Whatever the installer does with its own files and install.dat, nothing
// outside the install folder changes, moves in or comes into being.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "installer_run.h"

namespace {

using e2e::Machine;
using e2e::RunResult;
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below a folder: files with their bytes, links with where they
// lead, folders marked.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().lexically_relative(folder).generic_string();
        if (e.is_symlink())
            entries[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            entries[name] = "folder";
        else
            entries[name] = read_file(e.path());
    }
    return entries;
}

struct Case {
    const char* what;
    bool archive_has_dat;
    // Plants the link in the install folder, given the folder outside.
    std::function<void(const fs::path& game, const fs::path& outside)> plant;
    int exit_code;  // a link the installer meets is refused: "Unable to create file", 10
};

void hard(const fs::path& game, const fs::path& outside, const char* name) {
    fs::create_hard_link(outside / "victim.txt", game / name);
}

void symbolic(const fs::path& game, const char* name, const char* target) {
    fs::create_symlink(fs::path("../../outside") / target, game / name);
}

const Case cases[] = {
    {"README.TXT a hard link", true, [](auto& g, auto& o) { hard(g, o, "README.TXT"); }, 0},
    {"INSTALL.DAT a hard link, unpacked", true, [](auto& g, auto& o) { hard(g, o, "INSTALL.DAT"); }, 0},
    {"INSTALL.DAT a hard link, only rewritten", false, [](auto& g, auto& o) { hard(g, o, "INSTALL.DAT"); }, 0},
    {"INSTALL.BAK a hard link", true, [](auto& g, auto& o) { hard(g, o, "INSTALL.BAK"); }, 0},
    {"INSTALL.$$$ a hard link", true, [](auto& g, auto& o) { hard(g, o, "INSTALL.$$$"); }, 0},
    {"KESTR.EXE a link to nothing", true, [](auto& g, auto&) { symbolic(g, "KESTR.EXE", "new.exe"); }, 10},
    {"INSTALL.DAT a link, unpacked", true, [](auto& g, auto&) { symbolic(g, "INSTALL.DAT", "victim.txt"); }, 10},
    {"INSTALL.DAT a link, only rewritten", false, [](auto& g, auto&) { symbolic(g, "INSTALL.DAT", "victim.txt"); },
     10},
    {"INSTALL.BAK a link", true, [](auto& g, auto&) { symbolic(g, "INSTALL.BAK", "victim.txt"); }, 0},
    {"INSTALL.$$$ a link", true, [](auto& g, auto&) { symbolic(g, "INSTALL.$$$", "victim.txt"); }, 10},
    {"INSTALL.$$$ a link to nothing", false, [](auto& g, auto&) { symbolic(g, "INSTALL.$$$", "made.txt"); }, 10},
};

TEST(PlantedLinks, NothingOutsideTheInstallFolderChanges) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine;
        std::vector<e2e::ArchiveFile> files = {
            {"README.TXT", "read me\r\n"}, {"KESTR.EXE", std::string(3000, 'k')}, {"DATA\\LEVEL1.DAT", "level\r\n"}};
        if (c.archive_has_dat) files.push_back({"INSTALL.DAT", "sound=on\r\n"});
        e2e::write_archive(machine.disk('D') / "KESTR_E1.CMP", files);
        const fs::path game = machine.disk('C') / "KESTRANE", outside = machine.root() / "outside";
        fs::create_directories(game);
        fs::create_directories(outside);
        std::ofstream(outside / "victim.txt", std::ios::binary) << "outside, as it was\n";
        c.plant(game, outside);
        const auto before = snapshot(outside);

        RunResult r = machine.run(KT_INSTALL_INTL, {"key Enter", "key Enter", "key Enter", "key Enter"});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        EXPECT_EQ(snapshot(outside), before);
        for (const auto& [name, bytes] : snapshot(machine.disk('C')))
            EXPECT_EQ(name.rfind("KESTRANE", 0), 0u) << "outside the install folder: " << name;
        if (c.exit_code != 0) {
            EXPECT_NE(r.out.find("Unable to create file"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(read_file(game / "README.TXT"), "read me\r\n");
        EXPECT_EQ(fs::hard_link_count(game / "README.TXT"), 1u);
        const std::string dat = read_file(game / "INSTALL.DAT");
        EXPECT_NE(dat.find("PATH=D:\\\r\nLANGUAGE=ENG\r\n"), std::string::npos) << dat;
        EXPECT_EQ(fs::hard_link_count(game / "INSTALL.DAT"), 1u);
        EXPECT_FALSE(fs::exists(game / "INSTALL.$$$"));
    }
}

}  // namespace
