// Runs a real installer executable through the headless back end on real
// folders and collects what it printed, its exit code and where it left the
// DOS prompt.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct RunResult {
    int exit_code = -1;    // the process's status
    int report_exit = -1;  // exit= of the report
    std::string cwd;       // cwd= of the report, e.g. "C:\\KESTRANE"
    std::string made;      // the report's install log: its lines after exit= and cwd=
    std::string out;       // standard output, UTF-8
    std::string err;       // standard error: the platform's and sanitizers' complaints
};

// A fresh machine: host folders for a hard disk C: and a CD-ROM D:, more
// drives on request, and the environment the run gets. The folders are
// removed afterwards unless KT_E2E_KEEP is set (to look at a failed run).
class Machine {
public:
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    fs::path root() const { return root_; }
    fs::path disk(char letter) const;  // host folder of a mapped drive
    void add_disk(char letter);        // another hard disk
    void remove_disk(char letter);
    // A CD-ROM drive over an image file in place of its folder.
    void map_image(char letter, const fs::path& image) { images_[letter] = image; }
    void set_env(const std::string& name, const std::string& value) { env_[name] = value; }
    // Host folder the run starts in; it must lie on a mapped drive.
    void start_in(const fs::path& folder) { start_folder_ = folder; }

    // Runs `program` with the script lines given, each acted on in an event
    // turn of its own; the run is killed after a generous time limit so that
    // a hang fails the test instead of the suite. A line after "wait N" is
    // delivered once due even while the program is busy (an abort during the
    // installation); other lines only when it waits for input.
    RunResult run(const std::string& program, const std::vector<std::string>& script);

private:
    fs::path root_;
    fs::path start_folder_;
    std::map<char, bool> drives_;  // letter -> CD-ROM
    std::map<char, fs::path> images_;
    std::map<std::string, std::string> env_;
};

struct ArchiveFile {
    std::string name;  // relative path with backslashes
    std::string bytes;
};

// Writes an archive of these files as the CD maker's tool packs them.
void write_archive(const fs::path& path, const std::vector<ArchiveFile>& files);

// The screen headings the installer printed, in order ("0", "1", ...), and
// the first help line after each.
std::vector<std::string> screens_shown(const std::string& out);
std::vector<std::string> first_lines_after_screens(const std::string& out);

}  // namespace e2e
