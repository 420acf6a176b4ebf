// The implementations of the host file seam under test, one line each.
#include "host_fs_bed.h"
#include "mem_host_fs.h"
#ifdef _WIN32
#include "platform/win32/host_fs_win32.h"
#endif

namespace kt_test {
namespace {

#ifdef _WIN32
// Windows volumes match names in any case; links need privileges; an open
// folder cannot be renamed (Windows NT holds it) or is its path (Windows 98),
// so no renamed folder is followed.
constexpr HostFsTraits REAL_HOST{false, false, false, false, false};
constexpr const char* REAL_HOST_NAME = "host_win32";
#else
constexpr HostFsTraits REAL_HOST{false, true, true, true, true};
constexpr const char* REAL_HOST_NAME = "host_posix";
#endif

MemFsOptions case_insensitive() {
    MemFsOptions o;
    o.case_sensitive = false;
    return o;
}

MemFsOptions short_aliases() {
    MemFsOptions o;
    o.short_aliases = true;
    return o;
}

MemFsOptions read_only_medium() {
    MemFsOptions o;
    o.read_only = true;
    return o;
}

}  // namespace

const std::vector<HostFsKind>& host_fs_kinds() {
    // read_only, fifos, links, case_sensitive, renamed_folders_followed
    static const std::vector<HostFsKind> kinds = {
        {REAL_HOST_NAME, REAL_HOST, [] { return make_real_host_bed(); }},
#ifdef _WIN32
        // The Windows 98 kind, where ntdll lacks the relative calls.
        {"host_win98", REAL_HOST, [] { return make_real_host_bed(kt::win32::make_path_fs()); }},
#endif
        {"memory", {false, true, true, true, true}, [] { return make_memory_bed({}); }},
        {"memory_any_case", {false, true, true, false, true}, [] { return make_memory_bed(case_insensitive()); }},
        {"memory_short_aliases", {false, true, true, false, true}, [] { return make_memory_bed(short_aliases()); }},
        {"memory_read_only", {true, true, true, true, true}, [] { return make_memory_bed(read_only_medium()); }},
#ifdef KT_ISO_BED
        {"iso", {true, false, false, true, true}, make_iso_bed},
#endif
    };
    return kinds;
}

std::vector<const HostFsKind*> all_host_fs_kinds() {
    std::vector<const HostFsKind*> out;
    for (const HostFsKind& k : host_fs_kinds()) out.push_back(&k);
    return out;
}

std::vector<const HostFsKind*> writable_host_fs_kinds() {
    std::vector<const HostFsKind*> out;
    for (const HostFsKind& k : host_fs_kinds())
        if (!k.traits.read_only) out.push_back(&k);
    return out;
}

}  // namespace kt_test
