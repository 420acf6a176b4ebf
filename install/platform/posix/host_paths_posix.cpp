// The POSIX host's paths: the program file from /proc, plain stat and open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/host/host_paths.h"

namespace kt {

// Answers questions about host paths by asking the system at each call, keeping nothing in
// between. Failures come back as values: a fixed name, Missing, an empty string, or a null stream
// with the reason in `error`.
const char* host_path_separators() { return "/"; }

std::string host_program_file() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "INSTALL";
    // readlink() adds no terminator, so the length comes from its result.
    return std::string(buf, static_cast<size_t>(n));
}

HostPathKind host_path_kind(const std::string& path) {
    struct stat st;
    // stat() follows links: a link to a file counts as File, one that leads nowhere as Missing.
    if (stat(path.c_str(), &st) != 0) return HostPathKind::Missing;
    return S_ISREG(st.st_mode) ? HostPathKind::File : S_ISDIR(st.st_mode) ? HostPathKind::Folder
                                                                          : HostPathKind::Other;
}

std::string host_current_folder() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

std::FILE* host_open_for_writing(const std::string& path, std::string& error) {
    // Without O_NONBLOCK a FIFO nobody reads would hold the start-up.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno == ENXIO ? "it is no regular file" : std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is no regular file";
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    // Once the file is known to be regular, the flag is cleared, so the stream gets an ordinary
    // blocking descriptor.
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        error = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose() closes both.
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = std::strerror(errno);
        close(fd);
    }
    return file;
}

}  // namespace kt
