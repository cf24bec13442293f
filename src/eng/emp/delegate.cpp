/*
 * Generates a body for each command that forwards it to the target; names rejected by
 * v3d_EngEmpIsPassedOn run the base version, and a missing target yields R().
 */
#include "eng/emp/delegate.h"

#include "eng/emp/pass_on.h"

#define V3D_ENG_EMP_DELEGATE(name, code, R, params, args, kinds)             \
    R v3d_CEngEmpDelegate::name params {                                     \
        if (!v3d_EngEmpIsPassedOn(#name)) return v3d_CEngEmpBase::name args; \
        if (m_target != nullptr) m_target->name args;                        \
        return R();                                                          \
    }
V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_DELEGATE)
#undef V3D_ENG_EMP_DELEGATE
