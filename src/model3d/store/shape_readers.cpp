#include "model3d/store/shape_readers.h"

namespace TDXModule {

ShapeReaderCalls& ShapeReaders()
{
    static ShapeReaderCalls calls;
    return calls;
}

} // namespace TDXModule
