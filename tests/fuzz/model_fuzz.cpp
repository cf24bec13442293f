// Standard model files (text or binary trees), loaded through the model factory, each model made and
// asked for its bound and an instance.
#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "fuzz/fuzz_res.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory = new v3d_CEngModelStdModelFactory;
    FuzzLoadObjects(*factory, "f.smr", {data, size}, {"f.smr#m", "f.smr#rig", "f.smr#box", "f.smr"},
                    [](v3d_CEngObj& made) {
                        auto* def = dynamic_cast<v3d_CEngModelDef*>(&made);
                        if (def == nullptr) return;
                        v3d_CUtilVec3<float> centre, half;
                        def->GetBound(centre, half, {}, true);
                        const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
                    });
    return 0;
}
