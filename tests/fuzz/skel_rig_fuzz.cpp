// The game skeleton's two files through its factory: the input is the skeleton with an intact rig
// beside it, or (odd lengths) the rig over an intact skeleton, so that one corpus reaches both
// readers and the preparation of what they let through.
#include "eng/interf/pos_gen.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_res.h"
#include "game/anim/alt_bone_skel.h"

namespace {

constexpr const char* kSkel =
    "format \"vorak3d_std_bone_skel_runtime_3x0\"\ndata { skel_array { name \"body\" "
    "bone_name_array \"root\" \"thigh\" \"shin\" \"foot\" \"hair1\" \"hair2\" "
    "bone_parent_idx_array -1 0 1 2 0 4 "
    "bone_rel_transf_array 0. 0. 1. 0. 0. 0. 1.  0.1 0. 0. 0. 0. 0. 1.  0. 0. -0.45 0. 0. 0. 1.  "
    "0. 0. -0.42 0. 0. 0. 1.  0. 0. 0.6 0. 0. 0. 1.  0. 0. 0.1 0. 0. 0. 1. } }\n";

constexpr const char* kRig =
    "format \"zantor_bone_rig_runtime_1x0\"\ndata { "
    "ikchain { ikchaintype \"rightleg\" ikrigbone { bonename \"thigh\" } { bonename \"shin\" } "
    "{ bonename \"foot\" } offset 0.1 } "
    "physicsmesh { radius 0.01 drag 1. mass 2. max_velocity 4. "
    "physicschain { physicschaintype \"hair\" lastbonelength 0.1 "
    "physicsrigbone { bonename \"hair1\" maxrot 30. } { bonename \"hair2\" } } "
    "physicslink { bone1name \"hair1\" bone2name \"hair2\" length 0.1 } } "
    "physicscollision { physicscollisiontype \"triangle\" radius 0.02 "
    "bones { bonename \"root\" } { bonename \"thigh\" } { bonename \"shin\" } } }\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The skeleton of even length, the rig of odd length, as the target tells them apart.
    FuzzWriteSeeds([](const auto& put) {
        std::string skel = kSkel, rig = kRig;
        if (skel.size() % 2 != 0) skel += '\n';
        if (rig.size() % 2 == 0) rig += '\n';
        put("skeleton", FuzzTextBytes(skel));
        put("rig", FuzzTextBytes(rig));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool rig = size % 2 == 1;
    MsgRecorder rec;
    const v3d_CUtilPtr<FuzzResMgr> resMgr = new FuzzResMgr(rig ? "r" : "s", {data, size});
    resMgr->PutFixed(rig ? "s" : "r", rig ? kSkel : kRig);
    const v3d_CUtilPtr<zt_CAlteredBoneSkelFactory> factory = new zt_CAlteredBoneSkelFactory;
    v3d_CEngObjFactoryEnv env;
    env.msgHandler = rec.Handler();
    env.resMgr = resMgr.Get();
    factory->SetEnv(env, "fuzz");
    try {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "fuzz", "", "s#body|r", nullptr, nullptr);
        if (auto* def = dynamic_cast<v3d_CEngPosGenDef*>(made.Get())) {
            def->GetPosCount(true);
            for (int i = -1; i < def->GetModeCount(true); ++i) def->GetModeDuration(true, i);
        }
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
