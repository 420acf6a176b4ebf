// The tool's rules for the host files it is given: an input is opened
// without waiting for a writer and read only when it is a regular file; an
// archive is written only where no other kind of entry stands. Messages
// carry the host's own reason; the caller puts the path in front.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace cmp {

// An open descriptor of the regular file at `path` (a link to one is
// followed: the user named it) and its size; raises FormatError otherwise.
int open_input(const std::string& path, uint64_t* size);

// What kind of entry stands at `path` (links not followed) when it is not a
// regular file: "a folder", "a FIFO", ...; empty when it is one or when
// nothing is there.
std::string not_regular(const std::string& path);

// What kind of entry a stat mode describes: "a folder", "a FIFO", ...
std::string kind_of(mode_t mode);

// The text of errno.
std::string errno_text();

}  // namespace cmp
