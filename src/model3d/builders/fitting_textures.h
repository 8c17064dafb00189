#pragma once
// The picture and the model file of a fitting, the model placed in its
// opening, and the per-build state of the fittings met by the wall runs.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace Make3DModule {

// One entry per fitting record: 1 + the wall face on which the fitting's
// outer-wall parts (bay solid, canopy, shutter box, grille) were built in
// this build, 0 while they are not.
extern vb::Array<int32_t> gTateguPartsBuilt;

// Sizes and clears the per-fitting serials and flags for a new build, and
// forgets the fitting master's answers of the last one.
void BeginTateguBuild();
void ForgetTateguMasterTextures();

// The default picture of a fitting type and variant under the text folder's
// "建具" folder ("建具\高窓2.bmp"); empty when the type has none.
QString DefaultTateguPicture(int16_t type, int16_t variant);
// The map of the fitting's own picture (first line of its name), else of its
// type's default picture; 0 when it has neither or the node is no fitting.
int16_t GetTateguTextureId(int16_t node);
// The ".tdd"/".tdp" model named by the fitting (its name, else its master
// row's Texture); "" for none, with "-abo", or for a name that would leave
// the data folder.
QString GetTateguModelFile(int16_t node);
// Places the fitting's text model between p0 and p1 (anchored at p1 for
// side 1), stretched to the opening; nothing for a part model or a file
// without bounds.
void PlaceTateguModel3D(int16_t node, int16_t storey, PlanPoint p0, PlanPoint p1, const QString& model,
                        int16_t side);
// Head height of a fitting record above its layer: its own, else 2000 below
// 1800 mm of height, else its height.
int32_t TateguHeadHeight(int32_t topHeight, int16_t height);

} // namespace Make3DModule
