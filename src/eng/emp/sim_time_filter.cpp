/*
 * Without a target, simulation steps vanish; with one, its simulation clock moves before its local
 * clock.
 */
#include "eng/emp/sim_time_filter.h"

void v3d_CEngEmpOnlySimTime::AdvanceSimTime(float dt) {
    v3d_CEngEmpBase* target = GetTarget();
    if (target == nullptr) return;
    target->AdvanceSimTime(dt);
    target->AdvanceLocalTime(dt);
}

void v3d_CEngEmpOnlySimTime::AdvanceLocalTime(float) {}
