/*
 * Runs the installer's unpack driver over a byte source and turns its callbacks into calls on a
 * FileSink and an ArchiveInfo. The driver pulls packed bytes through read_bytes and reports each
 * file as open, data and close. One Reader carries the state of a run and is the context pointer
 * of every callback. A driver fault becomes a FormatError, which read_archive lets through after
 * releasing what the driver holds.
 */
#include "cmp_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "extract/unpack_driver.h"
#include "file_checks.h"

namespace cmp {

namespace {

class FileSource : public Source {
public:
    explicit FileSource(const std::string& path) : fd_(open_input(path, &size_)) {}
    ~FileSource() override { ::close(fd_); }
    size_t read(uint8_t* into, size_t most) override {
        // A read interrupted by a signal is tried again; other errors raise. 0 means the end of
        // the file.
        for (;;) {
            ssize_t n = ::read(fd_, into, most);
            if (n >= 0)
                return static_cast<size_t>(n);
            if (errno != EINTR)
                throw FormatError(std::string("read error: ") + std::strerror(errno));
        }
    }
    uint64_t size() const override { return size_; }

private:
    // Declared before fd_ on purpose: members are set up in this order, so the 0 is stored first
    // and open_input then writes the real size over it. The other way round, the size would be
    // reset to 0.
    uint64_t size_ = 0;
    int fd_;
};

class MemorySource : public Source {
public:
    // Keeps a reference, not a copy: the bytes must outlive the source and must not change size
    // while it is read.
    explicit MemorySource(const Bytes& bytes) : bytes_(bytes) {}
    size_t read(uint8_t* into, size_t most) override {
        // at_ never passes the end, so the subtraction cannot wrap, and at the end n is 0.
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

// One read in progress: the context of the driver's calls.
struct Reader {
    Source* source;
    FileSink* sink;
    const ReadOptions* options;
    ArchiveInfo info;
    uint64_t packed_read = 0;  // bytes read after the header
    ListedEntry listed;
    Unpack unpack{};
    uint8_t in[IN_BUF_SIZE];
    uint8_t window[WINDOW_SIZE];
};

uint32_t read_bytes(void* context, uint8_t* into, uint32_t most) {
    Reader& r = *static_cast<Reader*>(context);
    return static_cast<uint32_t>(r.source->read(into, most));
}

void count_refill(void* context, uint32_t count) {
    Reader& r = *static_cast<Reader*>(context);
    if (r.options->progress) {
        r.packed_read += count;
        uint64_t packed = r.unpack.header.packed_size;
        // A refill can bring in bytes that lie after the packed data, so the count is capped: 1200
        // bytes read of a packed size of 1000 are reported as 1000 of 1000.
        r.options->progress(r.packed_read < packed ? r.packed_read : packed, packed);
    }
}

void listed(Reader& r, const DirEntry* entry, bool created) {
    // Kept in the Reader because the close callback gets no entry and passes this one to the
    // sink's end().
    r.listed = ListedEntry{entry->name, entry->size, entry->crc, created};
    ++r.info.entry_count;
    if (r.options->keep_entries)
        r.info.entries.push_back(r.listed);
}

void reader_file_open(void* context, const DirEntry* entry) {
    Reader& r = *static_cast<Reader*>(context);
    listed(r, entry, true);
    r.sink->begin(r.listed);
}

void reader_file_data(void* context, const uint8_t* bytes, uint32_t count) {
    Reader& r = *static_cast<Reader*>(context);
    // The sink is spared empty blocks.
    if (count > 0)
        r.sink->data(bytes, count);
    r.info.unpacked_total += count;
}

void reader_file_close(void* context) {
    Reader& r = *static_cast<Reader*>(context);
    r.sink->end(r.listed);
}

// A skipped file is counted and listed with created false, but the sink hears nothing of it.
void reader_file_skipped(void* context, const DirEntry* entry) { listed(*static_cast<Reader*>(context), entry, false); }

// One driver fault covers three cases. The size is tested for 0 and then against what the packed
// data could hold; only a size that passes both is put down to memory.
std::string no_memory(const Unpack& u) {
    uint32_t dir_size = u.header.dir_size;
    if (dir_size == 0)
        return "directory size is 0";
    if (!dir_size_possible(dir_size, u.packed_present))
        return "directory size " + std::to_string(dir_size) + " is more than the packed data can hold";
    return "no memory for a directory of " + std::to_string(dir_size) + " bytes";
}

// The installer's fault, as the tool tells it.
std::string fault_text(const Unpack& u, UnpackFault fault) {
    const char* name = u.entry.name;
    switch (fault) {
    case FAULT_HEADER:
        return "only " + std::to_string(u.header_got) + " bytes: shorter than the 12-byte header";
    case FAULT_NO_MEMORY:
        return no_memory(u);
    case FAULT_READ:
        return "the file ends before the packed data does (packed size " + std::to_string(u.header.packed_size) + ")";
    case FAULT_STARVED:
        return "the packed data ends before the stream does (packed size too small)";
    case FAULT_DAMAGED:
        return "damaged packed data: the Deflate stream breaks the format";
    case FAULT_DIR_CRC:
        return "the directory has a CRC error";
    case FAULT_DIR_CUT:
        return "the stream ends inside the directory";
    case FAULT_ENTRY_CUT:
        return "the directory ends inside an entry (offset " + std::to_string(u.cur_entry) + ")";
    case FAULT_BYTES_LEFT:
        return "unpacked bytes follow the last entry";
    case FAULT_NAME:
        return "entry " + quoted(name) + " has a name the installer refuses";
    case FAULT_FILE_CRC:
        return quoted(name) + " has a CRC error";
    case FAULT_FILE_CUT:
        return "the stream ends inside " + quoted(name);
    case FAULT_FILES_LEFT:
        return "the stream ends before the data of " + quoted(name);
    }
    return "unknown fault";
}

// The driver's fail call must not return. The exception leaves through the driver's own frames up
// to read_archive.
[[noreturn]] void reader_fail(void* context, UnpackFault fault) {
    Reader& r = *static_cast<Reader*>(context);
    throw FormatError(fault_text(r.unpack, fault));
}

// Filled by position, so the order must match UnpackCalls; the two null entries are calls this
// tool does not supply.
const UnpackCalls tool_calls = {read_bytes, count_refill, nullptr, reader_file_open, reader_file_data, reader_file_close,
                                nullptr, reader_file_skipped, reader_fail};

// The installer's largest room for a name: below a drive's root.
constexpr uint32_t NAME_ROOM = OUTPUT_PATH_MAX - 3;

// Steps through the archive; everything that raises here is released by
// the caller.
void unpack_whole(Reader& r) {
    // The header has to be read first, since the directory step works from its sizes, and decoding
    // in turn needs the directory.
    Unpack& u = r.unpack;
    unpack_read_header(&u);
    r.info.packed_size = u.header.packed_size;
    r.info.dir_size = u.header.dir_size;
    r.info.dir_crc = u.header.dir_crc;
    uint64_t size = r.source->size();
    // The driver takes a 32-bit size. Larger ones, the unknown UINT64_MAX among them, are capped,
    // because a plain cast would turn 4 GiB plus 10 bytes into 10.
    unpack_take_directory(&u, size < 0xFFFFFFFFu ? static_cast<uint32_t>(size) : 0xFFFFFFFFu);
    unpack_decode(&u);
}

}  // namespace

std::unique_ptr<Source> open_file_source(const std::string& path) { return std::make_unique<FileSource>(path); }

std::unique_ptr<Source> memory_source(const Bytes& bytes) { return std::make_unique<MemorySource>(bytes); }

ArchiveInfo read_archive(Source& source, FileSink& sink, const ReadOptions& options) {
    // On the heap because it holds both buffers, and at a fixed address because the driver keeps
    // pointers into it.
    auto r = std::make_unique<Reader>();
    r->source = &source;
    r->sink = &sink;
    r->options = &options;
    r->unpack.calls = &tool_calls;
    r->unpack.context = r.get();
    r->unpack.window = r->window;
    r->unpack.in_buf = r->in;
    r->unpack.name_room = NAME_ROOM;
    try {
        unpack_whole(*r);
    } catch (...) {
        // Catches everything, not just FormatError, since the sink, the source and the progress
        // callback may raise errors of their own.
        unpack_release(&r->unpack);
        throw;
    }
    unpack_release(&r->unpack);
    return std::move(r->info);
}

}  // namespace cmp
