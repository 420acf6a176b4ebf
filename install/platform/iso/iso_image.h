// An ISO 9660 image file as libiso9660 reads it: the volume's size, the
// entries of a folder by its path in the image, whole 2048-byte sectors.
// Joliet names are taken where the image has them (else Rock Ridge, else the
// ISO 9660 names without their ";1"). Nothing here trusts the image: a
// damaged or cut image gives a failed listing or a short read, never more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kt::iso {

inline constexpr uint32_t SECTOR = 2048;

struct IsoRecord {
    std::string name;  // UTF-8; never "", ".", ".." or holding '/'
    bool folder = false;
    uint32_t lsn = 0;   // first sector
    uint32_t size = 0;  // bytes
    int64_t mtime = 0;  // seconds since 1970-01-01 UTC
};

class IsoImage {
public:
    // Null when the file cannot be read as an ISO 9660 image.
    static std::unique_ptr<IsoImage> open(const std::string& path);
    ~IsoImage();
    IsoImage(const IsoImage&) = delete;
    IsoImage& operator=(const IsoImage&) = delete;

    const IsoRecord& root() const { return root_; }
    uint64_t volume_bytes() const { return volume_bytes_; }

    // The entries of the folder at `path` ("/" or "/A/B", names as listed),
    // in the image's order, each name once; false when the folder cannot be
    // read. `folder` is that folder's own record, which bounds what is read.
    bool list(const std::string& path, const IsoRecord& folder, std::vector<IsoRecord>& out) const;
    // Reads `count` whole sectors from `lsn` into `out`; the bytes read, less
    // than asked at the image's end or where it cannot be read.
    size_t read_sectors(uint64_t lsn, uint32_t count, void* out) const;

private:
    struct Handle;
    explicit IsoImage(Handle* handle) : handle_(handle) {}
    Handle* handle_;
    IsoRecord root_;
    uint64_t volume_bytes_ = 0;
};

}  // namespace kt::iso
