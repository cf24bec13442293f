// Cell-and-portal model files, loaded through their factory, the model made and instanced.
#include "eng/model_pvs/pvs_model.h"
#include "fuzz/fuzz_res.h"

// Hands the input to the factory under one file name; the callback then takes a made model
// definition through a bound query and instancing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const v3d_CUtilPtr<v3d_CEngModelPvsModelFactory> factory = new v3d_CEngModelPvsModelFactory;
    FuzzLoadObjects(*factory, "f.pvs", {data, size}, {"f.pvs"}, [](v3d_CEngObj& made) {
        auto* def = dynamic_cast<v3d_CEngModelDef*>(&made);
        // The pointer cast gives null for an object of another type, which is passed over.
        if (def == nullptr) return;
        v3d_CUtilVec3<float> centre, half;
        def->GetBound(centre, half, {}, true);
        const v3d_CUtilPtr<v3d_CEngModelInst> inst = def->CreateInst();
    });
    return 0;
}
