// A CD folder as the installer's virtual PC reads it: the CD-ROM drive D:
// over the folder, through the platform's own DOS drive and file rules. A
// name is found whatever its case, no link is followed, only a regular file
// is opened (without waiting for a writer), and nothing can be written.
#pragma once

#include <memory>
#include <string>

#include "cmp_reader.h"
#include "platform/dos/dos_files.h"

namespace cmp {

class CdDrive {
public:
    // Raises FormatError when the folder cannot be mapped.
    explicit CdDrive(const std::string& folder);

    // "D:\NAME", as the installer started from the CD's root names it.
    static std::string dos_path(const std::string& name);
    // The file in the CD's root, opened for reading as the installer opens
    // its archive; raises FormatError saying why the installer could not.
    std::unique_ptr<Source> open(const std::string& name);

private:
    kt::DosDrives drives_;
    kt::DosFiles files_;
};

}  // namespace cmp
