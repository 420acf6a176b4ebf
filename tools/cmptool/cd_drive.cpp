/*
 * Opens files of a CD folder through the DOS drive and file layer and returns each as a Source.
 * The constructor maps the folder to D:, then open gets a handle and passes it to a DosSource,
 * which closes it when destroyed. That source borrows the CdDrive's file layer, so it must be
 * destroyed first. DOS errors leave as FormatError.
 */
#include "cd_drive.h"

namespace cmp {

namespace {

// Drives count from 0 for A:.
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
        // The DOS count has 16 bits, so a request for 100000 bytes asks for 65535 and the caller
        // must loop for the rest.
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

CdDrive::CdDrive(const std::string& folder) : files_(drives_) {
    if (!drives_.map(CD_DRIVE, folder, true))
        throw FormatError("cannot be read as a CD drive");
    drives_.select(CD_DRIVE);
}

std::string CdDrive::dos_path(const std::string& name) { return "D:\\" + name; }

std::unique_ptr<Source> CdDrive::open(const std::string& name) {
    std::string path = dos_path(name);
    dos_handle handle = -1;
    if (uint16_t error = files_.open(path.c_str(), DOS_OPEN_READ, &handle))
        throw FormatError("the installer cannot open " + path + " (DOS: " + dos_error_text(error) + ")");
    DosFindData found{};
    // A failed search does not fail the open; the size becomes UINT64_MAX instead.
    uint64_t size = files_.find_first(path.c_str(), DOS_ATTR_NORMAL, &found) == 0 ? found.size : UINT64_MAX;
    return std::make_unique<DosSource>(files_, handle, size);
}

}  // namespace cmp
