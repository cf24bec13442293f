/// The two enumerations of a shadow-casting light's job: the shadow job finds the occluders in the
/// light's reach whose shadow can be seen and lets each mark its volume at once; the paint job collects
/// the objects the light reaches for painting where no volume marked. Both pass the light's position to
/// every instance found, so that visibility models narrow what the light reaches, and both may ask the
/// device whether a volume or an object covers any pixel before they take it.
///
/// Both live on the stack of the light job's `Perform` for one walk; their lists grow on the job
/// context's temporary allocator inside the frame of the render. They borrow the job context and the
/// light's render job. Nothing reports.
#pragma once

#include <cstdint>
#include <span>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job.h"
#include "eng/interf/render_job.h"
#include "util/math/mat4x4.h"
#include "util/mem/mem_stack_array.h"

/// Performs the entries with the light job's parameters following their own, leaving out the light's
/// own entries: a light whose methods share bits reaches itself, and its parameters cannot follow
/// themselves.
v3d_EngPerformValue ShVol_PerformForLight(std::span<const v3d_CEngRenderPass> entries, v3d_CEngRenderJob* lightJob,
                                          v3d_EngPerformValue value);

/// What both enumerations know of the light.
struct v3d_CEngShVolLightView {
    v3d_CEngRenderJobCtx* jobCtx = nullptr;
    /// The light's render job, whose parameters the performed entries receive.
    v3d_CEngRenderJob* lightJob = nullptr;
    v3d_CUtilVec3<float> position;
    float range = 0;
    /// The clip volume of a shaped light, or null.
    const v3d_CUtilMat4x4<float>* shape = nullptr;
};

/// The common part: light reach, priorities, the query protocol and its statistics.
class v3d_CEngShVolEnumJobBase : public v3d_CEngEnumJob {
public:
    v3d_CEngShVolEnumJobBase(const v3d_CEngShVolLightView& light, bool lightWantsQueries);

    std::uint32_t GetKindMask() override;
    float GetBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilVec3<float>& halfExtents) override;
    float GetOrientedBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                 const v3d_CUtilQuat<float>& rotation,
                                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    int TakeBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                const v3d_CUtilVec3<float>& halfExtents) override;
    bool AcceptObj(int ticket) override;
    bool AcceptOrientedObj(int ticket) override { return AcceptObj(ticket); }
    bool AcceptObjEx(int ticket) override;
    bool AcceptOrientedObjEx(int ticket) override { return AcceptObjEx(ticket); }
    void VisitNode(v3d_EngTreeHandle) override {}
    void VisitEntry(v3d_EngTreeHandle) override {}

    bool UsesQueries() const noexcept { return m_query; }

protected:
    /// The light's reach, then the tests gathered from the instances processed.
    bool InReach(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                 const v3d_CUtilVec3<float>& halfExtents);
    /// Adds the instance's visibility test for a viewer at the light; its render job, or null.
    v3d_CEngRenderJob* TakeInst(int instId);

    v3d_CEngShVolLightView m_light;
    v3d_CEngBoundTestList m_tests;
    v3d_CEngRenderList m_list;
    bool m_query = false;
    bool m_noWait = false;
};

class v3d_CEngShaderShVolEnumJobShVol final : public v3d_CEngShVolEnumJobBase {
public:
    v3d_CEngShaderShVolEnumJobShVol(const v3d_CEngShVolLightView& light, float maxAbs, float maxRel,
                                    std::uint32_t markMethod, std::uint32_t unmarkMethod, bool lightWantsQueries);

    /// Reach, then whether the box's extruded volume can be seen.
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    /// With queries: the id of the query of the volume's unshadowed hidden faces, 0 without one, -1 for a
    /// box without volume.
    int TakeOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                        const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    /// The occluder marks at once.
    void ProcessInst(int instId) override;

    /// Every occluder marked so far undoes its marks, in the order they were made.
    void Unmark();

private:
    bool VolumeVisible(const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                       const v3d_CUtilVec3<float>& halfExtents);

    float m_maxAbs;
    float m_maxRel;
    std::uint32_t m_mark;
    std::uint32_t m_unmark;
    v3d_EngPerformValue m_value = nullptr;
    v3d_CUtilMemStackArray<int> m_processed;
};

class v3d_CEngShaderShVolEnumJobPaint final : public v3d_CEngShVolEnumJobBase {
public:
    v3d_CEngShaderShVolEnumJobPaint(const v3d_CEngShVolLightView& light, std::uint32_t paintMethod);

    /// Reach, then the job context's own tests.
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    /// With queries: the id of the query of the box's unshadowed pixels; 0 for a box the probe cannot
    /// judge (touching the eye or the near plane).
    int TakeOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                        const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    /// The object enlists its lit paint; nothing is drawn yet.
    void ProcessInst(int instId) override;

    /// Sorts and performs what was collected.
    v3d_EngPerformValue Paint(v3d_EngPerformValue value);

private:
    std::uint32_t m_paint;
};
