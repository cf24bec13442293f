/// The state command interface: every change of the engine's scene state is one call of it.
///
/// The stages of a state pipeline (store, fan-outs, simulation, registries, watch, stream writer...)
/// all derive from `v3d_CEngEmpBase` and are chained like filters: each does its own work with a
/// command and passes it on, before, after or instead of that work, as its own contract says. The
/// commands, their arguments and their encoding are listed once in eng/interf/emp_commands.h; see
/// there for units, spaces and ownership of the arguments.
///
/// Every operation of the base does nothing and `GetPosAlias` answers 0, so a stage overrides only the
/// commands it cares about and accepts all others. A stage handles each command completely before it
/// returns and passes commands on in the order it received them.
///
/// `SetPosAlias` and `GetPosAlias` are called directly on a simulation stage and are never passed
/// along a pipeline: fan-outs and delegates keep the base behaviour for them.
///
/// Stages are counted objects (created with count 0). A stage can be the target of at most one
/// fan-out at a time, through the fan-out node it embeds; the fan-out holds no reference on it, and
/// destroying the stage takes it out of the fan-out's list. Single-threaded, on the thread that sends
/// the state commands.
#pragma once

#include "eng/interf/emp_commands.h"
#include "util/base/ptr.h"
#include "util/cont/dlist.h"

class v3d_CEngEmpBase : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpBase() noexcept;
    v3d_CEngEmpBase(const v3d_CEngEmpBase&) = delete;
    v3d_CEngEmpBase& operator=(const v3d_CEngEmpBase&) = delete;
    ~v3d_CEngEmpBase() override;

#define V3D_ENG_EMP_DECLARE_SLOT(name, code, R, params, args, kinds) virtual R name params;
    V3D_ENG_EMP_ALL_COMMANDS(V3D_ENG_EMP_DECLARE_SLOT)
#undef V3D_ENG_EMP_DECLARE_SLOT

    /// The node through which a fan-out lists this stage as a target; its owner is the stage.
    v3d_CUtilDListNode& GetFanOutNode() noexcept {
        return m_fanOutNode;
    }
    /// The stage that embeds a fan-out node.
    static v3d_CEngEmpBase* FromFanOutNode(const v3d_CUtilDListNode& node) noexcept {
        return node.GetOwner<v3d_CEngEmpBase>();
    }

private:
    v3d_CUtilDListNode m_fanOutNode;
};

/// Declares every command as an override, for stages that take all of them over (fan-out, delegate,
/// stream writer, recorders).
#define V3D_ENG_EMP_DECLARE_OVERRIDE(name, code, R, params, args, kinds) R name params override;
