/*
 * Sorts host entries by their stat mode and opens inputs that must be regular files. open_input
 * checks the open descriptor rather than the path, so the file that was checked is the file later
 * read; not_regular looks at the path itself and opens nothing.
 */
#include "file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cmp_archive.h"

namespace cmp {

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "not a regular file";
}

std::string errno_text() { return std::strerror(errno); }

// O_NONBLOCK: opening a FIFO would otherwise wait for a writer for ever.
int open_input(const std::string& path, uint64_t* size) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FormatError("cannot open: " + errno_text());
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // close() may change errno, so the reason is taken as text before it.
        std::string why = errno_text();
        ::close(fd);
        throw FormatError("cannot open: " + why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FormatError(kind_of(st.st_mode) + ", not a regular file: refused");
    }
    // Only the open had to be kept from waiting. The caller gets the descriptor with O_NONBLOCK
    // taken off again, and must close it.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

std::string not_regular(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return kind_of(st.st_mode);
}

}  // namespace cmp
