// Reads one ISO 9660 image as the CD-ROM drive does, through the image file
// system and through the DOS services over it. The input is the image from
// sector 16 on (the volume descriptors first); the 16 sectors before it,
// which no reader looks at, are written as zeros. Every folder is walked (to
// a bounded depth and count) and every file read in steps and again at
// chosen offsets. A damaged image may only fail listings and cut reads
// short: never more bytes than a file holds, never other bytes at an offset
// than a read from the start gave there, never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_scratch.h"
#include "platform/dos/dos_files.h"
#include "platform/iso/host_fs_iso.h"

namespace fs = std::filesystem;

namespace {

constexpr int DEPTH_MAX = 6;
constexpr int ENTRIES_MAX = 200;
constexpr size_t FILE_BYTES_MAX = 256 * 1024;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

struct Walk {
    explicit Walk(kt::HostFs& on) : fs(on) {}
    kt::HostFs& fs;
    int entries = 0;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(70000);

    // Reads the file from its start in steps of `step` bytes, then checks
    // a few offsets against what that gave.
    void read_file(kt::HostHandle dir, const std::string& name, uint64_t size, size_t step) {
        kt::HostHandle f = kt::NO_HOST_HANDLE;
        if (fs.open_file(dir, name, kt::HostAccess::Read, f) != kt::HostError::None) return;
        bytes.clear();
        size_t done = 0;
        bool whole = true;
        do {
            whole = fs.read(f, buffer.data(), step, done) == kt::HostError::None;
            check(done <= step, "a read gave more than asked");
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(done));
        } while (whole && done > 0 && bytes.size() < FILE_BYTES_MAX);
        check(bytes.size() <= size, "a file gave more than its size");
        if (whole && bytes.size() < FILE_BYTES_MAX) check(bytes.size() == size, "a whole read fell short");
        for (uint64_t at : {uint64_t{0}, uint64_t{2047}, uint64_t{2048}, size / 2, size - 1, size}) {
            uint64_t position = 0;
            if (at > size || fs.seek(f, static_cast<int64_t>(at), 0, position) != kt::HostError::None) continue;
            check(position == at, "a seek landed elsewhere");
            const bool read_whole = fs.read(f, buffer.data(), 3000, done) == kt::HostError::None;
            check(done <= 3000 && at + done <= size, "a read past the file's end");
            const size_t known = at < bytes.size() ? std::min<size_t>(done, bytes.size() - static_cast<size_t>(at)) : 0;
            check(known == 0 || std::memcmp(buffer.data(), bytes.data() + at, known) == 0,
                  "an offset read other bytes");
            (void)read_whole;
        }
        check(fs.close(f) == kt::HostError::None, "a file did not close");
    }

    void folder(kt::HostHandle dir, int depth, size_t step) {
        const std::vector<std::string>* listed = fs.names(dir);
        if (!listed) return;
        const std::vector<std::string> names = *listed;
        for (const std::string& name : names) {
            check(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos,
                  "a name no folder can hold");
            if (++entries > ENTRIES_MAX) return;
            kt::HostEntry e;
            check(fs.stat(dir, name, e) == kt::HostError::None, "a listed name has no entry");
            check(e.read_only, "an entry of a CD is writable");
            kt::HostHandle h = kt::NO_HOST_HANDLE;
            check(fs.create_file(dir, name, false, h) == kt::HostError::Denied, "a CD took a change");
            if (e.kind == kt::EntryKind::File) {
                read_file(dir, name, e.size, step);
            } else if (depth < DEPTH_MAX && fs.open_folder(dir, name, h) == kt::HostError::None) {
                folder(h, depth + 1, step);
                fs.close(h);
            }
        }
    }
};

// The root's files through DOS: find-first on the drive and each read whole.
void read_through_dos(const std::string& image) {
    kt::DosDrives drives;
    if (!drives.map(3, image, true)) return;
    kt::DosFiles files{drives};
    std::vector<std::string> found;
    DosFindData f;
    for (uint16_t err = files.find_first("D:\\*.*", 0, &f); err == 0 && found.size() < 20; err = files.find_next(&f))
        found.push_back(std::string("D:\\") + f.name);
    for (const std::string& path : found) {
        dos_handle h;
        if (files.open(path.c_str(), DOS_OPEN_READ, &h) != 0) continue;
        char buffer[4096];
        uint16_t done = 0;
        size_t total = 0;
        while (files.read(h, buffer, sizeof buffer, &done) == 0 && done > 0 && total < FILE_BYTES_MAX) total += done;
        files.close(h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = fuzz_scratch::make("kt-fuzz-iso");
    const std::string image = (root / "cd.iso").string();
    {
        std::ofstream out(image, std::ios::binary | std::ios::trunc);
        const std::string system_area(16 * 2048, '\0');
        out.write(system_area.data(), static_cast<std::streamsize>(system_area.size()));
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::shared_ptr<kt::iso::IsoFs> iso = kt::iso::IsoFs::open(image, kt::make_host_fs());
    if (iso) {
        kt::HostHandle top = kt::NO_HOST_HANDLE;
        std::string canonical;
        check(iso->open_root(iso->mount_path(), top, canonical) == kt::HostError::None, "the root did not open");
        Walk walk(*iso);
        // The last byte picks the read steps: 1 to 65536 bytes.
        const size_t step = size ? size_t{1} << (data[size - 1] % 17) : 2048;
        walk.folder(top, 0, step);
        iso->close(top);
    }
    read_through_dos(image);
    return 0;
}
