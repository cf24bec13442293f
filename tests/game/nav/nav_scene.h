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
#include "mesh_trees.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Triangle = std::array<nav::NavVec3f, 3>;

/// Turned by angle about the axis and scaled uniformly (the quaternion's squared length).
inline Transf Placement(const nav::NavVec3f& at, const nav::NavVec3f& axis, float angle, float scale) {
    Quat q = Quat::FromAxisAngle(axis.GetNormalized(), angle);
    const float s = std::sqrt(scale);
    return {at, {q.x * s, q.y * s, q.z * s, q.w * s}};
}

/// A model of another kind than the engine's standard mesh, as the game's own models are: it draws
/// nothing and answers only its bound and a collision tree that it holds (made by the model builder's
/// tree code, or set by the test).
class TreeModelInst final : public v3d_CEngModelInst {
public:
    void AddNotify(v3d_CUtilNotify&) override {}
    void ReleaseSource() override {}
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack&, const v3d_CEngModelQuery&) override { return nullptr; }
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>&, v3d_CUtilMemStack&) override {}
    v3d_CEngModelCollisionTree GetCollisionTree(bool) override {
        v3d_CEngModelCollisionTree tree;
        tree.scaleAndOffset = scaleAndOffset;
        tree.nodeWords = nodeWords;
        tree.vertices = vertices;
        tree.indices = indices;
        return tree;
    }

    float scaleAndOffset[4] = {};
    std::vector<std::uint32_t> nodeWords;
    std::vector<nav::NavVec3f> vertices;
    std::vector<std::int32_t> indices;
};

class TreeModelDef final : public v3d_CEngModelDef {
public:
    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& extents,
                  std::span<const v3d_CUtilTranslQuat<float>>, bool) override {
        centre = boundCentre;
        extents = boundHalf;
    }
    v3d_EngModelMethod GetMethodMask(bool) override { return v3d_EngModelMethod::None; }
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override { return inst; }
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}

    /// Builds the tree of the triangles, each with corners of its own.
    void SetTriangles(const std::vector<Triangle>& triangles) {
        std::vector<std::uint16_t> indices;
        inst->vertices.clear();
        for (const Triangle& t : triangles) {
            for (const nav::NavVec3f& p : t) {
                indices.push_back(static_cast<std::uint16_t>(inst->vertices.size()));
                inst->vertices.push_back(p);
            }
        }
        const MeshCollisionTree tree = MeshTree_Collision(inst->vertices, indices);
        std::copy(std::begin(tree.scaleAndOffset), std::end(tree.scaleAndOffset), inst->scaleAndOffset);
        inst->nodeWords = tree.nodeWords;
        inst->indices = tree.indices;
        nav::NavVec3f lo = inst->vertices.empty() ? nav::NavVec3f{} : inst->vertices[0];
        nav::NavVec3f hi = lo;
        for (const nav::NavVec3f& p : inst->vertices) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        boundCentre = (lo + hi) * 0.5f;
        boundHalf = (hi - lo) * 0.5f;
    }

    v3d_CUtilPtr<TreeModelInst> inst{new TreeModelInst};
    nav::NavVec3f boundCentre;
    nav::NavVec3f boundHalf;
};

class NavSceneTest : public ModelTest {
protected:
    NavSceneTest() : state(new v3d_CEngImpState(nullptr, stack.Get(), nullptr, v3d_CEngDefFactories{})) {}

    nav::CollisionScene Scene() { return {*state, *stack}; }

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
            for (const nav::NavVec3f& p : t) model.frames[0].vertices.push_back({p, {}, {}, {}});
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

    /// Places an instance of a tree-only model of the triangles; answers the model, whose tree a test
    /// may change.
    v3d_CUtilPtr<TreeModelDef> PlaceTreeModel(const std::string& name, const std::vector<Triangle>& triangles,
                                              const Transf& at, int kindWord) {
        v3d_CUtilPtr<TreeModelDef> def = new TreeModelDef;
        def->SetTriangles(triangles);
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
        return def;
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
