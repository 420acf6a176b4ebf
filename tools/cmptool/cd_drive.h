// A CD folder, or a CD's ISO 9660 image, as the installer's virtual PC reads
// it: the CD-ROM drive D: over it, through the platform's own DOS drive and
// file rules (an image through its ISO drive, iso/cd_images.h). A name is
// found whatever its case, no link is followed, only a regular file is
// opened (without waiting for a writer), and nothing can be written. An
// installed game's folder is read the same way: a drive that takes no
// writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cmp_reader.h"
#include "platform/dos/dos_files.h"

namespace cmp {

class CdDrive {
public:
    // Raises FormatError when the folder (or image) cannot be mapped.
    explicit CdDrive(const std::string& folder);

    // "D:\NAME", as the installer started from the CD's root names it.
    static std::string dos_path(const std::string& name);
    // The file `name` (a path below the root, '\' between levels), opened
    // for reading as the installer opens its archive; raises FormatError
    // saying why the installer could not.
    std::unique_ptr<Source> open(const std::string& name);

    // The names in the root as the host spells them, in the CD's order.
    std::vector<std::string> root_names();
    // A root name as the user finds it: the folder or image as given, then
    // the name.
    std::string host_path(const std::string& host_name) const;

    // What the drive's look-up finds at `name` (a path below the root).
    struct Found {
        bool exists = false;
        bool file = false;  // a regular file, `size` bytes
        uint64_t size = 0;
        std::string not_file;  // otherwise what stands there: "a folder", ...
    };
    Found find(const std::string& name) const;

private:
    std::string given_;
    kt::DosDrives drives_;
    kt::DosFiles files_;
};

// What a path given for a CD cannot be read as, for its message: "not a
// folder", or "not a folder or an ISO 9660 image" where images are read.
std::string not_a_cd_text();

}  // namespace cmp
