// What the position-generator tests share: the four factories over a resource manager in memory
// (the model tests' one), their reports recorded, and a call of a generator as the simulation makes it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "eng/model/model_fixture.h"
#include "eng/posgen/bone_anim.h"
#include "eng/posgen/bone_skel.h"
#include "eng/posgen/path.h"
#include "eng/posgen/select.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;

/// A generator's inputs, owned.
struct GenInput {
    Transf local;
    // Indexed by the slot numbers a definition's file assigns. The array may be shorter than the
    // highest slot, as the tests do on purpose.
    std::vector<float> phases;
    std::vector<int> switches;
    std::vector<Transf> parents;
};

// Gives each test its own resource manager, recorder and factories, so no definition or report
// carries over from one test to the next.
class PosGenTest : public ::testing::Test {
protected:
    PosGenTest()
        : resMgr(new MemResMgr),
          anims(new v3d_CEngPosGenStdBoneAnimFactory),
          skels(new v3d_CEngPosGenStdBoneSkelFactory),
          paths(new v3d_CEngPosGenStdPathFactory),
          selects(new v3d_CEngPosGenStdSelectFactory) {
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = rec.Handler();
        env.resMgr = resMgr.Get();
        for (v3d_CEngObjFactory* f :
             {static_cast<v3d_CEngObjFactory*>(anims.Get()), static_cast<v3d_CEngObjFactory*>(skels.Get()),
              static_cast<v3d_CEngObjFactory*>(paths.Get()), static_cast<v3d_CEngObjFactory*>(selects.Get())})
            f->SetEnv(env, "test");
        // The frame opened here spans the whole test and is closed in the destructor, so Run can
        // be called without a frame of its own.
        mem.BeginFrame();
    }
    ~PosGenTest() override { mem.EndFrame(); }

    // Null stands both for no object and for an object of another type. Exceptions from the
    // factory pass through, which the tests of broken files rely on.
    template <class D>
    v3d_CUtilPtr<D> Create(v3d_CEngObjFactory& factory, const char* name) {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory.CreateObj(made, "here", "", name, nullptr, nullptr);
        return dynamic_cast<D*>(made.Get());
    }
    /// The generator's output for the inputs.
    std::vector<Transf> Run(v3d_CEngPosGenDef& def, const GenInput& in) {
        // The output array and state are new for each call, and the result is copied into a vector
        // that does not depend on the memory stack.
        v3d_CUtilMemStackArray<Transf> out;
        v3d_CUtilPtr<v3d_CCompObj> state;
        def.Generate(mem, out, true, {in.local, in.phases, in.switches, in.parents}, state);
        EXPECT_EQ(state.Get(), nullptr) << "the generators keep no state";
        return {out.begin(), out.end()};
    }
    // Codes in the order reported. Nothing is cleared here, so a test that wants the reports of
    // one step empties rec.errors first.
    std::vector<std::string> ErrorCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    // Declared ahead of the factories and so destroyed after them, as they were given its handler.
    MsgRecorder rec;
    v3d_CUtilPtr<MemResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneAnimFactory> anims;
    v3d_CUtilPtr<v3d_CEngPosGenStdBoneSkelFactory> skels;
    v3d_CUtilPtr<v3d_CEngPosGenStdPathFactory> paths;
    v3d_CUtilPtr<v3d_CEngPosGenStdSelectFactory> selects;
    v3d_CUtilMemStackStd mem;
};

// Compares component by component with an absolute tolerance, not by distance.
inline void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

}  // namespace
