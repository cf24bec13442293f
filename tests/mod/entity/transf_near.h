// A transformation compared component by component within a tolerance, for the motion tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "frm/actor/call_slots.h"

namespace {

/// Each of the seven floats within tol.
inline ::testing::AssertionResult TransfNear(const v3d_FrmTranslQuatf& got, const v3d_FrmTranslQuatf& want,
                                             float tol = 1e-4F) {
    const float g[7] = {got.t.x, got.t.y, got.t.z, got.q.x, got.q.y, got.q.z, got.q.w};
    const float w[7] = {want.t.x, want.t.y, want.t.z, want.q.x, want.q.y, want.q.z, want.q.w};
    for (int i = 0; i < 7; ++i) {
        if (!(std::fabs(g[i] - w[i]) <= tol))
            return ::testing::AssertionFailure() << "component " << i << ": got " << g[i] << ", want " << w[i];
    }
    return ::testing::AssertionSuccess();
}

}  // namespace
