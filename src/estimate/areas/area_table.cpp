#include "estimate/areas/area_table.h"

#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

std::array<double, 263> gAreaTable{};

namespace RoomModule {

float ToSingleOrZero(const QString& text)
{
    if (!vb::IsNumeric(text))
        return 0;
    try {
        return vb::CSng(text);
    } catch (const vb::RuntimeError&) {
        return 0;
    }
}

} // namespace RoomModule
