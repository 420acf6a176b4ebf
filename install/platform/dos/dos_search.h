// DOS's find-first and find-next (INT 21h AH=4Eh/4Fh) over the drive map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/pc.h"

namespace kt {

class DosSearches {
public:
    explicit DosSearches(const DosDrives& drives);

    uint16_t find_first(const char* pattern, uint16_t attributes, DosFindData* found);
    uint16_t find_next(DosFindData* found);

private:
    struct Search {
        uint32_t id = 0;  // none is 0
        std::vector<DosFindData> matches;
        size_t next = 0;
    };
    uint16_t next_match(Search& search, DosFindData* found);
    // The last answer of HostFs::local_time: entries looked at together
    // mostly share their second.
    HostTime local_time(int64_t mtime);

    const DosDrives& drives_;
    HostFs& fs_;
    // DOS never closes a search: the newest are kept, search N in slot N % 64.
    static constexpr size_t SEARCHES_KEPT = 64;
    std::vector<Search> searches_;
    uint32_t next_search_ = 1;
    bool time_known_ = false;
    int64_t time_of_ = 0;
    HostTime time_;
};

// Matches a file name against a DOS pattern the way find-first does: name and
// extension separately, '?' one character (or none at the end), '*' the rest
// of its part.
bool dos_pattern_match(std::string_view pattern, std::string_view name);

}  // namespace kt
