#include "platform/iso/iso_image.h"

#include <cdio/ds.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <limits>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace kt::iso {

struct IsoImage::Handle {
    iso9660_t* iso = nullptr;
};

namespace {

// A folder's records beyond this are taken as damage: the library would
// read (and allocate) all of them at once.
constexpr uint32_t FOLDER_BYTES_MAX = 16u << 20;

// The library reports a damaged image on stderr, where the installer's
// screen text goes; its errors are ours to report, as read errors.
void quiet(cdio_log_level_t, const char*) {}

void silence_library() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(quiet); });
}

// The library fills `tm` as local time with its offset from UTC.
int64_t utc_seconds(const struct tm& local) {
    struct tm copy = local;
    return static_cast<int64_t>(timegm(&copy)) - copy.tm_gmtoff;
}

IsoRecord record_of(const iso9660_stat_t& s) {
    IsoRecord r;
    r.name = s.filename;
    r.folder = s.type == iso9660_stat_s::_STAT_DIR;
    r.lsn = s.lsn < 0 ? 0 : static_cast<uint32_t>(s.lsn);
    r.size = s.size;
    r.mtime = utc_seconds(s.tm);
    return r;
}

bool usable_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The bytes an entry of a record's system use area (Rock Ridge) must hold
// for what the library reads of it, from the entry's start; 0 for an entry
// that needs a walk of its own.
size_t system_use_needs(const uint8_t* e, size_t len) {
    switch (e[0] << 8 | e[1]) {
    case 'S' << 8 | 'P':
        return 7;
    case 'C' << 8 | 'E':
        return 28;
    case 'E' << 8 | 'R':
        return len >= 5 ? 8 + size_t{e[4]} : 8;
    case 'N' << 8 | 'M':
        return 5;
    case 'P' << 8 | 'X':
        return 36;
    case 'P' << 8 | 'N':
        return 20;
    case 'T' << 8 | 'F': {
        if (len < 5) return 5;
        const size_t stamp = e[4] & 0x80 ? 17 : 7;
        size_t need = 5;
        for (int bit = 0; bit < 7; ++bit)
            if (e[4] & 1 << bit) need += stamp;
        return need;
    }
    case 'S' << 8 | 'L':
        return 0;
    default:
        return 4;
    }
}

// A symbolic link's components (two bytes and their text each) must fill
// its entry exactly.
bool link_components_fit(const uint8_t* e, size_t len) {
    if (len < 5) return false;
    size_t left = len - 5;
    for (const uint8_t* c = e + 5; left > 1;) {
        const size_t take = 2 + size_t{c[1]};
        if (take > left) return false;
        left -= take;
        c += take;
    }
    return true;
}

// libiso9660 2.1.0 trusts the lengths inside directory records: a name or
// a system use entry longer than its record is read past it. Every record
// of a folder is checked first: it lies within its sector, holds its name,
// and its system use entries follow each other to its end, each holding
// what is read of it.
// `at_end`: the record ends where the folder's sectors do, so that not even
// the byte after it may be read.
bool record_fits(const uint8_t* r, size_t len, bool at_end) {
    if (len < 34) return false;
    const size_t name = r[32];
    if (name == 0 || 33 + name > len) return false;
    size_t at = 33 + name + ((33 + name) & 1);
    while (at < len && len - at > 1) {
        const uint8_t* e = r + at;
        const size_t left = len - at;
        // Two or three bytes left: the library reads a length after them
        // and, for zero bytes, does nothing more.
        if (left < 4) return !at_end && e[0] == 0 && e[1] == 0;
        if (e[2] == 0) return true;  // the library stops there
        const size_t entry = e[2];
        if (entry < 4 || entry > left) return false;
        const size_t need = system_use_needs(e, entry);
        if (need ? entry < need : !link_components_fit(e, entry)) return false;
        at += entry;
    }
    return true;
}

// Whole sectors, past the folder's size too: the library reads them all.
bool records_fit(const std::vector<uint8_t>& folder) {
    for (size_t at = 0; at < folder.size();) {
        const size_t sector_end = (at / SECTOR + 1) * SECTOR;
        const size_t len = folder[at];
        if (len == 0) {
            at = sector_end;
            continue;
        }
        if (at + len > sector_end || !record_fits(&folder[at], len, at + len == folder.size())) return false;
        at += len;
    }
    return true;
}

// A folder whose records cannot all lie on the volume is damaged.
bool plausible_folder(const IsoRecord& folder, uint64_t volume_bytes) {
    return folder.folder && folder.size <= FOLDER_BYTES_MAX &&
           uint64_t{folder.lsn} * SECTOR + folder.size <= volume_bytes;
}

}  // namespace

std::unique_ptr<IsoImage> IsoImage::open(const std::string& path) {
    silence_library();
    // Opened here without blocking and checked to be a file, then handed to
    // the library by descriptor: what it reads is what was checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
    iso9660_t* iso = iso9660_open_ext(by_descriptor.c_str(), ISO_EXTENSION_JOLIET | ISO_EXTENSION_ROCK_RIDGE);
    ::close(fd);
    if (!iso) return nullptr;
    std::unique_ptr<IsoImage> image(new IsoImage(new Handle{iso}));
    iso9660_pvd_t pvd;
    if (!iso9660_ifs_read_pvd(iso, &pvd)) return nullptr;
    int sectors = iso9660_get_pvd_space_size(&pvd);
    image->volume_bytes_ = sectors > 0 ? uint64_t(sectors) * SECTOR : 0;
    iso9660_stat_t* root = iso9660_ifs_stat(iso, "/");
    if (!root) return nullptr;
    image->root_ = record_of(*root);
    iso9660_stat_free(root);
    image->root_.name.clear();
    if (!plausible_folder(image->root_, image->volume_bytes_)) return nullptr;
    return image;
}

IsoImage::~IsoImage() {
    iso9660_close(handle_->iso);
    delete handle_;
}

bool IsoImage::list(const std::string& path, const IsoRecord& folder, std::vector<IsoRecord>& out) const {
    out.clear();
    if (!plausible_folder(folder, volume_bytes_)) return false;
    const uint32_t sectors = (folder.size + SECTOR - 1) / SECTOR;
    std::vector<uint8_t> records(size_t{sectors} * SECTOR);
    if (read_sectors(folder.lsn, sectors, records.data()) != records.size() || !records_fit(records))
        return false;
    CdioList_t* entries = iso9660_ifs_readdir(handle_->iso, path.c_str());
    if (!entries) return false;
    std::unordered_set<std::string> seen;
    CdioListNode_t* node;
    _CDIO_LIST_FOREACH(node, entries) {
        const auto* s = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
        IsoRecord r = record_of(*s);
        if (usable_name(r.name) && seen.insert(r.name).second) out.push_back(std::move(r));
    }
    iso9660_filelist_free(entries);
    return true;
}

size_t IsoImage::read_sectors(uint64_t lsn, uint32_t count, void* out) const {
    // The library counts sectors in a signed 32-bit number.
    if (count == 0 || lsn + count > uint64_t{std::numeric_limits<lsn_t>::max()}) return 0;
    long got = iso9660_iso_seek_read(handle_->iso, out, static_cast<lsn_t>(lsn), count);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

}  // namespace kt::iso
