#pragma once
// The house model for the interior view: the whole model built again from
// the plan behind the wait window, each element handed to its builder.
#include <cstdint>

namespace TDModule {

// Empties the model, rebuilds the derived plan objects and the storey
// tables, and builds roofs, roof-edge walls, slabs, foundations, the walls
// of storeys 1 to 3, roof items, join lines, stairs, parts, the site and the
// ground, in eleven steps of the wait window ("３次元データ作成中．．．"),
// the other windows disabled meanwhile. gHouseModelReady is set when the
// model is whole; a failure is shown ("エラーにより中断しました。") and leaves
// it clear. Returns at once while another build runs.
void BuildHouseModel();

} // namespace TDModule
