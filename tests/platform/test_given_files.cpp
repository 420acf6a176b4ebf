// The files a run is given by name, its report (--report, KT_REPORT) and its
// script (--script-file, KT_SCRIPT_FILE), as every host checks them: one
// table, run on Linux and under Wine, with the same answers. Only a regular
// file is taken (or, for the report, a new name in an existing folder):
// anything else stops the run before the program starts, exit code 2 and
// one line. A report that its disk can no longer take at the end is said in
// one line, and the run keeps the program's own exit code.
#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "probe_run.h"
#include "test_support.h"

using namespace kt_test;

namespace {

enum class Place {
    Folder,
    InMissingFolder,
    NullDevice,
    UnixDevice,   // a device of the Unix host (under Wine, through its Z:)
    Pipe,         // a FIFO, held open by a reader where the host has one; a named pipe on Windows
    PlantedFifo,  // a Unix FIFO planted by the shell (KT_PLANTED_FIFO), where Windows cannot make one
    OldFile,      // a regular file that holds something
    FullByTheEnd  // a new file on a small disk that the program fills
};

// A place made for one row, and what it holds open meanwhile.
class Made {
public:
    explicit Made(const TempDir& dir) : dir_(dir) {}
    ~Made() {
#ifdef _WIN32
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
#else
        if (reader_ >= 0) close(reader_);
        if (!mount_.empty()) umount2(mount_.c_str(), MNT_DETACH);
#endif
    }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;

    // The host path of the place, or "" with `why` where this host has none.
    std::string make(Place place, std::string& why) {
        switch (place) {
        case Place::Folder:
            return dir_.path();
        case Place::InMissingFolder:
            return dir_ / "missing/given.txt";
        case Place::OldFile:
            write_file(dir_ / "given.txt", "key Esc\n");
            return dir_ / "given.txt";
#ifdef _WIN32
        case Place::NullDevice:
            return "NUL";
        case Place::UnixDevice:
            if (fs::is_directory("Z:/dev")) return "Z:\\dev\\full";
            why = "no Unix host's Z: here";
            return "";
        case Place::Pipe: {
            const std::string name = "\\\\.\\pipe\\kt_given_" + std::to_string(GetCurrentProcessId());
            pipe_ = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, 0, 1, 512, 512, 0, nullptr);
            return name;
        }
        case Place::PlantedFifo:
            return planted("KT_PLANTED_FIFO", why);
        case Place::FullByTheEnd: {
            const std::string small = planted("KT_PLANTED_SMALL_DISK", why);
            return small.empty() ? "" : small + "\\report.txt";
        }
#else
        case Place::NullDevice:
            return "/dev/null";
        case Place::UnixDevice:
            return "/dev/full";
        case Place::Pipe:
            if (mkfifo((dir_ / "fifo").c_str(), 0666) != 0) return "";
            reader_ = open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK);  // a reader waits on it
            return dir_ / "fifo";
        case Place::PlantedFifo:
            why = "a POSIX host makes its own FIFO (the row above)";
            return "";
        case Place::FullByTheEnd: {
            const std::string small = dir_ / "small";
            fs::create_directories(small);
            if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0) {
                why = "cannot mount a small tmpfs here (needs root)";
                return "";
            }
            mount_ = small;
            return small + "/report.txt";
        }
#endif
        }
        return "";
    }

private:
#ifdef _WIN32
    static std::string planted(const char* variable, std::string& why) {
        const char* v = std::getenv(variable);
        if (v && *v) return v;
        why = std::string(variable) + " is not set: planted_links_wine.sh plants it";
        return "";
    }
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
#else
    int reader_ = -1;
    std::string mount_;
#endif
    const TempDir& dir_;
};

struct Row {
    const char* what;
    Place place;
    const char* setting;  // KT_REPORT or KT_SCRIPT_FILE
    int code;
    // Standard error, <place> standing for the place; "" for nothing.
    const char* says;
};

const Row rows[] = {
    {"a folder", Place::Folder, "KT_REPORT", 2, "kt: the report file \"<place>\" cannot be written: it is a folder\n"},
    {"a name in a missing folder", Place::InMissingFolder, "KT_REPORT", 2,
     "kt: the report file \"<place>\" cannot be written: its folder does not exist\n"},
    {"the null device", Place::NullDevice, "KT_REPORT", 2,
     "kt: the report file \"<place>\" cannot be written: it is no regular file\n"},
    {"a Unix device", Place::UnixDevice, "KT_REPORT", 2,
     "kt: the report file \"<place>\" cannot be written: it is no regular file\n"},
    {"a pipe with a reader", Place::Pipe, "KT_REPORT", 2,
     "kt: the report file \"<place>\" cannot be written: it is no regular file\n"},
    {"a Unix FIFO", Place::PlantedFifo, "KT_REPORT", 2,
     "kt: the report file \"<place>\" cannot be written: it is no regular file\n"},
    {"an old report", Place::OldFile, "KT_REPORT", 7, ""},
    {"a disk full by the end", Place::FullByTheEnd, "KT_REPORT", 7, "kt: cannot write the exit report <place>: No space left on device\n"},
    {"a folder", Place::Folder, "KT_SCRIPT_FILE", 2, "kt: KT_SCRIPT_FILE: \"<place>\" is not a file\n"},
    {"a missing file", Place::InMissingFolder, "KT_SCRIPT_FILE", 2, "kt: KT_SCRIPT_FILE: cannot read <place>\n"},
    {"the null device", Place::NullDevice, "KT_SCRIPT_FILE", 2, "kt: KT_SCRIPT_FILE: \"<place>\" is not a file\n"},
    {"a Unix device", Place::UnixDevice, "KT_SCRIPT_FILE", 2, "kt: KT_SCRIPT_FILE: \"<place>\" is not a file\n"},
    {"a pipe with a reader", Place::Pipe, "KT_SCRIPT_FILE", 2, "kt: KT_SCRIPT_FILE: \"<place>\" is not a file\n"},
    {"a Unix FIFO", Place::PlantedFifo, "KT_SCRIPT_FILE", 2, "kt: KT_SCRIPT_FILE: \"<place>\" is not a file\n"},
    {"a script", Place::OldFile, "KT_SCRIPT_FILE", 0, ""},
};

std::string with_place(std::string text, const std::string& place) {
    const std::string mark = "<place>";
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), place);
    return text;
}

TEST(GivenFiles, OnlyRegularFilesAreTaken) {
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.setting) + ": " + row.what);
        TempDir dir;
        Made made(dir);
        std::string why;
        const std::string place = made.make(row.place, why);
        if (place.empty()) {
            std::cout << "  skipped " << row.setting << ": " << row.what << ": " << why << "\n";
            continue;
        }
        const bool report = std::string(row.setting) == "KT_REPORT";
        const bool full = row.place == Place::FullByTheEnd;
        const std::string disk = full ? place.substr(0, place.find_last_of("\\/")) : dir / "c";
        fs::create_directories(dir / "cd");
        if (!full) fs::create_directories(disk);
        std::map<std::string, std::string> env = {
            {"KT_BACKEND", "headless"}, {"KT_DRIVES", "C=" + disk + ";D=cd:" + dir / "cd"}, {row.setting, place}};
        if (report) env["KT_SCRIPT"] = "key Esc";
        const std::vector<std::string> args =
            report ? std::vector<std::string>{full ? "fill" : "write", "C:\\X.TXT", "exit", "7"}
                   : std::vector<std::string>{"keys"};
        const ProbeResult r = run_probe(dir.path(), env, args, dir);
        EXPECT_EQ(r.code, row.code) << r.err;
        EXPECT_EQ(r.err, with_place(row.says, place));
        if (row.code == 2) {
            EXPECT_EQ(r.out, "");  // the program never started
            EXPECT_FALSE(fs::exists(disk + "/X.TXT"));
        } else if (report && !full) {
            EXPECT_EQ(report_list(read_file(place)), "exit=7\ncwd=C:\\\ncreated=C:\\X.TXT 4\n");  // emptied, then written
        } else if (!report) {
            EXPECT_EQ(r.out, "key 011B\n");
        }
    }
}

}  // namespace
