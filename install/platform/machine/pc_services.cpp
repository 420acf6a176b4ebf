// The services of pc.h, each handed to the installed machine. File services
// are safe points: a due timer tick or break key is delivered on entry.
#include <array>
#include <cstddef>

#include "platform/machine/machine.h"
#include "platform/pc.h"

using kt::machine;

void int86(uint8_t intno, Regs& r) { int86x(intno, r, nullptr); }

void int86x(uint8_t intno, Regs& r, void* es_buffer) {
    kt::Machine& m = machine();
    switch (intno) {
    case 0x10:
        m.int10(r, es_buffer);
        return;
    case 0x16:
        m.int16(r);
        return;
    case 0x21:
        m.int21(r, es_buffer);
        return;
    case 0x33:
        m.int33(r);
        return;
    case 0x2F:
        m.int2f(r, es_buffer);
        return;
    default:
        return;
    }
}

uint8_t inp(uint16_t port) { return machine().in(port); }
void outp(uint16_t port, uint8_t value) { machine().out(port, value); }
void outpw(uint16_t port, uint16_t value) {
    kt::Machine& m = machine();
    m.out(port, static_cast<uint8_t>(value));
    m.out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// Video memory is reached a byte or a run at a time: the machine is read
// straight from its pointer, so that the common path needs no call.
uint8_t peekb(uint16_t segment, uint16_t offset) { return machine().peek(segment, offset); }
void pokeb(uint16_t segment, uint16_t offset, uint8_t value) { machine().poke(segment, offset, value); }
void far_memcpy(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
    machine().poke_run(segment, offset, static_cast<const uint8_t*>(source), count);
}
void far_memset(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count) {
    machine().fill(segment, offset, value, count);
}

isr_t dos_getvect(uint8_t intno) { return machine().vector(intno); }
void dos_setvect(uint8_t intno, isr_t handler) { machine().set_vector(intno, handler); }
void chain_intr(isr_t previous, IntFrame& frame) {
    if (previous) previous(frame);
}

namespace {
kt::DosFiles& files() {
    kt::Machine& m = machine();
    m.dos_service_entry();
    return m.files();
}

// A name a service may change, and what the service's success did to it.
struct NameChange {
    const char* path;
    void (*note)(kt::RunLog::Entry*);  // RunLog::made or RunLog::gone
};

// Each service that changes a name tells the run's log (for the exit
// report) before and after; each path is resolved once for both.
// `first` gets the first name's entry.
template <size_t N, class Operation>
uint16_t changing_names(const NameChange (&changes)[N], Operation operation, kt::RunLog::Entry** first = nullptr) {
    kt::DosFiles& f = files();
    kt::Machine& m = machine();
    std::array<uint16_t, N> found{};
    std::array<kt::ResolvedPath, N> resolved;
    std::array<kt::RunLog::Entry*, N> names{};
    for (size_t i = 0; i < N; ++i) {
        found[i] = m.drives().resolve(changes[i].path, resolved[i]);
        names[i] = m.run_log().before(found[i], resolved[i]);
    }
    const uint16_t err = operation(f, found, resolved);
    if (err == 0)
        for (size_t i = 0; i < N; ++i) changes[i].note(names[i]);
    if (first) *first = names[0];
    return err;
}
}  // namespace

// A file the run creates has its CRC counted as it is written, when the
// exit report will want it.
uint16_t dos_create(const char* path, uint16_t attributes, dos_handle* handle) {
    kt::RunLog::Entry* entry = nullptr;
    uint16_t err = changing_names(
        {{path, kt::RunLog::made}},
        [&](kt::DosFiles& f, const auto& found, const auto& r) { return f.create(found[0], r[0], attributes, handle); },
        &entry);
    kt::Machine& m = machine();
    if (err == 0 && entry && m.run_log().wants_crcs()) {
        m.run_log().created(entry, *handle);
        m.files().count_writes(*handle);
    }
    return err;
}
uint16_t dos_open(const char* path, uint8_t mode, dos_handle* handle) {
    if ((mode & 3) == DOS_OPEN_READ) return files().open(path, mode, handle);
    return changing_names({{path, kt::RunLog::made}}, [&](kt::DosFiles& f, const auto& found, const auto& r) {
        return f.open(found[0], r[0], mode, handle);
    });
}
uint16_t dos_close(dos_handle handle) {
    kt::DosFiles& f = files();
    kt::RunLog& log = machine().run_log();
    if (log.counts(handle)) {
        uint32_t bytes = 0, crc = 0;
        bool counted = f.counted_writes(handle, bytes, crc);
        log.closing(handle, counted, bytes, crc);
    }
    return f.close(handle);
}
uint16_t dos_read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done) {
    return files().read(handle, buffer, count, done);
}
uint16_t dos_write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done) {
    return files().write(handle, buffer, count, done);
}
uint16_t dos_delete(const char* path) {
    return changing_names({{path, kt::RunLog::gone}}, [](kt::DosFiles& f, const auto& found, const auto& r) {
        return f.remove(found[0], r[0]);
    });
}
uint16_t dos_rename(const char* from, const char* to) {
    return changing_names({{from, kt::RunLog::gone}, {to, kt::RunLog::made}},
                          [](kt::DosFiles& f, const auto& found, const auto& r) {
                              return f.rename(found[0], r[0], found[1], r[1]);
                          });
}
uint16_t dos_mkdir(const char* path) {
    return changing_names({{path, kt::RunLog::made}}, [](kt::DosFiles& f, const auto& found, const auto& r) {
        return f.mkdir(found[0], r[0]);
    });
}

uint16_t dos_chdir(const char* path) {
    kt::Machine& m = machine();
    m.dos_service_entry();
    return m.drives().chdir(path);
}

uint16_t dos_getcwd(uint8_t drive, char buffer[64]) {
    kt::Machine& m = machine();
    m.dos_service_entry();
    std::string dir;
    int number = drive == 0 ? m.drives().current() : drive - 1;
    if (uint16_t err = m.drives().getcwd(number, dir)) return err;
    size_t n = dir.size() < 63 ? dir.size() : 63;
    dir.copy(buffer, n);
    buffer[n] = '\0';
    return 0;
}

uint16_t dos_find_first(const char* pattern, uint16_t attributes, DosFindData* found) {
    return files().find_first(pattern, attributes, found);
}
uint16_t dos_find_next(DosFindData* found) { return files().find_next(found); }

const char* dos_program_path() { return machine().program_path().c_str(); }
