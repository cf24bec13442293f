// What the world-query tests share: an engine state whose instances show standard models that the
// model builder makes from triangles, with their collision trees, placed at any transformation.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/model/model_fixture.h"
#include "eng/state/state_imp.h"
#include "game/nav/world_collision.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Triangle = std::array<NavVec3f, 3>;

/// Turned by angle about the axis and scaled uniformly (the quaternion's squared length).
inline Transf Placement(const NavVec3f& at, const NavVec3f& axis, float angle, float scale) {
    Quat q = Quat::FromAxisAngle(axis.GetNormalized(), angle);
    const float s = std::sqrt(scale);
    return {at, {q.x * s, q.y * s, q.z * s, q.w * s}};
}

class NavSceneTest : public ModelTest {
protected:
    NavSceneTest() : state(new v3d_CEngImpState(nullptr, stack.Get(), nullptr, v3d_CEngDefFactories{})) {}

    CollisionScene Scene() { return {*state, *stack}; }

    /// Builds the triangles into a model of their own, places an instance of kind 1 with the kind word
    /// at the transformation; answers the position's id.
    int Place(const std::string& name, const std::vector<Triangle>& triangles, const Transf& at, int kindWord,
              bool trees = true) {
        ModelSource model;
        model.name = name;
        model.usage = 0x8;
        model.trees = trees;
        model.frames.emplace_back();
        for (const Triangle& t : triangles) {
            const int first = static_cast<int>(model.frames[0].vertices.size());
            for (const NavVec3f& p : t) model.frames[0].vertices.push_back({p, {}, {}, {}});
            model.triangles.push_back({{first, first + 1, first + 2}});
        }
        const ModelBuild build = ModelBuilder_Build(std::span<const ModelSource>(&model, 1));
        EXPECT_EQ(build.error, "");
        if (!build.chunk) return 0;
        const std::string file = name + ".smr";
        resMgr->Put(file, ModelBuilder_Store(build.chunk.Get(), false));
        v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = Create((file + "#" + name).c_str());
        EXPECT_TRUE(def);
        if (!def) return 0;
        Placed placed;
        placed.model = state->NewModelFromDef("test", def.Get());
        placed.pos = state->NewPos("test", name.c_str());
        placed.pos->SetEnable(true);
        placed.pos->SetTransf(at);
        placed.inst = state->NewInst("test", name.c_str());
        placed.inst->SetKindBase(1);
        placed.inst->SetIlkInt(kindWord);
        placed.inst->SetModel(placed.model.Get());
        placed.inst->SetPos(placed.pos.Get());
        m_placed.push_back(placed);
        return placed.pos->GetId();
    }

    struct Placed {
        v3d_CUtilPtr<v3d_CEngModel> model;
        v3d_CUtilPtr<v3d_CEngPos> pos;
        v3d_CUtilPtr<v3d_CEngInst> inst;
    };

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    std::vector<Placed> m_placed;
};

/// The triangles carried to world space.
inline std::vector<Triangle> InWorld(const std::vector<Triangle>& triangles, const Transf& at) {
    std::vector<Triangle> out;
    for (const Triangle& t : triangles)
        out.push_back({at.TransformPoint(t[0]), at.TransformPoint(t[1]), at.TransformPoint(t[2])});
    return out;
}

}  // namespace
