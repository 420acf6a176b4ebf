/*
 * Walks from a host folder down to one entry, then acts on that entry through a descriptor of its
 * parent folder. The constructor does the walk and leaves the parent open in folder_ and the last
 * name in name_. The other methods pass this pair to the *at calls, so a folder renamed or
 * relinked higher up cannot redirect them. They look the name up afresh each time, so two calls
 * may find different entries under it.
 */
#include "held_entry.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "cmp_archive.h"
#include "file_checks.h"

namespace cmp {

namespace {

// A descriptor closed at the end of its scope.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

HeldEntry::HeldEntry(const std::string& root, const std::vector<std::string>& parts) {
    if (parts.empty())
        throw FormatError("no entry below " + root);
    // The root itself may be a link: the user, or the report, named it.
    int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        throw FormatError(root + ": " + errno_text());
    std::string path = root;
    // The last part is left out, as it need not be a folder: for KESTRANE, SAVE, A.DAT the loop
    // opens KESTRANE, then SAVE, and name_ becomes A.DAT.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        path += "/" + parts[i];
        int next = ::openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved at once, since fstatat and close below may change errno before the message is
        // built.
        int error = errno;
        struct stat st;
        bool link = next < 0 && ::fstatat(at, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        ::close(at);
        if (next < 0)
            throw FormatError(path + ": " + (link ? std::string("a symbolic link, never followed") : std::string(std::strerror(error))));
        at = next;
    }
    folder_ = at;
    name_ = parts.back();
}

HeldEntry::~HeldEntry() {
    if (folder_ >= 0)
        ::close(folder_);
}

bool HeldEntry::look(struct stat& st) const {
    return ::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

uint32_t HeldEntry::zip_crc() const {
    // O_NONBLOCK: a FIFO put there would otherwise wait for a writer.
    Fd file{::openat(folder_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        throw FormatError("cannot be read: " + errno_text());
    if (!S_ISREG(st.st_mode))
        throw FormatError(kind_of(st.st_mode));
    uLong crc = crc32(0L, Z_NULL, 0);
    unsigned char block[65536];
    for (;;) {
        ssize_t n = ::read(file.fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FormatError("cannot be read: " + errno_text());
        if (n == 0)
            break;
        crc = crc32(crc, block, static_cast<uInt>(n));
    }
    return static_cast<uint32_t>(crc);
}

int HeldEntry::remove_file() const { return ::unlinkat(folder_, name_.c_str(), 0) == 0 ? 0 : errno; }

int HeldEntry::remove_folder() const { return ::unlinkat(folder_, name_.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno; }

std::vector<std::string> HeldEntry::folder_names() const {
    std::vector<std::string> names;
    int fd = ::openat(folder_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    // On success the stream owns fd and closedir closes it; only after a failure must fd be closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace cmp
