// Animation IK data files (96-byte records), read through a fixed index that names the fuzzed file for
// two animations, and every chain's weight asked at phases in and outside 0 to 1.
#include "fuzz/fuzz_res.h"
#include "game/anim/anim_ik.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    const v3d_CUtilPtr<FuzzResMgr> files = new FuzzResMgr("walk.ik", {data, size});
    files->PutFixed("hero.ikr", "format \"kvt2_ikr_0\" entries { id 3 file \"walk.ik\" } { id 4 file \"walk.ik\" }");
    const v3d_CUtilPtr<zt_CAnimIKRes> res = new zt_CAnimIKRes(rec.Handler(), files.Get(), "fuzz", "hero.ikr");
    try {
        res->Load();
    } catch (const v3d_CUtilMsg&) {
        return 0;
    }
    for (int id : {3, 4}) {
        const zt_CAnimIK* anim = res->GetData().Find(id);
        for (int c = 0; c < 6 && anim != nullptr; ++c) {
            if (const zt_CAnimIKChain* chain = anim->GetChain(static_cast<zt_IKChain>(c))) {
                for (float p : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) (void)chain->WeightAt(p);
            }
        }
    }
    return 0;
}
