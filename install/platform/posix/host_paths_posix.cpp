// The POSIX host's paths: the program file from /proc, plain stat and open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/host/host_paths.h"

namespace kt {

const char* host_path_separators() { return "/"; }

std::string host_program_file() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "INSTALL";
    return std::string(buf, static_cast<size_t>(n));
}

bool host_not_a_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string host_current_folder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

std::FILE* host_open_for_writing(const std::string& path, std::string& error) {
    // Without O_NONBLOCK a FIFO nobody reads would hold the start-up.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno == ENXIO ? "nothing reads from it" : std::strerror(errno);
        return nullptr;
    }
    // A write of no bytes is refused where every write would be (/dev/full).
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || write(fd, "", 0) < 0) {
        error = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = std::strerror(errno);
        close(fd);
    }
    return file;
}

}  // namespace kt
