// What the motion tests share: the entity test environment over an engine state whose scene is made
// of standard models built by the model builder (blocks of collision geometry, each on its own
// position), a character position with a collision box, and one holder actor that answers the state,
// its response registry, the character's position and its box, as state and position actors would.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/model/model_fixture.h"
#include "eng/state/state_imp.h"
#include "mod/engbase/resp_registry.h"
#include "mod/entity/entity_fixture.h"
#include "mod/entity/motion_server.h"
#include "mod/entity/transf_near.h"
#include "mod/entity/world_holder.h"
#include "util/mem/mem_stack.h"

namespace {

/// A block of collision geometry from lo to hi, closed, its faces wound outwards.
ModelSource Block(const std::string& name, const Vec3& lo, const Vec3& hi) {
    ModelSource model;
    model.name = name;
    model.usage = 0x8 | 0x10;
    model.frames.emplace_back();
    auto& vertices = model.frames[0].vertices;
    const auto at = [](Vec3& v, int axis) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    for (int along = 0; along < 3; ++along) {
        for (const bool high : {false, true}) {
            const int i = (along + 1) % 3, j = (along + 2) % 3;
            Vec3 lo2 = lo, hi2 = hi;
            const auto corner = [&](bool u, bool v) {
                Vec3 p;
                at(p, along) = high ? at(hi2, along) : at(lo2, along);
                at(p, i) = u ? at(hi2, i) : at(lo2, i);
                at(p, j) = v ? at(hi2, j) : at(lo2, j);
                return p;
            };
            Vec3 corners[4] = {corner(false, false), corner(true, false), corner(true, true), corner(false, true)};
            Vec3 outward;
            at(outward, along) = high ? 1.0f : -1.0f;
            if ((corners[1] - corners[0]).Cross(corners[2] - corners[0]).Dot(outward) < 0)
                std::swap(corners[1], corners[3]);
            const int first = static_cast<int>(vertices.size());
            for (const Vec3& p : corners) vertices.push_back({p, {}, {}, {}});
            model.triangles.push_back({{first, first + 1, first + 2}});
            model.triangles.push_back({{first, first + 2, first + 3}});
        }
    }
    return model;
}

/// The character: a position with a box whose ellipsoid has the semi-axes kHalf about its centre.
constexpr v3d_FrmVec3f kHalf{0.4f, 0.4f, 0.9f};

class MotionTest : public EntityTest {
protected:
    MotionTest()
        : stack(new v3d_CUtilMemStackStd),
          resMgr(new MemResMgr),
          factory(new v3d_CEngModelStdModelFactory),
          state(new v3d_CEngImpState(nullptr, stack.Get(), nullptr, v3d_CEngDefFactories{})) {
        disp->Admit(rec.Handler(), "shell", "mtest", MotionTestModule, nullptr);
        v3d_CEngObjFactoryEnv factoryEnv;
        factoryEnv.msgHandler = rec.Handler();
        factoryEnv.resMgr = resMgr.Get();
        factory->SetEnv(factoryEnv, "test");

        const v3d_CUtilPtr<WorldHolder> made = MakeAs<WorldHolder>("mtest.world", "name \"world\"", "world");
        probes.push_back(made.Get());
        world = made.Get();
        world->state = state.Get();
        world->resp = new v3d_CModEngUtilResp;
        world->resp->SetState(state.Get());
        body = state->NewPos("test", "body");
        body->SetEnable(true);
        world->pos = body;
        world->box = state->NewBox("test", "body");
        world->box->SetBounds({0, 0, 0}, kHalf);
        ctl = AddProbe("ctl");
    }

    /// Builds the block, loads it through the model factory and places an instance at the transform;
    /// answers its position.
    v3d_CEngPos* Place(const ModelSource& source, const v3d_FrmTranslQuatf& at = v3d_FrmTranslQuatf::Identity()) {
        const ModelBuild build = ModelBuilder_Build(std::span<const ModelSource>(&source, 1));
        EXPECT_EQ(build.error, "");
        if (!build.chunk) return nullptr;
        const std::string file = source.name + ".smr";
        resMgr->Put(file, ModelBuilder_Store(build.chunk.Get(), false));
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "here", "", (file + "#" + source.name).c_str(), nullptr, nullptr);
        auto* def = dynamic_cast<v3d_CEngModelStdModelDef*>(made.Get());
        EXPECT_NE(def, nullptr);
        if (def == nullptr) return nullptr;
        Placed placed;
        placed.model = state->NewModelFromDef("test", def);
        placed.pos = state->NewPos("test", source.name.c_str());
        placed.pos->SetEnable(true);
        placed.pos->SetTransf(at);
        placed.inst = state->NewInst("test", source.name.c_str());
        placed.inst->SetKindBase(0x1 | 0x2);
        placed.inst->SetModel(placed.model.Get());
        placed.inst->SetPos(placed.pos.Get());
        placed_.push_back(placed);
        return placed.pos.Get();
    }

    /// A motion server over the character, with the given settings after the common ones.
    v3d_CUtilPtr<v3d_CModEntityMotionServer> MakeServer(const std::string& extra = "") {
        return MakeAs<v3d_CModEntityMotionServer>(
            "mod_entity.motionserver",
            "name \"server\" state \"world\" pos_actor \"world\" box_actor \"world\" coll_enable 1 collprec 0.001 "
            "maxmoveout 0.5 updir 0. 0. 1. floor_eps 0.05 floor_step 0.3 squeeze_limit 0.01 "
            "squeeze_cmd_begin \"squeeze_on\" squeeze_cmd_end \"squeeze_off\" ctrl_target \"ctl\" "
            "floor_cmd_begin \"floor_on\" floor_cmd_end \"floor_off\" floor_target \"ctl\" "
            "touch_cmd_begin \"touch_on\" touch_cmd_end \"touch_off\" touch_target \"ctl\" " +
                extra,
            "server");
    }

    /// The log lines that contain the word, in order.
    static std::vector<std::string> Lines(const std::string& word) {
        std::vector<std::string> out;
        for (const std::string& line : CallLog())
            if (line.find(" " + word) != std::string::npos) out.push_back(line);
        return out;
    }
    static int Count(const std::string& word) { return static_cast<int>(Lines(word).size()); }

    struct Placed {
        v3d_CUtilPtr<v3d_CEngModel> model;
        v3d_CUtilPtr<v3d_CEngPos> pos;
        v3d_CUtilPtr<v3d_CEngInst> inst;
    };

    v3d_CUtilPtr<v3d_CUtilMemStack> stack;
    v3d_CUtilPtr<MemResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngModelStdModelFactory> factory;
    v3d_CUtilPtr<v3d_CEngImpState> state;
    WorldHolder* world = nullptr;
    v3d_CUtilPtr<v3d_CEngPos> body;
    Probe* ctl = nullptr;
    std::vector<Placed> placed_;
};

}  // namespace
