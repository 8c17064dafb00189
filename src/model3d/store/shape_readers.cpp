#include "model3d/store/shape_readers.h"

#include "model3d/store/shape_bound.h"

namespace TDXModule {

ShapeReaderCalls& ShapeReaders()
{
    static ShapeReaderCalls calls = [] {
        ShapeReaderCalls c;
        c.ShapeFileBound = [](QString& path, std::array<float, 6>& b) {
            return GetShapeFileBound(path, b[0], b[1], b[2], b[3], b[4], b[5]);
        };
        return c;
    }();
    return calls;
}

} // namespace TDXModule
