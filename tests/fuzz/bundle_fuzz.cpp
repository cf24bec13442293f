// Location model bundles: read whole, and every model of an accepted block made a definition and asked
// for its texture names, its paint records and a collision gather.
#include "game/world/location_bundle.h"
#include "game/world/location_model.h"
#include "util/mem/mem_stack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    world::LocationBundleContent content;
    std::string error;
    if (!world::LocationBundle_Read({data, size}, content, error) || !content.block) return 0;
    v3d_CUtilMemStackStd mem;
    for (const world::LocationModelFile& file : content.block->GetFiles()) {
        for (const world::LocationModel& model : file.models) {
            const v3d_CUtilPtr<world::ModelDef> def = new world::ModelDef(content.block, model);
            for (int i = 0; i < def->GetTexCount(true); ++i) def->GetTexName(true, i);
            const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
            const v3d_CUtilMemStackFrame frame(mem);
            v3d_CUtilMemStackArray<const v3d_CEngModelMesh*> meshes;
            inst->EnumMeshes(meshes, mem);
            v3d_CEngModelQuery query;
            query.purpose = v3d_EngModelPurpose::Collision;
            for (int k = 0; k < 4; ++k) query.queryTransf.At(k, k) = 0.25f;
            query.queryExtents = {1, 1, 1};
            inst->Query(mem, query);
        }
    }
    return 0;
}
