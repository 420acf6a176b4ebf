// Shared fixtures of the platform tests: temporary host folders and a machine
// on a back end whose clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host_fs_bed.h"
#include "platform/backend/backend.h"
#include "platform/dos/dos_files.h"
#include "platform/machine/machine.h"

// A test of a trait only the POSIX host has says why it does not run on
// the Windows host (the same suite runs there under Wine).
#ifdef _WIN32
#define KT_POSIX_HOST_ONLY(reason) GTEST_SKIP() << "POSIX host only: " << reason
#else
#define KT_POSIX_HOST_ONLY(reason) (void)0
#endif

namespace kt_test {

namespace fs = std::filesystem;

// A fresh folder in the host's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        // A name no other test process has made: create_directory says so.
        static unsigned serial = 0;
        const auto base = fs::temp_directory_path();
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (;;) {
            fs::path p = base / ("kt_platform_" + std::to_string(stamp) + "_" + std::to_string(serial++));
            if (fs::create_directory(p)) {
                path_ = p.generic_string();
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// Every name find-first and find-next give for a pattern, in their order; a
// folder's ends in '/'.
inline std::vector<std::string> find_all(kt::DosFiles& files, const char* pattern, uint16_t attributes) {
    std::vector<std::string> names;
    DosFindData f;
    for (uint16_t err = files.find_first(pattern, attributes, &f); err == 0; err = files.find_next(&f))
        names.push_back(f.name + std::string(f.attributes & DOS_ATTR_DIRECTORY ? "/" : ""));
    return names;
}

// Every service that would change a CD-ROM answers access denied: a new
// name, and the existing file `existing` (a path on drive D:) in each way it
// could be changed. The caller checks that the disc is as it was.
inline void expect_cd_refuses_every_write(kt::DosFiles& files, const std::string& existing) {
    dos_handle h;
    const char* file = existing.c_str();
    EXPECT_EQ(files.create("D:\\NEW.TXT", 0, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.create(file, 0, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.open(file, DOS_OPEN_WRITE, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.open(file, DOS_OPEN_READWRITE, &h), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.remove(file), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.rename(file, "D:\\OTHER.TXT"), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(files.mkdir("D:\\NEW"), DOSERR_ACCESS_DENIED);
}

inline void write_file(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The exit report without the lines that follow its list (drive=, crc=):
// its lines as readers of the list alone take them.
inline std::string report_list(const std::string& report) {
    std::istringstream lines(report);
    std::string list;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("drive=", 0) != 0 && line.rfind("crc=", 0) != 0) list += line + "\n";
    return list;
}

// Virtual time that only the test (or a wait) moves; counts its calls.
class FakeBackend : public kt::Backend {
public:
    uint64_t clock = 0;
    int waits = 0, polls = 0, retraces = 0;
    bool virtual_clock() const override { return true; }
    uint64_t now() const override { return clock; }
    void wait_until(kt::MachineInput&, uint64_t deadline) override {
        ++waits;
        if (deadline > clock) clock = deadline;
    }
    void poll(kt::MachineInput&) override { ++polls; }
    void retrace(kt::MachineInput&) override { ++retraces; }
    void shutdown(kt::MachineInput&, int) override {}
};

// Thrown by the test machine's process exit.
struct Exited {
    int code;
};

// C: (hard disk) and D: (CD-ROM) over two folders of the drive map's file
// system.
inline kt::MachineConfig two_drive_config(kt::DosDrives drives, const std::string& c_folder,
                                          const std::string& d_folder) {
    kt::MachineConfig c;
    c.drives = std::move(drives);
    c.drives.map(2, c_folder, false);
    c.drives.map(3, d_folder, true);
    c.drives.select(2);
    c.program_path = "D:\\INSTALL.EXE";
    c.exit_process = [](int code) { throw Exited{code}; };
    return c;
}

// ... over two folders of a TempDir.
inline kt::MachineConfig two_drive_config(const TempDir& dir) {
    fs::create_directories(dir / "c");
    fs::create_directories(dir / "d");
    return two_drive_config(kt::DosDrives(), dir / "c", dir / "d");
}

// ... over two folders of a bed.
inline kt::MachineConfig two_drive_config(kt_test::HostFsBed& bed) {
    bed.put_folder("c");
    bed.put_folder("d");
    return two_drive_config(kt::DosDrives(bed.fs()), bed.path("c"), bed.path("d"));
}

// Installs a machine on a FakeBackend and removes it at the end.
class MachineFixture : public ::testing::Test {
protected:
    void SetUp() override { make(two_drive_config(dir)); }
    void TearDown() override { kt::install_machine(nullptr); }
    void make(kt::MachineConfig config) {
        auto b = std::make_unique<FakeBackend>();
        backend = b.get();
        kt::install_machine(std::make_unique<kt::Machine>(std::move(config), std::move(b)));
    }
    TempDir dir;
    FakeBackend* backend = nullptr;
};

}  // namespace kt_test
