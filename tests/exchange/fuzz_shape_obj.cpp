// Fuzz target: the obj shape reader on mutated files.
#include "fuzz_shape_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzshape::run("obj", data, size);
}
