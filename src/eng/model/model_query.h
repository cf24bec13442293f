/// The geometry queries of a standard model's data: the record one use of the mesh gets, the records
/// `EnumMeshes` lists, the release of uploaded source arrays and the stored collision tree.
///
/// A query picks the variant that serves the purpose at the query's precision (the model-space size of
/// the smallest detail the query resolves), then the key frame of the key time, blending two
/// neighbours; it poses the bones relative to the rest pose and morphs vertices towards their
/// reduction targets near the variant's next precision. Collision and trace queries of a variant with
/// a spatial tree answer the triangles of the tree nodes that meet the query box instead
/// (eng/interf/model_tree.h).
///
/// Records and every array a query makes live in mem; a record of one frame, unposed and unmorphed,
/// points into the data's arrays and copies none. Nothing here changes the data but
/// `v3d_EngModelStdReleaseSource`. Absent arrays (never given, or freed) read as null streams and add
/// no triangles; nothing here throws or reports.
#pragma once

#include "eng/interf/model.h"
#include "eng/interf/model_mesh.h"
#include "eng/model/model_data.h"
#include "util/math/mat4x4.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

/// The model-space size of the smallest detail the query resolves around centre: 0 for an all-zero
/// transform or detail scale.
float v3d_EngModelStdPrecision(const v3d_CUtilMat4x4<float>& queryTransf, const v3d_CUtilVec3<float>& detailScale,
                               const v3d_CUtilVec3<float>& centre);

/// The variant serving the purpose bits at the precision: the one with the largest main precision not
/// above it, else the one with the smallest; ties keep the earlier. Null when none serves.
const v3d_CEngModelStdModelData::CVariant* v3d_EngModelStdChooseVariant(const v3d_CEngModelStdModelData& data,
                                                                        v3d_EngModelUsage purposeBits, float precision);

/// How far the variant's vertices have moved towards their reduction targets at the precision: 0
/// below the larger of its main precision and 0.75 times its next precision, 1 at its next precision,
/// not clamped above; 0 when the range is empty or the value is not finite.
float v3d_EngModelStdReduction(const v3d_CEngModelStdModelData::CVariant& variant, float precision);

/// The record for one query; null without a serving variant or, outside the tree, without key frames.
const v3d_CEngModelMesh* v3d_EngModelStdQuery(v3d_CUtilMemStack& mem, const v3d_CEngModelStdModelData& data,
                                              const v3d_CEngModelQuery& query);

/// Appends the frame-0 record of every paint or shadow variant, in variant order.
void v3d_EngModelStdEnumMeshes(v3d_CUtilMemStack& mem, const v3d_CEngModelStdModelData& data,
                               v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes);

/// Frees the stamped source arrays that consumers keep uploaded copies of; arrays that collision,
/// traces and point tests read from the model stay for the variants that serve them. Nothing unless
/// the data allows it.
void v3d_EngModelStdReleaseSource(v3d_CEngModelStdModelData& data);

/// The first stored collision tree of the variants; empty without one.
v3d_CEngModelCollisionTree v3d_EngModelStdCollisionTree(const v3d_CEngModelStdModelData& data);
