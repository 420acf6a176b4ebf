/*
 * Builds parts that share one drive map; destruction runs close_all() before flush_console().
 */
#include "platform/dos/dos_files.h"

namespace kt {

DosFiles::DosFiles(DosDrives& drives)
    : space_(drives), handles_(drives, console_, space_), paths_(drives, handles_), searches_(drives) {}

DosFiles::~DosFiles() {
    close_all();
    flush_console();
}

}  // namespace kt
