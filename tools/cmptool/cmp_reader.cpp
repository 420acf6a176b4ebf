/*
 * Decodes an archive in one pass and stops at the first fault by throwing. read_archive checks the
 * header, then decode runs the Deflate engine, which pulls compressed bytes through take_input and
 * pushes unpacked ones through take_window. The first dir_size unpacked bytes fill the directory;
 * the rest are cut into files by the sizes it lists and passed to the sink. check_stream_end then
 * settles what the stream left over. The callbacks find their state through the single global
 * `active`, so two reads must not overlap.
 */
#include "cmp_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "extract/archive_format.h"
#include "extract/decode_engine.h"

namespace cmp {

namespace {

// Deflate matches reach back at most 32768 bytes, so a window of this size holds everything a
// match can refer to.
constexpr uint32_t WINDOW = 32768;
constexpr size_t READ_SIZE = 8192;

class FileSource : public Source {
public:
    explicit FileSource(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0)
            throw FormatError(std::string("cannot open: ") + std::strerror(errno));
        // Seeking to the end gives the size and fails on a pipe; seeking back makes the first read
        // start at the header.
        off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
            ::close(fd_);
            // The destructor does not run when a constructor throws, hence the close just above.
            throw FormatError("cannot read: not a plain file");
        }
        size_ = static_cast<uint64_t>(end);
    }
    ~FileSource() override { ::close(fd_); }
    size_t read(uint8_t* into, size_t most) override {
        for (;;) {
            ssize_t n = ::read(fd_, into, most);
            if (n >= 0)
                return static_cast<size_t>(n);
            // A read interrupted by a signal is simply tried again.
            if (errno != EINTR)
                throw FormatError(std::string("read error: ") + std::strerror(errno));
        }
    }
    uint64_t size() const override { return size_; }

private:
    std::string path_;
    int fd_;
    uint64_t size_ = 0;
};

class MemorySource : public Source {
public:
    // Keeps a reference, so the bytes must outlive the source.
    explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
    size_t read(uint8_t* into, size_t most) override {
        size_t n = std::min(most, bytes_.size() - at_);
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    uint64_t size() const override { return bytes_.size(); }

private:
    const Bytes& bytes_;
    size_t at_ = 0;
};

std::string quoted(const char* name) { return "\"" + std::string(name) + "\""; }

// One read in progress. The decoder calls back through plain functions, so
// the reader in progress is reached through `active`.
struct Reader {
    Source* source;
    FileSink* sink;
    const ReadOptions* options;
    ArchiveInfo info;
    uint64_t packed_left = 0;
    uint64_t taken = 0;  // compressed bytes handed to the decoder
    Bytes dir;
    uint32_t dir_fill = 0;
    // Serves the directory first and then each file in turn; open_next_file sets it back to 0.
    uint32_t run_crc = 0;
    // A byte offset into dir, not an index; it moves on only when a file is complete.
    uint32_t cur_entry = 0;
    bool file_open = false;
    DirEntry entry{};
    ListedEntry listed;
    uint32_t file_left = 0;
    bool filtered = false;
    // The last plain byte of the open file, carried from one window to the next.
    uint8_t sum = 0;
    uint8_t in[READ_SIZE];
    uint8_t window[WINDOW];
    uint8_t plain[WINDOW];  // a V file's bytes with the running sum undone
};

Reader* active;

uint32_t take_input(void*, const uint8_t** next) {
    Reader& r = *active;
    if (r.packed_left == 0)
        return 0;
    size_t n = r.source->read(r.in, READ_SIZE);
    if (n == 0)
        throw FormatError("the file ends before the packed data does");
    // A read may run past the packed data into trailing bytes. With 100 bytes left and 8192 read,
    // only 100 reach the decoder, and the next call returns 0.
    size_t usable = n < r.packed_left ? n : static_cast<size_t>(r.packed_left);
    r.packed_left -= usable;
    r.taken += usable;
    if (r.options->progress)
        r.options->progress(r.taken, r.info.packed_size);
    *next = r.in;
    return static_cast<uint32_t>(usable);
}

uint32_t gather_directory(Reader& r, const uint8_t* chunk, uint32_t length) {
    // A directory of 40000 bytes takes all 32768 of the first window and 7232 of the second; the
    // returned count tells take_window where file data starts. The CRC is compared before any
    // entry is read.
    uint32_t left = r.info.dir_size - r.dir_fill;
    uint32_t n = left < length ? left : length;
    std::memcpy(r.dir.data() + r.dir_fill, chunk, n);
    r.dir_fill += n;
    r.run_crc = crc32_update(chunk, n, r.run_crc);
    if (r.dir_fill == r.info.dir_size && r.run_crc != r.info.dir_crc)
        throw FormatError("the directory has a CRC error");
    return n;
}

void open_next_file(Reader& r) {
    // Called only while unpacked bytes remain, so reaching the directory's end is a fault here,
    // though check_stream_end accepts it.
    if (entry_at(r.dir.data(), r.info.dir_size, r.cur_entry, &r.entry) != ENTRY_OK)
        throw FormatError(r.cur_entry == r.info.dir_size ? "unpacked bytes follow the last entry"
                                                         : "the directory ends inside an entry (offset " +
                                                               std::to_string(r.cur_entry) + ")");
    if (!entry_name_safe(r.entry.name) || std::strlen(r.entry.name) + 3 > OUTPUT_PATH_MAX)
        throw FormatError("entry " + quoted(r.entry.name) + " has a name the installer refuses");
    r.listed = ListedEntry{r.entry.name, r.entry.size, r.entry.crc, true};
    r.file_open = true;
    r.file_left = r.entry.size;
    r.run_crc = 0;
    r.sum = 0;
    r.filtered = name_is_filtered(r.entry.name);
    ++r.info.entry_count;
    if (r.options->keep_entries)
        r.info.entries.push_back(r.listed);
    r.sink->begin(r.listed);
}

void file_bytes(Reader& r, const uint8_t* bytes, uint32_t n) {
    // Taken before the running sum is undone, because build_directory computes the CRC over the
    // stored bytes.
    r.run_crc = crc32_update(bytes, n, r.run_crc);
    if (r.filtered && n > 0) {
        // Decoded in a copy: later matches in the stream still refer to the stored bytes in the
        // window.
        std::memcpy(r.plain, bytes, n);
        sum_state = r.sum;
        sum_decode(r.plain, n);
        // The last plain byte is itself the running sum, so the next piece continues from it.
        // Stored 5, 3 and then 2 in the next window give 5, 8 and 10.
        r.sum = r.plain[n - 1];
        bytes = r.plain;
    }
    if (n > 0)
        r.sink->data(bytes, n);
    r.file_left -= n;
    r.info.unpacked_total += n;
    if (r.file_left == 0) {
        r.file_open = false;
        // Compared before end is called, so a sink that receives end has had the whole file with a
        // matching CRC. A file of size 0 gets here at once, with no data call.
        if (r.run_crc != r.entry.crc)
            throw FormatError(quoted(r.entry.name) + " has a CRC error");
        r.cur_entry = r.entry.next;
        r.sink->end(r.listed);
    }
}

// The installer's flush_output: the directory first, then the file loop.
void take_window(void*, uint8_t* chunk, uint32_t length) {
    Reader& r = *active;
    if (r.dir_fill < r.info.dir_size) {
        uint32_t n = gather_directory(r, chunk, length);
        chunk += n;
        length -= n;
    }
    while (length > 0) {
        if (!r.file_open)
            open_next_file(r);
        // For an empty file this is 0: the file opens and closes without using up any bytes, and
        // the loop goes on to the next entry.
        uint32_t n = r.file_left < length ? r.file_left : length;
        file_bytes(r, chunk, n);
        chunk += n;
        length -= n;
    }
}

// What the stream left unfinished; empty entries after the last file data
// are listed but never created.
void check_stream_end(Reader& r) {
    if (r.dir_fill < r.info.dir_size)
        throw FormatError("the stream ends inside the directory");
    if (r.file_open)
        throw FormatError("the stream ends inside " + quoted(r.entry.name));
    DirEntry e;
    for (uint32_t at = r.cur_entry;; at = e.next) {
        EntryWalk walk = entry_at(r.dir.data(), r.info.dir_size, at, &e);
        if (walk == ENTRY_END)
            return;
        if (walk == ENTRY_CUT)
            throw FormatError("the directory ends inside an entry (offset " + std::to_string(at) + ")");
        // Only empty entries may remain once the stream is over. Their names are still checked,
        // although the installer creates no file for them.
        if (e.size != 0)
            throw FormatError("the stream ends before the data of " + quoted(e.name));
        if (!entry_name_safe(e.name) || std::strlen(e.name) + 3 > OUTPUT_PATH_MAX)
            throw FormatError("entry " + quoted(e.name) + " has a name the installer refuses");
        ++r.info.entry_count;
        if (r.options->keep_entries)
            r.info.entries.push_back(ListedEntry{e.name, 0, e.crc, false});
    }
}

void read_header(Reader& r) {
    uint8_t head[ARCHIVE_HEADER_SIZE];
    size_t got = 0;
    // A source may return fewer bytes than asked for, so the header is collected until it is full
    // or the source ends.
    while (got < sizeof head) {
        size_t n = r.source->read(head + got, sizeof head - got);
        if (n == 0)
            break;
        got += n;
    }
    if (got < sizeof head)
        throw FormatError("only " + std::to_string(got) + " bytes: shorter than the 12-byte header");
    r.info.packed_size = read_le32(head);
    r.info.dir_size = read_le32(head + 4);
    r.info.dir_crc = read_le32(head + 8);
    uint64_t available = r.source->size() - ARCHIVE_HEADER_SIZE;
    // A file of 1000 bytes has 988 after the header, so a packed size of 1000 is reported as 12
    // bytes short. Extra bytes at the end are accepted.
    if (r.info.packed_size > available)
        throw FormatError("the file ends " + std::to_string(r.info.packed_size - available) +
                          " bytes before the packed data does (packed size " + std::to_string(r.info.packed_size) +
                          ")");
    if (r.info.dir_size == 0)
        throw FormatError("directory size is 0");
    if (!dir_size_possible(r.info.dir_size, r.info.packed_size))
        throw FormatError("directory size " + std::to_string(r.info.dir_size) +
                          " is more than the packed data can hold");
    // Must come before read_archive sizes the directory buffer, so that a false header cannot ask
    // for gigabytes.
    if (r.info.dir_size > DIRECTORY_MAX)
        throw FormatError("directory size " + std::to_string(r.info.dir_size) + " is more than the " +
                          std::to_string(DIRECTORY_MAX / 1024) + " KiB a DOS machine could give the installer for it");
}

void decode(Reader& r) {
    uint32_t last_fill = 0;
    DecodeEnd end = decode_stream(decode_engine, r.window, WINDOW, take_input, take_window, nullptr, &last_fill);
    if (end == DECODE_STARVED)
        throw FormatError("the packed data ends before the stream does (packed size too small)");
    if (end == DECODE_DAMAGED)
        throw FormatError("damaged packed data: the Deflate stream breaks the format");
    // The decoder leaves its last, partly filled window to the caller. Without this call the tail
    // of the stream would be lost and check_stream_end would report it missing.
    take_window(nullptr, r.window, last_fill);
    check_stream_end(r);
}

}  // namespace

std::unique_ptr<Source> open_file_source(const std::string& path) { return std::make_unique<FileSource>(path); }

std::unique_ptr<Source> memory_source(const Bytes& bytes) { return std::make_unique<MemorySource>(bytes); }

ArchiveInfo read_archive(Source& source, FileSink& sink, const ReadOptions& options) {
    // On the heap because the three buffers alone take 73728 bytes.
    auto r = std::make_unique<Reader>();
    r->source = &source;
    r->sink = &sink;
    r->options = &options;
    read_header(*r);
    r->packed_left = r->info.packed_size;
    r->dir.resize(r->info.dir_size);
    active = r.get();
    try {
        decode(*r);
    } catch (...) {
        // A throw from a callback or a check leaves the decode midway, so the engine is released
        // and `active` cleared before the fault travels on.
        decode_release();
        active = nullptr;
        throw;
    }
    active = nullptr;
    return std::move(r->info);
}

}  // namespace cmp
