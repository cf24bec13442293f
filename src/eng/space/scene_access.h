/// The scene queries of an engine state or client image: the posed geometry of an instance, where a
/// segment first meets the scene, which instances hold a point, whether a point is free, and the
/// enumerations of instances, boxes and sounds. The owner's query interface answers its scene-query
/// operations through this object, handing in its temporary allocator and its final-data flag.
///
/// Every operation that walks the instance tree first flushes the instance registry. Results (poses,
/// geometry records, bound tests, ids) live on the caller's temporary allocator, inside the frame the
/// caller has open, until it closes; work that does not outlive a call runs in a frame of its own.
/// Unknown ids give null, no hit or nothing; nothing is reported. The registries are borrowed and may
/// be null (a query over a missing registry finds nothing; `TestPoint` is then true). Single-threaded;
/// queries must not run while state commands are applied, and jobs must send none.
#pragma once

#include <cstdint>
#include <span>

#include "eng/interf/access_int.h"
#include "eng/interf/bound_test.h"
#include "eng/interf/enum_job.h"
#include "eng/interf/model_mesh.h"
#include "eng/space/inst_kind_mgr.h"
#include "eng/space/space_box.h"
#include "eng/space/space_inst.h"
#include "eng/space/space_sound.h"
#include "util/base/ptr.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

/// An instance with what its model needs to pose it: its current animation phases (one per animation
/// mode) and every world transform of each animation position, in order. On the temporary allocator.
struct v3d_CEngEmpInstPose {
    int instId = 0;
    int property = 0;
    int ilkInt = 0;
    int group = 0;
    std::span<const std::uint8_t> params;
    std::span<const float> phases;
    std::span<const v3d_EngTranslQuatf> transforms;
    v3d_CEngModelDef* modelDef = nullptr;
    v3d_CEngModelInst* modelInst = nullptr;
};

/// True for a box that holds the point strictly inside and whose half diagonal reaches the minimum
/// size; oriented boxes through their enclosing axis-aligned box.
class v3d_CEngEmpAccessBoundTestPointPrec : public v3d_CEngBoundTest {
public:
    bool TestBox(v3d_EngTreeHandle handle, const v3d_EngVec3f& centre, const v3d_EngVec3f& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_EngVec3f& centre, const v3d_EngQuatf& rotation,
                         const v3d_EngVec3f& halfExtents) override;

    v3d_EngVec3f point;
    float minSize = 0;
};

class v3d_CEngEmpAccess : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpAccess(v3d_CEngSpaceSource& source, v3d_CEngEmpInstKindMgr* kinds, v3d_CEngEmpSpaceInst* insts,
                      v3d_CEngEmpSpaceBox* boxes, v3d_CEngEmpSpaceSound* sounds) noexcept;

    /// Null when the id has no instance.
    v3d_CEngEmpInstPose* GetInstModelPose(v3d_CUtilMemStack& stack, bool finalData, int instId);
    /// The pose's model instance answers its geometry query; null without pose or model instance.
    const v3d_CEngModelMesh* QueryInstModel(v3d_CUtilMemStack& stack, bool finalData, const v3d_CEngEmpInstPose* pose,
                                            int purpose, const v3d_EngMat4x4f& queryTransf,
                                            const v3d_EngVec3f& queryExtent, const v3d_EngVec3f& detailScale);
    static const v3d_CEngModelMesh* SkinGeometry(v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* geom);
    /// Pose, model query and, unless unskinned, skinning of one instance.
    const v3d_CEngModelMesh* QueryInstGeom(v3d_CUtilMemStack& stack, bool finalData, int instId, bool unskinned,
                                           int purpose, const v3d_EngMat4x4f& queryTransf,
                                           const v3d_EngVec3f& queryExtent, const v3d_EngVec3f& detailScale);
    /// Appends the instance's visibility test for a viewer at a world point; nothing for an instance of
    /// kind 0 or without model instance, or when its model hides nothing.
    void GetInstVisibTest(v3d_CUtilMemStack& stack, bool finalData, int instId, const v3d_EngVec3f& viewer,
                          v3d_CUtilMemStackArray<v3d_CEngBoundTest*>& out);

    void EnumInsts(v3d_CEngEnumJob& job, int kindMask);
    void EnumBoxes(v3d_CEngEnumJob& job, int kindMask);
    void EnumSounds(v3d_CEngEnumJob& job, int kindMask);

    /// Appends, in walk order, the instances of the kinds whose box holds the point, whose box is at
    /// least minSize across and whose geometry contains the point; answers the array's count.
    int FindInstsAtPoint(v3d_CUtilMemStackArray<int>& ids, v3d_CUtilMemStack& stack, bool finalData,
                         const v3d_EngVec3f& point, float minSize, int kindMask);
    /// The first front face from start towards end within the result's fraction, among the instances
    /// of the kinds in the clip volume, except those whose group shares a bit with the group mask or
    /// whose position is excluded. On a hit the result's fraction is multiplied by the hit's and its
    /// normal and instance are replaced; answers the instance hit, or 0. With anyHit a result that
    /// already names an instance answers at once, and the first hit found ends the walk.
    int TraceScene(v3d_CEngEmpTraceResult& result, v3d_CUtilMemStack& stack, bool finalData, bool anyHit, int kindMask,
                   const v3d_EngMat4x4f& clipMatrix, const v3d_EngVec3f& clipExtents, const v3d_EngVec3f& axisExtents,
                   int groupMask, int excludedPos1, int excludedPos2, const v3d_EngVec3f& start,
                   const v3d_EngVec3f& end);
    /// False when a visibility cell around the point holds it closed.
    bool TestPoint(v3d_CUtilMemStack& stack, bool finalData, const v3d_EngVec3f& point);

private:
    class Trace;

    const v3d_CEngEmpFractalMgr* FlushInsts();
    /// The world transform of the instance's position; all zero without one.
    v3d_EngTranslQuatf GetInstWorld(int instId);
    /// The ids of the instances of the kinds whose box holds the point, in walk order.
    void CollectAtPoint(v3d_CUtilMemStack& stack, const v3d_EngVec3f& point, float minSize, int kindMask,
                        v3d_CUtilMemStackArray<int>& ids);

    v3d_CEngSpaceSource& m_source;
    v3d_CEngEmpInstKindMgr* m_kinds;
    v3d_CEngEmpSpaceInst* m_insts;
    v3d_CEngEmpSpaceBox* m_boxes;
    v3d_CEngEmpSpaceSound* m_sounds;
};
