/// What the spatial registries and the scene queries read of the scene state, as one small interface:
/// the stored fields of instances, boxes and sounds, the simulated positions and modes, the definition
/// and model-instance managers and the child lists of the dependency tracker.
///
/// The engine state and the client image implement it over their store, simulation stage, definition
/// managers and dependency tracker; tests implement it over a scene of their own. Every answer is
/// borrowed: spans and definition objects stay valid until the next state command, which the registries
/// and queries never send. An id without a record answers false, 0, null, an empty span or the all-zero
/// transform, and reads nothing; nothing here throws or reports. Single-threaded.
#pragma once

#include <cstdint>
#include <span>

#include "eng/interf/emp_commands.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

class v3d_CEngModelDef;
class v3d_CEngModelInst;
class v3d_CEngShaderDef;
class v3d_CUtilNotify;

/// The stored fields of an instance that placement, kinds and queries use.
struct v3d_CEngSpaceInstData {
    int posId = 0;
    int parentId = 0;
    int modelId = 0;
    int shaderId = 0;
    int kindBase = 0;
    int ilkInt = 0;
    int group = -1;
    int property = 0;
    std::span<const std::uint8_t> params;
    std::span<const int> animModes;
    std::span<const int> animPositions;
};

struct v3d_CEngSpaceBoxData {
    int posId = 0;
    int ilkInt = 0;
    /// In the frame of the box's position.
    v3d_EngVec3f center;
    v3d_EngVec3f halfExtents;
};

struct v3d_CEngSpaceSoundData {
    int posId = 0;
    float range = 0;
    /// Simulation time at which the sound ends; `v3d_EngEmpNoTime` without end or while stopped.
    double endTime = 0;
};

/// Told each id of a list, in list order.
class v3d_CEngSpaceIdVisitor {
public:
    virtual void Visit(int id) = 0;

protected:
    ~v3d_CEngSpaceIdVisitor() = default;
};

class v3d_CEngSpaceSource {
public:
    virtual ~v3d_CEngSpaceSource() = default;

    // The store.
    /// The store's simulation clock, already advanced when the registries hear `AdvanceSimTime`.
    virtual double GetSimTime() = 0;
    virtual bool GetInst(int id, v3d_CEngSpaceInstData& out) = 0;
    virtual bool GetBox(int id, v3d_CEngSpaceBoxData& out) = 0;
    virtual bool GetSound(int id, v3d_CEngSpaceSoundData& out) = 0;

    // The simulation stage.
    /// The first world transform; all zero for no position or an invalid one.
    virtual v3d_EngTranslQuatf GetPosTotalTransf(int posId) = 0;
    /// Appends every world transform of the position; nothing when it is invalid.
    virtual void GetPosTotalTransfArray(int posId, v3d_CUtilMemStack& stack,
                                        v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) = 0;
    /// Attaches a one-shot observer told when the position's world transforms change.
    virtual void AddPosNotify(int posId, v3d_CUtilNotify& observer) = 0;
    /// The mode brought to the clocks; 0 for no mode.
    virtual float GetModePhase(int modeId) = 0;

    // The definition and model-instance managers.
    virtual v3d_CEngModelDef* GetModelDef(int modelId) = 0;
    virtual v3d_CEngShaderDef* GetShaderDef(int shaderId) = 0;
    virtual v3d_CEngModelInst* GetInstModelInst(int instId) = 0;

    // The dependency tracker.
    /// Tells the visitor every instance whose parent instance is instId.
    virtual void VisitInstChildren(int instId, v3d_CEngSpaceIdVisitor& visitor) = 0;
};
