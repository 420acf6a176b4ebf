// What the tests of the host's requests share: the international build's
// CD with a small archive as D:, and 23 empty hard disks C: and E: to Z:
// in whose roots the drive survey makes and removes a probe file; and the
// check that a run left nothing outside its install folder.
#pragma once

#include <filesystem>
#include <string>

#include "host_run.h"

namespace e2e {

class RequestBed {
public:
    explicit RequestBed(const std::filesystem::path& root);

    // The run's settings: headless, English, this bed's drives and report.
    Environment env(const std::string& script) const;
    // Every hard disk empty again, no report.
    void fresh_disks() const;
    std::filesystem::path report() const { return root_ / "report.txt"; }
    std::filesystem::path disk(char letter) const { return root_ / std::string(1, letter); }
    // Only C:\KESTRANE on the disks, the CD as it was, and every file the
    // report says the run made or overwrote inside C:\KESTRANE.
    void expect_nothing_outside_the_install_folder() const;

private:
    std::filesystem::path root_;
};

}  // namespace e2e
