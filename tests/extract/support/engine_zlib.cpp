// Linked into a second build of the unpacking tests: they then run on the
// reference engine, whatever the build chose.
#include "extract/decode_engine.h"

namespace {

struct UseZlib {
    UseZlib() { decode_engine = &zlib_engine; }
} use_zlib;

}  // namespace
