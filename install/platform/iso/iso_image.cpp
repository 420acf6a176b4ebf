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
