#include "platform/machine/run_log.h"

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/crc32.h"
#include "platform/dos/drives.h"
#include "platform/host/host_paths.h"

namespace kt {

namespace {

// Why the report cannot go to `path` as every host says it, or "": only a
// regular file, or a new name in an existing folder, takes it.
std::string unfit_for_report(const std::string& path) {
    switch (host_path_kind(path)) {
    case HostPathKind::File:
        return "";
    case HostPathKind::Folder:
        return "it is a folder";
    case HostPathKind::Other:
        return "it is no regular file";
    case HostPathKind::Missing:
        break;
    }
    const size_t cut = path.find_last_of(host_path_separators());
    if (cut == std::string::npos || cut == 0) return "";  // the current folder, or the root
    return host_path_kind(path.substr(0, cut)) == HostPathKind::Folder ? "" : "its folder does not exist";
}

}  // namespace

ReportFile open_report_file(const std::string& path) {
    std::string error = unfit_for_report(path);
    ReportFile file(error.empty() ? host_open_for_writing(path, error) : nullptr);
    if (!file) throw std::runtime_error("the report file \"" + path + "\" cannot be written: " + error);
    return file;
}

namespace {

// Appends DOS's view of a host name (dos_name) without a string of its own
// for the usual plain ASCII name.
void append_dos_name(std::string& key, const std::string& host_name) {
    for (char c : host_name)
        if (static_cast<unsigned char>(c) >= 0x80) {
            key += dos_name(host_name);
            return;
        }
    for (char c : host_name) key += ascii_upper(c);
}

// The file's CRC-32 as zip and crc32(1) give it; false when it cannot be
// read whole.
bool file_crc(HostFs& fs, HostHandle folder, const std::string& name, uint32_t& crc) {
    HostHandle file = NO_HOST_HANDLE;
    if (fs.open_file(folder, name, HostAccess::Read, file) != HostError::None) return false;
    OpenHandle open(fs, file);
    uint32_t sum = ~0u;
    std::vector<unsigned char> block(65536);
    for (;;) {
        size_t done = 0;
        if (fs.read(file, block.data(), block.size(), done) != HostError::None) return false;
        if (done == 0) break;
        sum = crc32_update(block.data(), static_cast<uint32_t>(done), sum);
    }
    crc = ~sum;
    return true;
}

}  // namespace

RunLog::Entry* RunLog::before(uint16_t found, const ResolvedPath& r) {
    if (found != 0 || r.parts.empty()) return nullptr;
    key_.assign(1, static_cast<char>('A' + r.drive));
    key_ += ':';
    for (const std::string& part : r.parts) {
        key_ += '\\';
        append_dos_name(key_, part);
    }
    // A name first seen now keeps whether it was there before the run.
    return &entries_.try_emplace(key_, Entry{r.exists, false}).first->second;
}

void RunLog::created(Entry* e, int handle) {
    if (!e || handle < 0 || static_cast<size_t>(handle) >= counting_.size()) return;
    e->changed_since_create = false;
    counting_[handle] = e;
}

void RunLog::closing(int handle, bool counted, uint32_t bytes, uint32_t crc) {
    if (!counts(handle)) return;
    Entry* e = counting_[handle];
    counting_[handle] = nullptr;
    e->crc_known = counted && !e->changed_since_create;
    e->size = bytes;
    e->crc = crc;
}

void RunLog::write(std::ostream& report) const {
    // The host's changes are taken once for the whole list, and the entries
    // of one folder, next to each other in path order, find it walked once.
    bool first = true;
    std::string_view folder_key;  // up to the last backslash
    ResolvedPath folder, r;
    uint16_t folder_found = 0;
    std::set<int> drives;
    std::string crcs;
    for (const auto& [key, e] : entries_) {
        if (!e.made) continue;
        const size_t cut = key.rfind('\\');
        const std::string_view parent(key.data(), cut + 1);
        if (first || parent != folder_key) {
            folder_found = first ? drives_.resolve(key.c_str(), folder, true)
                                 : drives_.resolve_again(key.c_str(), folder, true);
            folder_key = parent;
            first = false;
        }
        if (folder_found != 0) continue;
        const std::string_view name = std::string_view(key).substr(cut + 1);
        // A file the run wrote whole, which the host shows untouched since
        // its close, is as its writes left it: nothing to look at.
        const bool as_written = e.crc_known && drives_.known_as_closed(folder, name);
        if (!as_written && (drives_.resolve_name(folder, name, r) != 0 || !r.exists)) continue;
        report << (e.existed ? "overwritten=" : "created=") << key;
        drives.insert(folder.drive);
        uint32_t crc = 0;
        if (!as_written && r.is_dir) {
            report << "\\\n";
        } else {
            report << " " << (as_written ? uint64_t{e.size} : r.entry.size) << "\n";
            bool known = as_written || (e.crc_known && e.size == r.entry.size);
            if (known) crc = e.crc;
            if (known || file_crc(drives_.fs(), r.folder->get(), r.name, crc)) {
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(crc));
                crcs += "crc=" + key + " " + hex + "\n";
            }
        }
    }
    // After the list, so that its lines stay as they were: the host folder
    // of each drive it names and each file's CRC, for an uninstall that
    // removes only what is still as the run left it.
    for (int d : drives) report << "drive=" << static_cast<char>('A' + d) << ": " << drives_.drive(d)->root << "\n";
    report << crcs;
}

}  // namespace kt
