// Static objects whose order matters: "debug.log" goes before the
// application object exists. Both live in this one file because only
// within a file is the order of construction fixed.
#include <windows.h>

#include "application.h"

namespace {
struct DebugLogRemoval {
    // A read-only medium or a missing file is fine: the result is ignored.
    DebugLogRemoval() { DeleteFileA("debug.log"); }
};
DebugLogRemoval debug_log_removal;
}  // namespace

Application application;
