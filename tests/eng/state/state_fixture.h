// An engine state for tests, built with the pipeline's fake definitions and factories, with a
// recorder that hears every command sent into the state's pipeline head (after the state's own
// stages have taken it).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/emp/fake_defs.h"
#include "eng/emp/fan_out.h"
#include "eng/interf/emp_recorder.h"
#include "eng/state/state_imp.h"
#include "util/mem/mem_stack.h"

namespace {

using Transf = v3d_EngTranslQuatf;

inline Transf Moved(float x, float y, float z) {
    return Transf{{x, y, z}, {0, 0, 0, 1}};
}

inline void ExpectTransf(const Transf& got, const Transf& want) {
    EXPECT_NEAR(got.t.x, want.t.x, 1e-5F);
    EXPECT_NEAR(got.t.y, want.t.y, 1e-5F);
    EXPECT_NEAR(got.t.z, want.t.z, 1e-5F);
    EXPECT_NEAR(got.q.x, want.q.x, 1e-5F);
    EXPECT_NEAR(got.q.y, want.q.y, 1e-5F);
    EXPECT_NEAR(got.q.z, want.q.z, 1e-5F);
    EXPECT_NEAR(got.q.w, want.q.w, 1e-5F);
}

/// The key of the message that f throws; empty when it throws none.
template <class F>
std::string ThrownKey(F f) {
    try {
        f();
    } catch (const v3d_CUtilMsg& msg) {
        return std::string(msg.m_Code.View());
    }
    return "";
}

class StateFixture : public ::testing::Test {
protected:
    StateFixture() { state = MakeState(); }

    v3d_CUtilPtr<v3d_CEngImpState> MakeState() {
        v3d_CEngDefFactories factories;
        factories.model = objs.Get();
        factories.posGen = objs.Get();
        factories.shader = shaders.Get();
        factories.tex = texs.Get();
        factories.wave = waves.Get();
        return new v3d_CEngImpState(nullptr, stack.Get(), nullptr, factories);
    }

    /// Starts recording the commands of the state's head from here on.
    void Record() {
        static_cast<v3d_CEngEmpDistrib&>(state->GetHead()).AddTarget(&rec);
        rec.lines.clear();
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    EmpRecorder rec;
    v3d_CUtilPtr<v3d_CEngImpState> state;
};

}  // namespace
