// The DOS C library's buffered streams over the file services of pc.h.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine/machine.h"
#include "platform/pc.h"

// Buffers reads and writes of one DOS handle, translating line ends in text mode. One buffer
// serves both directions: while writing is set it holds bytes still to go out, otherwise bytes
// read ahead, of which the first taken are used up. Changing direction therefore has to empty it
// first, by flushing the writes or by seeking back over the unread bytes. Once error is set, reads
// and writes are refused. A stream from dos_fopen owns its handle until dos_fclose, which writes
// out the rest and frees both.
struct DosStream {
    dos_handle handle = -1;
    bool text = true;
    bool writing = false;  // the buffer holds bytes to write
    bool error = false, eof = false;
    std::string buffer;  // write buffer, or bytes read and not yet taken
    size_t taken = 0;    // bytes of a read buffer already taken
};

namespace {

constexpr size_t STREAM_BUFFER = 512;

bool flush_writes(DosStream* s) {
    if (!s->writing || s->buffer.empty()) return !s->error;
    size_t off = 0;
    while (off < s->buffer.size()) {
        uint16_t chunk = static_cast<uint16_t>(std::min<size_t>(s->buffer.size() - off, 32768));
        uint16_t done = 0;
        // A call that succeeds but writes fewer bytes than asked counts as a failure too, as DOS
        // reports a full disk that way.
        if (dos_write(s->handle, s->buffer.data() + off, chunk, &done) != 0 || done != chunk) {
            s->error = true;
            break;
        }
        off += done;
    }
    s->buffer.clear();
    return !s->error;
}

// Gives up bytes read ahead, so that writing continues where reading stopped.
void drop_read_ahead(DosStream* s) {
    if (s->writing) return;
    size_t unread = s->buffer.size() - s->taken;
    // The file position is already past the whole chunk: with 512 bytes read and 100 taken, this
    // moves back 412.
    if (unread) kt::machine().files().seek(s->handle, -static_cast<int32_t>(unread), 1, nullptr);
    s->buffer.clear();
    s->taken = 0;
}

// The next byte of the file, or -1 at the end (or after Ctrl-Z in text mode).
int next_byte(DosStream* s) {
    if (s->eof || s->error) return -1;
    if (s->writing) {
        flush_writes(s);
        s->writing = false;
    }
    for (;;) {
        if (s->taken < s->buffer.size()) {
            auto c = static_cast<uint8_t>(s->buffer[s->taken++]);
            // Ctrl-Z ends the text even when more bytes follow, and eof keeps later calls from
            // reading them.
            if (s->text && c == 0x1A) {
                s->eof = true;
                return -1;
            }
            // Drops each carriage return, not only one before a newline.
            if (s->text && c == '\r') continue;
            return c;
        }
        char chunk[STREAM_BUFFER];
        uint16_t done = 0;
        if (dos_read(s->handle, chunk, sizeof chunk, &done) != 0) {
            s->error = true;
            return -1;
        }
        if (done == 0) {
            s->eof = true;
            return -1;
        }
        s->buffer.assign(chunk, done);
        s->taken = 0;
    }
}

bool put_bytes(DosStream* s, const char* text, size_t n) {
    if (s->error) return false;
    if (!s->writing) {
        drop_read_ahead(s);
        s->writing = true;
    }
    for (size_t i = 0; i < n; ++i) {
        if (s->text && text[i] == '\n') s->buffer += '\r';
        s->buffer += text[i];
        // Checked after the whole character, so a CR LF pair stays together and the buffer can
        // reach 513 bytes.
        if (s->buffer.size() >= STREAM_BUFFER && !flush_writes(s)) return false;
    }
    return true;
}

}  // namespace

DosStream* dos_fopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    char kind = mode[0];
    bool plus = std::strchr(mode, '+') != nullptr;
    bool binary = std::strchr(mode, 'b') != nullptr;
    dos_handle h = -1;
    uint16_t err = 0;
    switch (kind) {
    case 'r':
        err = dos_open(path, plus ? DOS_OPEN_READWRITE : DOS_OPEN_READ, &h);
        break;
    case 'w':
        err = dos_create(path, DOS_ATTR_NORMAL, &h);
        break;
    case 'a':
        err = dos_open(path, plus ? DOS_OPEN_READWRITE : DOS_OPEN_WRITE, &h);
        // Only a missing file is created; another open error makes dos_fopen return null.
        if (err == DOSERR_FILE_NOT_FOUND) err = dos_create(path, DOS_ATTR_NORMAL, &h);
        if (!err) kt::machine().files().seek(h, 0, 2, nullptr);
        break;
    default:
        return nullptr;
    }
    if (err) return nullptr;
    auto* s = new DosStream;
    s->handle = h;
    s->text = !binary;
    return s;
}

char* dos_fgets(char* buffer, int size, DosStream* stream) {
    if (!stream || !buffer || size <= 0) return nullptr;
    int n = 0;
    while (n < size - 1) {
        int c = next_byte(stream);
        if (c < 0) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    // A last line without a newline is still returned; null means that no character was stored.
    return n == 0 ? nullptr : buffer;
}

int dos_fputs(const char* text, DosStream* stream) {
    if (!stream || !text) return EOF;
    return put_bytes(stream, text, std::strlen(text)) ? 0 : EOF;
}

int dos_fprintf(DosStream* stream, const char* format, ...) {
    if (!stream || !format) return -1;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The measuring pass uses up its argument list, so it gets the copy and the real pass keeps
    // args.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // The extra byte takes the terminator vsnprintf writes, and is cut off again below.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    if (n < 0) return -1;
    return put_bytes(stream, text.data(), text.size()) ? n : -1;
}

int dos_ferror(DosStream* stream) { return stream && stream->error ? 1 : 0; }
int dos_feof(DosStream* stream) { return stream && stream->eof ? 1 : 0; }

int dos_fclose(DosStream* stream) {
    if (!stream) return EOF;
    bool ok = flush_writes(stream);
    // The close stands left of && so that it runs even when the flush failed.
    ok = dos_close(stream->handle) == 0 && ok;
    delete stream;
    return ok ? 0 : EOF;
}
