#pragma once
// The pieces along the sides of a stair part: side walls (plain, in bands,
// or stepped), stringer boards under an open stair and handrails made from
// the handrail model, with the state one stair build shares.
#include <cstdint>
#include <vector>

#include "model3d/builders/face_transforms.h"
#include "model3d/store/model_tables.h"
#include "platform/vb/array.h"

namespace KaidanModule {

// The handrail model, read once per build: later rails copy its faces.
struct TesuriTemplate {
    bool tried = false, loaded = false;
    int32_t first = 0, end = 0;    // its faces as loaded, [first, end)
    std::vector<TDFace> faces;     // copies taken before the first transform
};

struct KaidanBuildState {
    int16_t Inside = 0;            // True (-1) / False
    int16_t RoomTexSet = 0;
    int16_t WallTex = 0;
    int16_t TesuriSerial = 0;
    TesuriTemplate rail;
};
extern KaidanBuildState gKaidanBuild;
inline int16_t& gKaidanInside = gKaidanBuild.Inside;
inline int16_t& gKaidanRoomTexSet = gKaidanBuild.RoomTexSet;
inline int16_t& gKaidanWallTex = gKaidanBuild.WallTex;
inline int16_t& gTesuriSerial = gKaidanBuild.TesuriSerial;

// A new build reads the handrail model again.
void ResetTesuriTemplate();

// A side wall 100 mm thick from start to end, heights above each end; plain
// (up to three bands, lowOnly keeps the lowest) or, for construction 1 with
// steps, a board whose top follows the treads. Faces keyed 29.
void MakeKaidanKabe3D(TDVertex start, TDVertex end, bool startCap, bool endCap, bool startExtend, bool endExtend,
                      int32_t startHeight, int32_t endHeight, bool lowOnly, int16_t construction, int32_t steps,
                      float going);
// A stringer board 60 mm thick centred offset mm right of the line, its depth
// growing with the slope. Faces keyed 28.
void MakeKaidanKeta3D(TDVertex start, TDVertex end, int32_t offset, int16_t texture);
// Moves the first count points square to the line from point 0 to point 1
// (positive: to its right) and raises them.
void OffsetTesuriLine(vb::Array<TDVertex>& points, int16_t count, int16_t offset, int32_t raise);
// The handrail model stretched from start to end, its faces keyed (owner,
// 27, gTesuriSerial++); the model's bounds stay as they were.
void PlaceTesuriModel(TDVertex start, TDVertex end, int16_t owner);
// Takes the model's x 0..1000 onto the line, its other axes scaled by 0.05.
void TesuriMatrix(TDVertex start, TDVertex end, TransformMatrix& m);

} // namespace KaidanModule
