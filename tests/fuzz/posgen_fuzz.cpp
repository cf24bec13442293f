// Skeleton, bone animation and path files, loaded through their factories. The input's length picks
// the factory, so that one corpus reaches all three.
#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/path.h"
#include "fuzz/fuzz_res.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    v3d_CUtilPtr<v3d_CEngObjFactory> factory;
    switch (size % 3) {
        case 0: factory = new v3d_CEngPosGenStdBoneSkelFactory; break;
        case 1: factory = new v3d_CEngPosGenStdBoneAnimFactory; break;
        default: factory = new v3d_CEngPosGenStdPathFactory; break;
    }
    FuzzLoadObjects(*factory, "f", {data, size}, {"f#s", "f#t", "f#"}, [](v3d_CEngObj& made) {
        auto* def = dynamic_cast<v3d_CEngPosGenDef*>(&made);
        if (def == nullptr) return;
        for (int i = -1; i < def->GetModeCount(true); ++i) def->GetModeDuration(true, i);
    });
    return 0;
}
