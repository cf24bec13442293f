/// The prepared batches of the seal geometry that the program-extruded shadows draw, one per mesh
/// change stamp, kept by the occluder and simple instances until their model instance changes.
///
/// A batch object is counted: the cache holds it, and the last release frees the driver's batch.
/// Failure: without an allocator, a batch manager or a record nothing is cached.
#pragma once

#include <cstdint>
#include <map>

#include "eng/interf/gfx_env.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/shader_env.h"
#include "frm/eng/render/batch_mgr.h"
#include "util/base/ptr.h"

using ShVol_BatchCache = std::map<std::uintptr_t, v3d_CUtilPtr<v3d_CEngGfxBatchObj>>;

/// For a stamped mesh of the purpose with its first seal flag: builds the seal record inside a frame of
/// the environment's allocator, sets batchValid, and caches the batch the manager gives under the mesh's
/// stamp, batchValid then becoming its validity. Nothing for any other mesh.
void ShVol_PrepareSealBatch(bool& batchValid, v3d_CEngShaderEnv* env, v3d_CEngGfxEnv* gfxEnv, const char* name,
                            int progId, const v3d_CEngModelMesh* mesh, v3d_EngModelPurpose purpose,
                            ShVol_BatchCache& cache);
