// A build without libiso9660 (the Windows build): drives are folders only.
#include "platform/iso/cd_images.h"

namespace kt {

std::shared_ptr<HostFs> with_cd_images(std::shared_ptr<HostFs> host) { return host; }

HostError open_cd_image(HostFs&, const std::string&, HostHandle& root, std::string&) {
    root = NO_HOST_HANDLE;
    return HostError::NotFolder;
}

bool mounts_cd_images() { return false; }

}  // namespace kt
