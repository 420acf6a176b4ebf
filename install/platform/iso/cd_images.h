// The drives' file system: the host's, with CD images mounted over it. A
// CD-ROM drive mapped to a regular file reads that file as an ISO 9660 image
// (host_fs_iso.h), read-only; every other drive is the host's as before.
// Linux builds with libiso9660 mount images; other builds mount none and
// map folders only.
#pragma once

#include <memory>
#include <string>

#include "platform/host/host_fs.h"

namespace kt {

// `host` with images mountable over it (or `host` itself in a build that
// mounts none).
std::shared_ptr<HostFs> with_cd_images(std::shared_ptr<HostFs> host);

// Mounts the image file at `path` on `fs` (made by with_cd_images) and opens
// its root folder; `canonical` gets the root's path, the image file's own.
// An image mapped twice is mounted once. NotFolder when `fs` mounts no
// images or the file is no ISO 9660 image it can read; NotFound when there
// is no such file.
HostError open_cd_image(HostFs& fs, const std::string& path, HostHandle& root, std::string& canonical);

// True in a build that mounts images.
bool mounts_cd_images();

}  // namespace kt
