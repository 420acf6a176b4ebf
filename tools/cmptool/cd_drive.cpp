/*
 * Puts a host folder or disc image behind drive D: and answers opens, listings and look-ups
 * through the DOS layer, so their results follow that layer's rules and not the host's. The
 * constructor maps the drive; the other calls share that one mapping. open() hands out a Source
 * that reads through the CdDrive's own file table, so the CdDrive must outlive it. Failures come
 * out as FormatError, except in find(), which puts the reason in its result.
 */
#include "cd_drive.h"

#include "platform/iso/cd_images.h"

namespace cmp {

namespace {

constexpr int CD_DRIVE = 3;  // D:

std::string dos_error_text(uint16_t error) {
    switch (error) {
    case DOSERR_FILE_NOT_FOUND:
        return "file not found";
    case DOSERR_PATH_NOT_FOUND:
        return "path not found";
    case DOSERR_TOO_MANY_OPEN:
        return "too many open files";
    case DOSERR_ACCESS_DENIED:
        return "access denied";
    }
    return "error " + std::to_string(error);
}

// An open DOS file; its size as find-first gives it, as the installer asks.
class DosSource : public Source {
public:
    DosSource(kt::DosFiles& files, dos_handle handle, uint64_t size) : files_(files), handle_(handle), size_(size) {}
    ~DosSource() override { files_.close(handle_); }
    size_t read(uint8_t* into, size_t most) override {
        uint16_t done = 0;
        // A DOS read takes a 16-bit count, so a request for 100000 bytes asks for 65535. Callers
        // must loop until 0 comes back.
        uint16_t count = most < 0xFFFF ? static_cast<uint16_t>(most) : uint16_t{0xFFFF};
        if (uint16_t error = files_.read(handle_, into, count, &done))
            throw FormatError("read error (DOS: " + dos_error_text(error) + ")");
        return done;
    }
    uint64_t size() const override { return size_; }

private:
    kt::DosFiles& files_;
    dos_handle handle_;
    uint64_t size_;
};

}  // namespace

// files_ is built on drives_, which the class therefore has to declare first.
CdDrive::CdDrive(const std::string& folder) : given_(folder), files_(drives_) {
    if (!drives_.map(CD_DRIVE, folder, true))
        throw FormatError("cannot be read as a CD drive");
    drives_.select(CD_DRIVE);
    // Trailing slashes go because host_path() adds its own: "cd//" becomes "cd". A lone "/" is
    // kept.
    while (given_.size() > 1 && given_.back() == '/')
        given_.pop_back();
}

std::string CdDrive::dos_path(const std::string& name) { return "D:\\" + name; }

std::unique_ptr<Source> CdDrive::open(const std::string& name) {
    std::string path = dos_path(name);
    dos_handle handle = -1;
    if (uint16_t error = files_.open(path.c_str(), DOS_OPEN_READ, &handle))
        throw FormatError("the installer cannot open " + path + " (DOS: " + dos_error_text(error) + ")");
    DosFindData found{};
    // If find-first fails, the open file is still handed out, with UINT64_MAX standing for an
    // unknown size.
    uint64_t size = files_.find_first(path.c_str(), DOS_ATTR_NORMAL, &found) == 0 ? found.size : UINT64_MAX;
    return std::make_unique<DosSource>(files_, handle, size);
}

std::vector<std::string> CdDrive::root_names() {
    const kt::Drive* d = drives_.drive(CD_DRIVE);
    const std::vector<std::string>* names = drives_.fs().names(d->root_folder->get());
    if (names == nullptr)
        throw FormatError("its root folder cannot be read");
    return *names;
}

std::string CdDrive::host_path(const std::string& host_name) const { return given_ + "/" + host_name; }

CdDrive::Found CdDrive::find(const std::string& name) const {
    kt::ResolvedPath r;
    Found f;
    uint16_t error = drives_.resolve(dos_path(name).c_str(), r);
    // A refused look-up counts as existing, so that the caller hears of the link and not of a
    // missing file.
    f.exists = error == DOSERR_ACCESS_DENIED || (error == 0 && r.exists);
    if (error == DOSERR_ACCESS_DENIED)
        f.not_file = "it, or a folder on its way, is a symbolic link, which the installer's drives never follow";
    else if (!f.exists)
        f.not_file = "no such file";
    else if (r.is_dir)
        f.not_file = "a folder";
    else if (r.entry.kind != kt::EntryKind::File)
        f.not_file = "not a regular file";
    else {
        f.file = true;
        f.size = r.entry.size;
    }
    return f;
}

std::string not_a_cd_text() {
    return kt::mounts_cd_images() ? "not a folder or an ISO 9660 image the installer can read" : "not a folder";
}

}  // namespace cmp
