// The installer reading its CD straight from the ISO image the CD maker
// makes (tools/cd/make_cd.sh over the demo archives, with stand-ins for the
// Windows programs): the same install as from the CD's folder, and a cut
// image ending in the installer's own read error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "installer_run.h"

namespace {

using e2e::Machine;
using e2e::RunResult;
namespace fs = std::filesystem;

const std::string install = KT_INSTALL_INTL;
const std::vector<std::string> large = {"key Enter", "key Enter", "key 3", "key Enter", "key Enter"};

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Every file below a folder by its relative path, with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).generic_string()] = e.is_regular_file() ? bytes_of(e.path()) : "/";
    return files;
}

class CdImage : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(work.root() / "autorun.exe") << "MZ autorun stand-in";
        std::ofstream(work.root() / "install.exe") << "MZ installer stand-in";
        const fs::path w = work.root();
        const std::string command = "KT_CMPTOOL='" + std::string(KT_CMPTOOL) + "' bash '" + std::string(KT_MAKE_CD) +
                                    "' intl '" + (w / "autorun.exe").string() +
                                    "' '" + (w / "install.exe").string() + "' '" + KT_DEMO_CD + "' '" +
                                    folder.string() + "' '" + iso.string() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    Machine work;  // only its folder: the CD is laid out there
    const fs::path folder = work.root() / "cd" / "intl";
    const fs::path iso = work.root() / "cd" / "kestrane_intl.iso";
};

TEST_F(CdImage, InstallsWhatTheFolderInstalls) {
    const std::string before = bytes_of(iso);
    Machine from_folder;
    fs::copy(folder, from_folder.disk('D'), fs::copy_options::recursive);
    RunResult by_folder = from_folder.run(install, large);
    ASSERT_EQ(by_folder.exit_code, 0) << by_folder.out << by_folder.err;

    Machine from_image;
    from_image.map_image('D', iso);
    RunResult by_image = from_image.run(install, large);
    EXPECT_EQ(by_image.exit_code, 0) << by_image.out << by_image.err;
    EXPECT_EQ(by_image.cwd, "C:\\KESTRANE");
    EXPECT_EQ(by_image.made, by_folder.made);
    EXPECT_NE(by_image.made.find("created=C:\\KESTRANE\\KESTR.EXE "), std::string::npos) << by_image.made;
    EXPECT_EQ(tree(from_image.disk('C')), tree(from_folder.disk('C')));
    EXPECT_EQ(bytes_of(iso), before);
}

// The command line a user types: the image as --cd, a folder as C:, a
// script by screen; Large into the default folder.
TEST_F(CdImage, TheCommandLineInstallsFromTheImage) {
    const fs::path c = work.root() / "c", report = work.root() / "report.txt";
    fs::create_directories(c);
    const std::string command = "env -u KT_DRIVES -u KT_BACKEND -u KT_SCRIPT -u KT_REPORT KT_COUNTRY=1 '" + install +
                                "' --headless --cd '" + iso.string() + "' --drive 'C=" + c.string() +
                                "' --report '" + report.string() +
                                "' --script 'on 0 { key Enter }; on 1 { key Enter }; on 2 { key 3; key Enter }; "
                                "on 4 { key Enter }' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(fs::is_regular_file(c / "KESTRANE" / "KESTR.EXE"));
    EXPECT_EQ(bytes_of(report).rfind("exit=0\ncwd=C:\\KESTRANE\n", 0), 0u) << bytes_of(report);
}

TEST_F(CdImage, ACutImageEndsInTheReadError) {
    const std::string image = bytes_of(iso);
    const std::string archive = bytes_of(folder / "KESTR_E3.CMP");
    ASSERT_GT(archive.size(), 8192u);
    // Cut a few sectors into the archive's data.
    const size_t at = image.find(archive.substr(archive.size() / 2, 256));
    ASSERT_NE(at, std::string::npos);
    Machine machine;
    const fs::path cut = machine.root() / "cut.iso";
    std::ofstream(cut, std::ios::binary) << image.substr(0, at);
    machine.map_image('D', cut);
    RunResult r = machine.run(install, large);
    EXPECT_EQ(r.exit_code, 10) << r.out << r.err;
    EXPECT_EQ(r.report_exit, 10);
    EXPECT_NE(r.out.find("File error reading from file \"KESTR_E3.CMP\"."), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

// The image given to a build it is not for is named at the start, with the
// program that reads it.
TEST_F(CdImage, AnotherBuildsImageIsNamedAtTheStart) {
    Machine machine;
    machine.map_image('D', iso);
    RunResult r = machine.run(KT_INSTALL_DE, {"ctrl-c"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "kt: D:\\ (" + fs::canonical(iso).string() + ") holds the international CD: use install\n");
}

}  // namespace
