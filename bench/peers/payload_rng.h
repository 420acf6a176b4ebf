// The payload's one source of variety: the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

struct Rng {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

// The kinds of file a game ships, each filling a file of the given size.
void fill_game_text(Rng& r, std::vector<uint8_t>& b);
void fill_machine_code(Rng& r, std::vector<uint8_t>& b);
void fill_packed_picture(Rng& r, std::vector<uint8_t>& b);
void fill_packed_archive(Rng& r, std::vector<uint8_t>& b);
void fill_sound(Rng& r, std::vector<uint8_t>& b);
