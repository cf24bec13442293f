/*
 * Generates the body of each command from one macro, which walks the target list and makes the
 * same call on every stage.
 */
#include "eng/emp/fan_out.h"

#include "eng/emp/pass_on.h"

v3d_CEngEmpDistrib::~v3d_CEngEmpDistrib() {
    m_targets.Clear();
}

// A null stage is ignored.
void v3d_CEngEmpDistrib::AddTarget(v3d_CEngEmpBase* stage) {
    if (stage != nullptr) m_targets.Append(&stage->GetFanOutNode());
}

// The successor is taken only after a target's call has returned.
#define V3D_ENG_EMP_DISTRIB(name, code, R, params, args, kinds)                                        \
    R v3d_CEngEmpDistrib::name params {                                                                \
        if (!v3d_EngEmpIsPassedOn(#name)) return v3d_CEngEmpBase::name args;                           \
        for (v3d_CUtilDListNode* node = m_targets.GetFirst(); node != nullptr; node = node->GetNext()) \
            FromFanOutNode(*node)->name args;                                                          \
        return R();                                                                                    \
    }
// A command that v3d_EngEmpIsPassedOn rejects runs the base class's version; otherwise the result
// is a default R(), whatever the targets returned.
V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_DISTRIB)
#undef V3D_ENG_EMP_DISTRIB
