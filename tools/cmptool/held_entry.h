// One entry below a host folder, reached from it one folder at a time with
// no symbolic link followed: every folder on the way is opened with
// O_NOFOLLOW relative to the one before, and the entry's folder stays open,
// so that what is looked at, read and removed is the entry itself, never
// what a link leads to, and never anything outside the folder.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cmp {

class HeldEntry {
public:
    // The entry `parts` (host names, the last one the entry's) below the
    // folder `root`. Raises FormatError naming the folder on the way that is
    // missing, a link or no folder.
    HeldEntry(const std::string& root, const std::vector<std::string>& parts);
    ~HeldEntry();
    HeldEntry(const HeldEntry&) = delete;
    HeldEntry& operator=(const HeldEntry&) = delete;

    // The entry itself (a link as a link); false when nothing is there.
    bool look(struct stat& st) const;
    // The CRC-32 of the regular file, as zip and the exit report give it;
    // raises FormatError when it is no regular file or cannot be read.
    uint32_t zip_crc() const;
    // 0 when the file (or the empty folder) is gone, else errno: ENOTEMPTY
    // for a folder that holds anything.
    int remove_file() const;
    int remove_folder() const;
    // What the folder holds, by name.
    std::vector<std::string> folder_names() const;

private:
    int folder_ = -1;  // the entry's own folder
    std::string name_;
};

}  // namespace cmp
