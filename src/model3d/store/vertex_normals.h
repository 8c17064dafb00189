#pragma once
// Corner normals of faces moved as a whole: each corner takes the average of
// the plane normals of the marked faces that share its vertex.
namespace TDX2Module {

// Faces from gTDRenderFirst on with flag 8 get corner normals (x 1000, not
// normalised again); unmarked faces neither give nor take.
void CalcVertexNormals();

} // namespace TDX2Module
