// Contents like a game's files, made up here from seeded choices: prose and
// scripts from a made-up vocabulary, 16-bit machine code with the habits of
// a compiler's output (prologues, locals on the frame, calls back to earlier
// functions, short jumps, a few data tables), and pictures and archives
// already deflated, so that they hardly shrink again.
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

#include "payload_rng.h"

namespace {

// A made-up vocabulary, the same on every run; common words first.
const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = [] {
        static const char* const common[] = {"the", "a", "of", "to", "and", "in", "you", "is", "it", "that",
                                             "with", "for", "on", "your", "at", "this", "from", "by", "be", "not"};
        static const char* const onsets[] = {"b", "br", "c", "d", "dr", "f", "g", "gr", "h", "k", "l", "m",
                                             "n", "p", "r", "s", "st", "t", "tr", "v", "w", "th", "sh", "k"};
        static const char* const vowels[] = {"a", "e", "i", "o", "u", "ae", "ou", "ei"};
        static const char* const codas[] = {"", "n", "r", "s", "th", "nd", "l", "st", "rk", "m"};
        std::vector<std::string> out(std::begin(common), std::end(common));
        Rng r{0x51ED270Bu};
        while (out.size() < 1500) {
            std::string w;
            for (uint32_t syllables = 1 + r.below(3); syllables > 0; --syllables)
                w += std::string(onsets[r.below(24)]) + vowels[r.below(8)] + codas[r.below(10)];
            out.push_back(w);
        }
        return out;
    }();
    return words;
}

// Word ranks fall off roughly as in natural text: a few words are most of it.
const std::string& any_word(Rng& r) {
    const auto& words = vocabulary();
    const double u = (r.next() >> 8) / 16777216.0;
    return words[static_cast<size_t>(std::pow(u, 3.2) * static_cast<double>(words.size()))];
}

void put(std::vector<uint8_t>& b, size_t& at, const std::string& s) {
    for (char c : s) {
        if (at == b.size()) return;
        b[at++] = static_cast<uint8_t>(c);
    }
}

void put_byte(std::vector<uint8_t>& b, size_t& at, uint32_t v) {
    if (at < b.size()) b[at++] = static_cast<uint8_t>(v);
}

void put_word(std::vector<uint8_t>& b, size_t& at, uint32_t v) {
    put_byte(b, at, v);
    put_byte(b, at, v >> 8);
}

// Deflated runs of `raw` content, as a packer of the game's would leave
// them, until `b` is full; each run starts with a small header of its own.
template <class Raw>
void fill_packed(Rng& r, std::vector<uint8_t>& b, const char* tag, Raw&& raw) {
    size_t at = 0;
    std::vector<uint8_t> plain, packed;
    while (at < b.size()) {
        plain.resize(std::min<size_t>(4 * (b.size() - at) + 256, size_t{1} << 20));
        raw(r, plain);
        uLongf n = compressBound(static_cast<uLong>(plain.size()));
        packed.resize(n);
        compress2(packed.data(), &n, plain.data(), static_cast<uLong>(plain.size()), 6);
        put(b, at, tag);
        put_word(b, at, static_cast<uint32_t>(plain.size()));
        put_word(b, at, static_cast<uint32_t>(plain.size() >> 16));
        for (size_t i = 0; i < n && at < b.size(); ++i) b[at++] = packed[i];
    }
}

void raw_picture(Rng& r, std::vector<uint8_t>& b) {
    uint8_t colour = static_cast<uint8_t>(r.below(256));
    for (size_t i = 0; i < b.size(); ++i) {
        if (r.below(29) == 0) colour = static_cast<uint8_t>(colour + r.below(9) - 4);
        b[i] = i >= 320 && r.below(3) != 0 ? b[i - 320] : static_cast<uint8_t>(colour + (r.below(7) == 0));
    }
}

}  // namespace

void fill_game_text(Rng& r, std::vector<uint8_t>& b) {
    size_t at = 0;
    while (at < b.size()) {
        if (r.below(4) == 0) {
            // A script line: a command, a name, a number.
            static const char* const verbs[] = {"SAY ", "GOTO ", "SET ", "IF ", "PLAY ", "GIVE ", "WAIT "};
            put(b, at, verbs[r.below(7)]);
            std::string name = any_word(r);
            for (char& c : name) c = static_cast<char>(c - 32 * (c >= 'a' && c <= 'z'));
            put(b, at, name + "_" + std::to_string(r.below(64)) + " " + std::to_string(r.below(1000)) + "\r\n");
            continue;
        }
        // A sentence or two of prose.
        for (uint32_t words = 4 + r.below(14), i = 0; i < words; ++i) {
            std::string w = any_word(r);
            if (i == 0) w[0] = static_cast<char>(w[0] - 32 * (w[0] >= 'a' && w[0] <= 'z'));
            put(b, at, w);
            put(b, at, i + 1 == words ? (r.below(3) == 0 ? ".\r\n" : ". ") : (r.below(9) == 0 ? ", " : " "));
        }
    }
}

void fill_machine_code(Rng& r, std::vector<uint8_t>& b) {
    std::vector<size_t> functions;  // where each function began
    size_t at = 0;
    while (at < b.size()) {
        if (r.below(12) == 0) {
            // A data table: strings, or small words.
            if (r.below(2) == 0) {
                for (uint32_t n = 2 + r.below(10); n > 0; --n) {
                    put(b, at, any_word(r) + (r.below(2) ? " " + any_word(r) : std::string()));
                    put_byte(b, at, 0);
                }
            } else {
                for (uint32_t n = 8 + r.below(64); n > 0; --n) put_word(b, at, r.below(8) == 0 ? r.below(65536) : r.below(32));
            }
            continue;
        }
        functions.push_back(at);
        put_byte(b, at, 0x55);  // push bp; mov bp,sp; sub sp,N
        put_word(b, at, 0xEC8B);
        if (r.below(3) != 0) {
            put_word(b, at, 0xEC83);
            put_byte(b, at, 2 * (1 + r.below(16)));
        }
        static const uint8_t regs_modrm[] = {0x46, 0x56, 0x5E, 0x7E, 0x4E};  // [bp+disp8] with ax..di
        for (uint32_t n = 6 + r.below(60); n > 0 && at < b.size(); --n) {
            const uint32_t pick = r.below(100);
            const uint8_t local = static_cast<uint8_t>(r.below(2) ? 0x100 - 2 * (1 + r.below(12)) : 4 + 2 * r.below(4));
            if (pick < 22) {  // mov reg,[bp+d] / mov [bp+d],reg
                put_byte(b, at, r.below(2) ? 0x8B : 0x89);
                put_byte(b, at, regs_modrm[r.below(5)]);
                put_byte(b, at, local);
            } else if (pick < 32) {  // push reg / pop reg
                put_byte(b, at, (r.below(2) ? 0x50 : 0x58) + r.below(8));
            } else if (pick < 42 && !functions.empty()) {  // call an earlier function
                put_byte(b, at, 0xE8);
                const size_t target = functions[functions.size() - 1 - r.below(std::min<uint32_t>(static_cast<uint32_t>(functions.size()), 40))];
                put_word(b, at, static_cast<uint32_t>(target - (at + 2)));
            } else if (pick < 54) {  // cmp / add / sub with a small constant
                put_byte(b, at, 0x83);
                put_byte(b, at, 0xC0 + 8 * (r.below(2) ? 7 : 5 * r.below(2)) + r.below(8));
                put_byte(b, at, r.below(4) ? r.below(16) : r.below(256));
            } else if (pick < 66) {  // a short conditional jump
                put_byte(b, at, 0x72 + r.below(14));
                put_byte(b, at, r.below(2) ? r.below(40) : 0x100 - r.below(60));
            } else if (pick < 74) {  // mov reg,imm16
                put_byte(b, at, 0xB8 + r.below(8));
                put_word(b, at, r.below(3) ? r.below(256) : 0x1000 + 2 * r.below(2048));
            } else if (pick < 79) {  // mov ah,N; int 21h
                put_byte(b, at, 0xB4);
                put_byte(b, at, (0x3C + r.below(8)) & 0xFF);
                put_word(b, at, 0x21CD);
            } else if (pick < 86) {  // register to register
                static const uint8_t ops[] = {0x8B, 0x03, 0x2B, 0x33, 0x3B, 0x0B, 0x23};
                put_byte(b, at, ops[r.below(7)]);
                put_byte(b, at, 0xC0 + r.below(64));
            } else if (pick < 92) {  // lea reg,[bp+d]
                put_byte(b, at, 0x8D);
                put_byte(b, at, regs_modrm[r.below(5)]);
                put_byte(b, at, local);
            } else if (pick < 96) {  // mov reg,[global]
                put_byte(b, at, 0xA1);
                put_word(b, at, 0x1000 + 2 * r.below(2048));
            } else {  // add sp,N after a call
                put_word(b, at, 0xC483);
                put_byte(b, at, 2 * (1 + r.below(6)));
            }
        }
        put_word(b, at, 0xE58B);  // mov sp,bp; pop bp; ret
        put_byte(b, at, 0x5D);
        put_byte(b, at, 0xC3);
    }
}

void fill_packed_picture(Rng& r, std::vector<uint8_t>& b) { fill_packed(r, b, "KPIC", raw_picture); }

void fill_packed_archive(Rng& r, std::vector<uint8_t>& b) {
    fill_packed(r, b, "KPAK", [](Rng& g, std::vector<uint8_t>& plain) {
        if (g.below(2) == 0)
            fill_game_text(g, plain);
        else
            fill_machine_code(g, plain);
    });
}

void fill_sound(Rng& r, std::vector<uint8_t>& b) {
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        phase += 0.05 + 0.03 * std::sin(static_cast<double>(i) / 4000.0);
        b[i] = static_cast<uint8_t>(128 + 80 * std::sin(phase) + 20 * std::sin(phase * 2.7) +
                                    static_cast<int>(r.next() % 5) - 2);
    }
}
