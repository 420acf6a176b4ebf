// The README's unattended installs, taken from the README itself, on every
// build with one and with two hard disks: the same script must give the
// same size in the same folder whichever screens a build shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "installer_run.h"

namespace {

using e2e::Machine;
using e2e::RunResult;
namespace fs = std::filesystem;

// Every KT_SCRIPT="..." the README shows, in order.
std::vector<std::string> readme_scripts() {
    std::ifstream in(KT_README);
    std::vector<std::string> scripts;
    const std::string mark = "KT_SCRIPT=\"";
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        size_t end = line.find('"', at + mark.size());
        if (end != std::string::npos) scripts.push_back(line.substr(at + mark.size(), end - at - mark.size()));
    }
    return scripts;
}

struct Expected {
    char size;           // the archive's size digit
    const char* folder;  // below C:\, "" for the build's own folder
};
// What the README says each of its scripts installs.
const Expected readme_says[] = {{'1', ""}, {'2', ""}, {'3', "GAMES\\KEST"}};

struct Build {
    const char* program;
    const char* letters;  // the archives' language letters
    const char* folder;   // the default install folder
};
const Build builds[] = {
    {KT_INSTALL_INTL, "EFSI", "KESTRANE"},
    {KT_INSTALL_DE, "G", "ORLAVEN"},
    {KT_INSTALL_NL, "D", "KESTRANE"},
};

TEST(ReadmeScripts, InstallWhatTheReadmeSaysOnEveryBuildWithOneOrTwoDisks) {
    const std::vector<std::string> scripts = readme_scripts();
    ASSERT_EQ(scripts.size(), std::size(readme_says)) << "a README script without an expectation here";
    for (size_t i = 0; i < scripts.size(); ++i) {
        for (const Build& b : builds) {
            for (int disks = 1; disks <= 2; ++disks) {
                SCOPED_TRACE(scripts[i] + " on " + b.program + " with " + std::to_string(disks) + " disk(s)");
                Machine machine;
                machine.set_env("KT_COUNTRY", "33");
                machine.set_env("KT_MOUSE", "none");
                if (disks == 2) machine.add_disk('E');
                for (const char* l = b.letters; *l; ++l)
                    for (char size : {'1', '2', '3'})
                        e2e::write_archive(machine.disk('D') / (std::string("KESTR_") + *l + size + ".CMP"),
                                           {{"SIZE.TXT", std::string(1, *l) + size}});
                RunResult r = machine.run(b.program, {scripts[i]});
                EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
                const std::string folder = *readme_says[i].folder ? readme_says[i].folder : b.folder;
                EXPECT_EQ(r.cwd, "C:\\" + folder);
                std::string host_folder = folder;
                std::replace(host_folder.begin(), host_folder.end(), '\\', '/');
                std::ifstream size_file(machine.disk('C') / host_folder / "SIZE.TXT");
                std::string installed;
                std::getline(size_file, installed);
                const char letter = b.letters[1] ? 'F' : b.letters[0];  // the international build runs in French
                EXPECT_EQ(installed, std::string(1, letter) + readme_says[i].size);
            }
        }
    }
}

}  // namespace
