// Fuzz target: the LZ expander on arbitrary memory input, and the packer's
// round trip on the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/io/lz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray out;
    const int32_t n = platform::LzExpandBuffer(in, out);
    if (n >= 0 && n != out.size())
        std::abort();
    if (size <= 65536) {
        QByteArray back;
        if (platform::LzExpandBuffer(platform::LzCompressBuffer(in, 'x'), back) != in.size() || back != in)
            std::abort();
    }
    return 0;
}
