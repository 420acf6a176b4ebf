// The services of pc.h, each handed to the installed machine. File services
// are safe points: a due timer tick or break key is delivered on entry.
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
}  // namespace

// Each service that changes a name tells the run's log (for the exit
// report) before and after; the path is resolved once for both.
uint16_t dos_create(const char* path, uint16_t attributes, dos_handle* handle) {
    kt::DosFiles& f = files();
    kt::ResolvedPath r;
    const uint16_t found = machine().drives().resolve(path, r);
    kt::RunLog::Entry* name = machine().run_log().before(found, r);
    const uint16_t err = f.create(found, r, attributes, handle);
    if (err == 0) kt::RunLog::made(name);
    return err;
}
uint16_t dos_open(const char* path, uint8_t mode, dos_handle* handle) {
    kt::DosFiles& f = files();
    if ((mode & 3) == DOS_OPEN_READ) return f.open(path, mode, handle);
    kt::ResolvedPath r;
    const uint16_t found = machine().drives().resolve(path, r);
    kt::RunLog::Entry* name = machine().run_log().before(found, r);
    const uint16_t err = f.open(found, r, mode, handle);
    if (err == 0) kt::RunLog::made(name);
    return err;
}
uint16_t dos_close(dos_handle handle) { return files().close(handle); }
uint16_t dos_read(dos_handle handle, void* buffer, uint16_t count, uint16_t* done) {
    return files().read(handle, buffer, count, done);
}
uint16_t dos_write(dos_handle handle, const void* buffer, uint16_t count, uint16_t* done) {
    return files().write(handle, buffer, count, done);
}
uint16_t dos_delete(const char* path) {
    kt::DosFiles& f = files();
    kt::ResolvedPath r;
    const uint16_t found = machine().drives().resolve(path, r);
    kt::RunLog::Entry* name = machine().run_log().before(found, r);
    const uint16_t err = f.remove(found, r);
    if (err == 0) kt::RunLog::gone(name);
    return err;
}
uint16_t dos_rename(const char* from, const char* to) {
    kt::DosFiles& f = files();
    kt::DosDrives& drives = machine().drives();
    kt::RunLog& log = machine().run_log();
    kt::ResolvedPath a, b;
    const uint16_t found_from = drives.resolve(from, a);
    kt::RunLog::Entry* old_name = log.before(found_from, a);
    const uint16_t found_to = drives.resolve(to, b);
    kt::RunLog::Entry* new_name = log.before(found_to, b);
    const uint16_t err = f.rename(found_from, a, found_to, b);
    if (err == 0) {
        kt::RunLog::gone(old_name);
        kt::RunLog::made(new_name);
    }
    return err;
}
uint16_t dos_mkdir(const char* path) {
    kt::DosFiles& f = files();
    kt::ResolvedPath r;
    const uint16_t found = machine().drives().resolve(path, r);
    kt::RunLog::Entry* name = machine().run_log().before(found, r);
    const uint16_t err = f.mkdir(found, r);
    if (err == 0) kt::RunLog::made(name);
    return err;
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
