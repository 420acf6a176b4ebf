// A scripted stand-in for the few DOS services the start-up paths and the
// drive survey use.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeDisk {
    uint16_t sectors_per_cluster, free_clusters, bytes_per_sector, total_clusters;
    bool writable;
};

struct FakeDos {
    uint8_t current_drive = 2;
    std::string current_dir;            // as function 47h gives it
    std::map<int, FakeDisk> disks;      // by drive number, 0 = A:
    std::vector<std::string> created;   // every path given to create
    std::set<std::string> present;      // files created and not deleted
    std::vector<int> free_space_asked;  // drive numbers, 0 = A:
};

extern FakeDos fake_dos;
