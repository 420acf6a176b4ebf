// The toolkit reaching into a layer above it: must not build.
#include "extract/extract.h"
