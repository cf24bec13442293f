/// The physics world and the factory that makes it: moves the positions that have a physics name by
/// simulated bodies instead of their own transforms. No world ships; the simulation stage then keeps
/// only the positions' physics states and the local clock, and the rest of the engine is unchanged.
///
/// The simulation stage owns its world (a counted reference, made once with an empty name) and is
/// its only caller. Shapes and bodies are named by ids above 0, 0 meaning none; the world owns them
/// until they are destroyed by id, and a model's collision shape is added through
/// `v3d_CEngModelDef::AddCollisionShape`. Transforms are translation and quaternion in world units;
/// a body's state is two such transforms, whose meaning is the world's own and which the stage sends
/// on unchanged (`SetPosPhysState`). Times are seconds of the clock that drives the stage. A world
/// reports its failures to its own message handler and answers 0 for what it could not make. Main
/// thread only.
#pragma once

#include <cstdint>
#include <span>

#include "comp/core/comp_obj.h"
#include "eng/interf/emp_commands.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/math/vec.h"

class v3d_CEngPhysWorld : public v3d_CCompObj {
public:
    ~v3d_CEngPhysWorld() override = default;

    /// A shape of a model's collision mesh: its frame-0 points in model space and three indices per
    /// triangle into them; info and name tell reports where the mesh comes from. 0 when the world
    /// makes none, which is all this base does.
    virtual int CreateMeshShape(const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                                std::span<const v3d_CUtilVec3<float>> points, std::span<const std::uint16_t> indices) {
        (void)info;
        (void)name;
        (void)points;
        (void)indices;
        return 0;
    }
    virtual void DestroyShape(int shapeId) = 0;
    virtual void DestroyBody(int bodyId) = 0;
    /// A body for the position, of the shape (0: none); large marks a shape whose half extents are
    /// longer than 10 world units.
    virtual int CreateBody(int posId, int shapeId, bool large) = 0;
    /// What the scene says of the body's position before a step: its local transform, the phases of
    /// its modes and its world transforms.
    virtual void SetBodyInput(int bodyId, const v3d_EngTranslQuatf& local, std::span<const float> modePhases,
                              std::span<const v3d_EngTranslQuatf> worldTransfs) = 0;
    virtual void SetBodyState(int bodyId, const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) = 0;
    virtual void GetBodyState(int bodyId, v3d_EngTranslQuatf& a, v3d_EngTranslQuatf& b) = 0;
    /// The world transforms of the body's position after the last step; out is replaced.
    virtual void GetBodyTransfs(int bodyId, v3d_CUtilArray<v3d_EngTranslQuatf>& out) = 0;
    /// Advances by dt seconds; movedPosIds is replaced by the ids of the positions whose bodies moved.
    virtual void Step(float dt, v3d_CUtilArray<int>& movedPosIds) = 0;
};

class v3d_CEngPhysFactory : public v3d_CCompObj {
public:
    ~v3d_CEngPhysFactory() override = default;

    /// A new world with one reference for the caller, or null when none can be made.
    virtual v3d_CUtilPtr<v3d_CEngPhysWorld> CreateWorld(const v3d_CUtilStr& name) = 0;
};
