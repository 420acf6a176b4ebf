/*
 * Parses and checks archive directories held in memory, and carries the checksum and running-sum
 * arithmetic for file contents. A directory is walked by calling entry_at from offset 0 and
 * passing each entry's next back in until it stops returning ENTRY_OK. The name checks work on the
 * NUL-terminated names that walk yields. The checksum and the sum filter keep no state of their
 * own: the caller passes the value returned for one block into the call for the next.
 */
#include "extract/archive_format.h"

#include <bit>
#include <cstring>

#include "platform/ascii_case.h"

uint32_t read_le32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void write_le32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Fills *entry only on ENTRY_OK. The name is not copied, so the directory bytes must outlive the
// entry.
EntryWalk entry_at(const uint8_t* dir, uint32_t dir_size, uint32_t offset, DirEntry* entry) {
    if (offset >= dir_size)
        return offset == dir_size ? ENTRY_END : ENTRY_CUT;
    // Subtracting cannot wrap, since offset is below dir_size here; offset + ENTRY_HEAD_SIZE could
    // wrap for an offset near 2^32.
    if (dir_size - offset < ENTRY_HEAD_SIZE)
        return ENTRY_CUT;
    uint32_t name_at = offset + ENTRY_HEAD_SIZE;
    uint32_t end = name_at;
    while (end < dir_size && dir[end] != 0)
        ++end;
    if (end == dir_size)
        return ENTRY_CUT;  // no NUL inside the directory
    entry->size = read_le32(dir + offset);
    entry->crc = read_le32(dir + offset + 4);
    entry->name = reinterpret_cast<const char*>(dir + name_at);
    entry->next = end + 1;
    return ENTRY_OK;
}

bool dir_size_possible(uint32_t dir_size, uint32_t packed_size) {
    // DEFLATE_MAX_RATIO is 64 bits wide, so the product cannot overflow. The added term leaves
    // room for 1032 bytes even when packed_size is 0.
    return dir_size <= DEFLATE_MAX_RATIO * packed_size + DEFLATE_MAX_RATIO;
}

static bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The devices DOS finds by name; '#' stands for a port's digit, 1 to 9.
static const char* const dos_devices[] = {"CON", "PRN", "AUX", "NUL", "COM#", "LPT#"};

static bool base_is_device(const char* base, int length, const char* device) {
    int i = 0;
    for (; i < length && device[i] != '\0'; ++i) {
        char c = ascii_upper(base[i]);
        if (device[i] == '#' ? c < '1' || c > '9' : c != device[i])
            return false;
    }
    // Both must end together: "COM" and "COM12" each fail against "COM#", while "COM1" passes.
    return i == length && device[i] == '\0';
}

bool is_dos_device_name(const char* part, int length) {
    int base = 0;
    while (base < length && part[base] != '.')
        ++base;
    // Blanks before the first dot go too, so "con .txt" is compared as "con".
    while (base > 0 && part[base - 1] == ' ')
        --base;
    for (const char* device : dos_devices)
        if (base_is_device(part, base, device))
            return true;
    return false;
}

static bool component_safe(const char* part, int length) {
    if (length == 0)
        return false;
    if (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.')))
        return false;
    return !is_dos_device_name(part, length);
}

bool entry_name_safe(const char* name) {
    const char* part = name;
    for (const char* p = name;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0 || is_separator(*p)) {
            // The end of the string closes a component as a separator does, so an empty name and
            // one ending in a separator are refused for their empty last part.
            if (!component_safe(part, static_cast<int>(p - part)))
                return false;
            if (c == 0)
                return true;
            part = p + 1;
        } else if (c < 0x20 || c == 0x7F || c == ':') {
            return false;
        }
    }
}

bool name_is_filtered(const char* name) {
    const char* dot = nullptr;
    for (const char* p = name; *p; ++p) {
        if (is_separator(*p))
            dot = nullptr;
        else if (*p == '.')
            dot = p;
    }
    return dot != nullptr && dot[1] == 'V';
}

void build_crc_table(uint32_t table[256]) {
    for (int n = 255; n >= 0; --n) {
        uint32_t v = static_cast<uint32_t>(n);
        for (int k = 0; k < 8; ++k)
            v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
        table[n] = v;
    }
}

uint32_t crc32_by_table(const uint32_t table[256], const uint8_t* bytes, uint32_t length, uint32_t crc) {
    for (uint32_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Eight bytes at a time where the host keeps them little-end first: byte-wise
// sums and differences in one 64-bit word, with no carry between bytes.
static constexpr bool words_little_end = std::endian::native == std::endian::little;
static constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;

static uint64_t add_bytes(uint64_t a, uint64_t b) {
    // The low seven bits of each byte are added with the top bits cleared, so no carry leaves a
    // byte; the top bits are then put in by XOR. 0xFF + 0x01 gives 0x80, then 0x00.
    return ((a & ~HIGH_BITS) + (b & ~HIGH_BITS)) ^ ((a ^ b) & HIGH_BITS);
}

static uint64_t sub_bytes(uint64_t a, uint64_t b) {
    // Setting each top bit of a first keeps a borrow inside its byte: 0x00 - 0x01 becomes 0x80 -
    // 0x01 = 0x7F, then 0xFF.
    return ((a | HIGH_BITS) - (b & ~HIGH_BITS)) ^ ((a ^ ~b) & HIGH_BITS);
}

uint8_t sum_decode(const uint8_t* stored, uint8_t* written, uint32_t count, uint8_t sum_state) {
    uint8_t v = sum_state;
    uint32_t i = 0;
    for (; words_little_end && i + 8 <= count; i += 8) {
        uint64_t x;
        std::memcpy(&x, stored + i, 8);
        // Three doublings make each byte the sum of itself and those before it in the word: spans
        // of 2, 4, then 8 bytes. Stored 1, 2, 3 become 1, 3, 6, and with a state of 10 they are
        // written as 11, 13, 16.
        x = add_bytes(x, x << 8);
        x = add_bytes(x, x << 16);
        x = add_bytes(x, x << 32);
        x = add_bytes(x, v * 0x0101010101010101ull);
        std::memcpy(written + i, &x, 8);
        v = static_cast<uint8_t>(x >> 56);
    }
    for (; i < count; ++i) {
        v = static_cast<uint8_t>(v + stored[i]);
        written[i] = v;
    }
    return v;
}

uint8_t sum_encode(uint8_t* bytes, uint32_t count, uint8_t sum_state) {
    uint8_t v = sum_state;
    uint32_t i = 0;
    for (; words_little_end && i + 8 <= count; i += 8) {
        uint64_t x;
        std::memcpy(&x, bytes + i, 8);
        // The shift lines each byte up with its predecessor, and v fills the gap at the first. The
        // next state comes from x, which still holds the bytes from before the overwrite.
        uint64_t d = sub_bytes(x, (x << 8) | v);
        std::memcpy(bytes + i, &d, 8);
        v = static_cast<uint8_t>(x >> 56);
    }
    for (; i < count; ++i) {
        uint8_t b = bytes[i];
        bytes[i] = static_cast<uint8_t>(b - v);
        v = b;
    }
    return v;
}
