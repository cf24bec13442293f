// What the actor tests of the engine modules share: the core module's test environment (recorded
// reports, probes, configuration text, storing and loading) with an engine state built on the
// pipeline's fake definitions, a position and an instance placed at it, and a state owner that the
// store writes and the load re-creates, so that actors holding handles can be saved and loaded.
//
//     class MyTest : public EngBaseTest {};
//     TEST_F(MyTest, Moves) { pos->SetTransf(...); ... }
//
// Loading makes a fresh state inside a new owner (`LoadedState`); the handles read belong to it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "comp/core/comp_table.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/state_pre_ser.h"
#include "eng/state/state_imp.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/core/mod_fixture.h"
#include "util/mem/mem_stack.h"

namespace {

/// The fake definitions and factories an engine state for tests is built on.
struct EngTestFactories {
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};

    v3d_CUtilPtr<v3d_CEngImpState> MakeState(v3d_CUtilMsgHandler* handler) const {
        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texs.Get();
        f.wave = waves.Get();
        return new v3d_CEngImpState(handler, stack.Get(), nullptr, f);
    }
};

EngTestFactories& SharedEngFactories() {
    static EngTestFactories factories;
    return factories;
}

/// Holds a state, writes it as known to the store and makes a fresh one when loaded.
class EngTestStateOwner final : public v3d_CEngStatePreSer {
public:
    void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const override {
        typeName = "engtest.state_owner";
        typeVersion = v3d_CompBuildKey;
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        if (ctx.IsWriting()) {
            v3d_CompSerWriteKnownObj(ctx, info, state.Get());
            return;
        }
        state = SharedEngFactories().MakeState(ctx.GetMsgHandler());
        state->SetOwnerEye(this);
        v3d_CompSerReadKnownObj(ctx, info, state.Get());
        Loaded() = this;
    }

    /// The owner the last load made.
    static v3d_CUtilPtr<EngTestStateOwner>& Loaded() {
        static v3d_CUtilPtr<EngTestStateOwner> loaded;
        return loaded;
    }

    v3d_CUtilPtr<v3d_CEngImpState> state;
};

constexpr v3d_CompTableEntry kEngTestComps[] = {
    v3d_CompEntry<EngTestStateOwner>("state_owner"),
};

v3d_CCompModuleEntry* EngTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("engtest", kEngTestComps);
    return module.Admit(buildTag);
}

class EngBaseTest : public ModTest {
protected:
    EngBaseTest() {
        disp->Admit(rec.Handler(), "shell", "engtest", EngTestModule, nullptr);
        owner = new EngTestStateOwner;
        owner->state = SharedEngFactories().MakeState(rec.Handler());
        owner->state->SetOwnerEye(owner.Get());
        state = owner->state;
        pos = state->NewPos("scene.tre|3,1", "p");
        pos->SetEnable(true);
        inst = state->NewInst("scene.tre|3,1", "i");
        inst->SetPos(pos.Get());
        EngTestStateOwner::Loaded() = nullptr;
    }
    ~EngBaseTest() override { EngTestStateOwner::Loaded() = nullptr; }

    /// The state of the last load.
    v3d_CEngImpState* LoadedState() const {
        return EngTestStateOwner::Loaded() ? EngTestStateOwner::Loaded()->state.Get() : nullptr;
    }

    v3d_CUtilPtr<EngTestStateOwner> owner;
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngInst> inst;
};

using EngTransf = v3d_FrmTranslQuatf;

/// What every actor must survive after a bad set-up: steps, a call of every slot with the bases'
/// commands and nothing to act on (no actor, no object, empty names, zero and huge values), a dump,
/// and tear-down. Reports are allowed; a crash, a sanitizer finding or an escaping exception is not.
inline void ExerciseActor(v3d_CFrmActor& actor) {
    const v3d_CFrmActorHold hold(&actor);
    const v3d_CUtilStr at = "exercise";
    actor.Action(0.02F);
    for (const char* cmd : {"jump_transf", "set_pos_enable_on", "tex_at_play"}) actor.call(at, nullptr, cmd);
    // Slots far out are only read: the handles grow their lists to an index set.
    for (const int n : {0, -1, 1 << 30}) {
        actor.callInt(at, nullptr, "select_slot", n);
        (void)actor.intCall(at, nullptr, "get_posswitch_at");
        (void)actor.objCall(at, nullptr, "get_posparentobj_at");
        (void)actor.objCall(at, nullptr, "get_texobj_at");
    }
    for (const int n : {-1, 1}) {
        actor.callInt(at, nullptr, "select_slot", n);
        actor.callInt(at, nullptr, "set_posswitch_at", n);
        actor.callInt(at, nullptr, "set_inst_property", n);
    }
    actor.callFloat(at, nullptr, "add_motion_abstransl_x", 1);
    actor.callFloat(at, nullptr, "update_transf_scale", -1);
    actor.callVec3f(at, nullptr, "add_motion_abstransl", {1, 0, 0});
    actor.callQuatf(at, nullptr, "add_motion_absquat", {0, 0, 0, 1});
    actor.callTranslquatf(at, nullptr, "set_transf", EngTransf{});
    for (const char* cmd : {"select_pos", "select_inst", "set_posgen", "set_model", "set_tex_at"})
        actor.callStr(at, nullptr, cmd, "");
    for (const char* cmd : {"set_posparent_at", "set_posmode_at", "update_transf_by_get_transf", "set_animpos_at"})
        actor.callActor(at, nullptr, cmd, nullptr);
    for (const char* cmd : {"set_posparentobj_at", "set_modelobj", "set_texobj_at"})
        actor.callObj(at, nullptr, cmd, nullptr);
    (void)actor.floatCall(at, nullptr, "get_transf_rot_angle");
    (void)actor.strCall(at, nullptr, "get_pos_descname");
    (void)actor.translquatfCall(at, nullptr, "get_totaltransf");
    v3d_FrmLines lines;
    actor.DumpInfo(lines);
    actor.Action(0.02F);
    actor.DoneActor();
}

/// Each of the seven floats within tol.
inline ::testing::AssertionResult TransfNear(const EngTransf& got, const EngTransf& want, float tol = 1e-5F) {
    const float g[7] = {got.t.x, got.t.y, got.t.z, got.q.x, got.q.y, got.q.z, got.q.w};
    const float w[7] = {want.t.x, want.t.y, want.t.z, want.q.x, want.q.y, want.q.z, want.q.w};
    for (int i = 0; i < 7; ++i) {
        if (!(std::fabs(g[i] - w[i]) <= tol)) {
            return ::testing::AssertionFailure()
                   << "component " << i << ": got " << g[i] << ", want " << w[i] << " (got " << got.t.x << " "
                   << got.t.y << " " << got.t.z << " | " << got.q.x << " " << got.q.y << " " << got.q.z << " "
                   << got.q.w << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace
