#pragma once
// Copy-in and copy-out access to faces and texture maps for the editors, the
// face marks and the exports; texture coordinates of a face's vertices; the
// texture-map list a drawing file keeps (names only, loaded on demand).
// An index outside a table raises error 9.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

struct TDTexCoord {
    int32_t u = 0, v = 0;
    bool operator==(const TDTexCoord&) const = default;
};

namespace TDModule {

int16_t GetFaceVertexCount(int32_t face);
TDFace GetFace(int32_t face);
void SetFace(int32_t face, const TDFace& record);

int16_t GetTextureMapCount();
TextureMapRec GetTextureMapRecord(int16_t map);
// Loads the map's picture first when it is only listed.
TextureMapRec GetTextureMap(int16_t map);
void SetTextureMapRecord(int16_t map, const TextureMapRec& record);

// Millimetres along the face: u horizontal, v down the slope, plus the
// face's offsets; uv(0..n-1) for the n vertices, grown when it is smaller.
void CalcFaceTextureUV(int32_t face, vb::Array<TDTexCoord>& uv, int32_t& uOrigin, int32_t& vOrigin);

// The count, the capacity and the names of maps 0..count-1 then one empty
// name.
void WriteTextureMapList(platform::BinaryWriter& out);
// Reads what WriteTextureMapList wrote into an emptied table: names only,
// each map its own ring, no mip levels. A negative count or capacity, a
// count above capacity + 1 or a name past the data throws error 62 before
// the table changes. A name over 200 characters becomes "dummy.bmp".
void ReadTextureMapList(platform::BinaryReader& in);

} // namespace TDModule
