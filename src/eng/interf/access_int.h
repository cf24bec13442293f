/// The query interface: everything that reads the scene state reads it through `v3d_CEngAccessInt`.
///
/// The renderer, the shader and model modules, the handles, the view contexts, the sound ports and the
/// game ask it for the stored fields of scene objects, the simulated values of modes and positions,
/// definition objects and the answers of scene queries, and attach observers to objects. The engine
/// state and every client image expose exactly one (it is a virtual base). A query never changes the
/// scene; a simulated read may bring a mode or position up to the simulation time first.
///
/// `V3D_ENG_ACCESS_QUERIES(X)` expands X once per operation, in slot order (slot 0 is the destructor),
/// as X(name, result type, (parameter declarations), (parameter names)); the interface declares them
/// pure virtual from it, and a stand-in that answers nothing expands it once.
///
/// Rules of every operation:
/// - Ids are those of the state commands (eng/interf/emp_commands.h). An id without a record, a missing
///   stage (a client image before a state is attached) or an index outside a list gives the empty
///   result: the empty string, 0, false, a zero vector, the all-zero transform or null. No operation
///   reports an error.
/// - Strings come back sharing the stored buffer; definition objects, model instances and the message
///   handler and temporary allocator come back borrowed (plain pointers, valid while the object lives).
/// - Transforms are 7 floats (eng/interf/emp_commands.h) in world space. Times are seconds: clocks as
///   doubles, per-object positions and durations as floats, the largest float marking "no end".
/// - Bounds are a center and half extents, never a minimum and maximum: a box's in the frame of its
///   position, an instance's in world space.
/// - Watching attaches a one-shot observer to the object's notify list; an id without a record leaves
///   the observer unattached. Sim-notify attaches it to the simulation's record of a mode or position.
/// - Scene queries (from `GetInstModelPose` on) allocate their results on the temporary allocator
///   (`GetMemStack`) inside a frame the caller has open; results live until that frame closes and run
///   no destructors. Only the two picks open a frame of their own.
/// Single-threaded; queries flush pending spatial updates and must not run while commands are applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "comp/core/comp_obj.h"
#include "eng/interf/emp_commands.h"
#include "util/base/eye.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/math/mat4x4.h"
#include "util/mem/mem_stack_array.h"

class v3d_CUtilMsgHandler;
class v3d_CUtilMemStack;
class v3d_CUtilNotify;
struct v3d_CEngModelMesh;    // the geometry record of the model interfaces (eng/interf/model_mesh.h)
class v3d_CEngModelInst;     // a model instance, of the model interfaces
class v3d_CEngEnumJob;       // the job that the tree enumerations run
class v3d_CEngBoundTest;     // a test that judges boxes (eng/interf/bound_test.h)
struct v3d_CEngEmpInstPose;  // an instance with its current phases and transforms, on the temporary allocator

using v3d_EngMat4x4f = v3d_CUtilMat4x4<float>;
using v3d_EngQuatf = v3d_CUtilQuat<float>;

/// The result of a traced segment, filled in by `TraceScene` and kept by the caller between traces.
struct v3d_CEngEmpTraceResult {
    float fraction = 1.0F;  ///< of the segment from start to end before the hit; 1 when nothing was hit
    v3d_EngVec3f normal{};  ///< hit triangle's normal in world orientation, not normalised
    int instId = 0;         ///< the instance hit; 0 for none

    bool HasHit() const noexcept { return instId != 0; }
};

/// Kind bit of the instances whose model is a visibility-cell model; the scene queries use it to find
/// the cells around a point.
inline constexpr std::int32_t v3d_EngInstKindVisibCell = 0x400000;

// clang-format off
#define V3D_ENG_ACCESS_QUERIES(X) \
    X(GetMsgHandler,          v3d_CUtilMsgHandler*, (), ()) \
    X(GetMemStack,            v3d_CUtilMemStack*,   (), ()) \
    X(GetResBase,             v3d_CUtilStr,         (), ()) \
    /* clocks in seconds; 0 without a store */ \
    X(GetSimTime,             double,               (), ()) \
    X(GetLocalTime,           double,               (), ()) \
    X(GetShaderSource,        v3d_CUtilStr,         (int id), (id)) \
    X(GetShaderName,          v3d_CUtilStr,         (int id), (id)) \
    X(GetShaderDef,           v3d_CEngShaderDef*,   (int id), (id)) \
    X(WatchShader,            void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetModelSource,         v3d_CUtilStr,         (int id), (id)) \
    X(GetModelName,           v3d_CUtilStr,         (int id), (id)) \
    X(GetModelDef,            v3d_CEngModelDef*,    (int id), (id)) \
    X(WatchModel,             void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetWaveSource,          v3d_CUtilStr,         (int id), (id)) \
    X(GetWaveName,            v3d_CUtilStr,         (int id), (id)) \
    X(WatchWave,              void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetPosGenSource,        v3d_CUtilStr,         (int id), (id)) \
    X(GetPosGenName,          v3d_CUtilStr,         (int id), (id)) \
    X(WatchPosGen,            void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetTexSource,           v3d_CUtilStr,         (int id), (id)) \
    X(GetTexName,             v3d_CUtilStr,         (int id), (id)) \
    X(GetTexDef,              v3d_CEngTexDef*,      (int id), (id)) \
    /* the stop position while stopped, else simulation clock minus start time */ \
    X(GetTexPos,              float,                (int id), (id)) \
    X(IsTexPlaying,           bool,                 (int id), (id)) \
    X(WatchTex,               void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetModeSource,          v3d_CUtilStr,         (int id), (id)) \
    X(GetModeName,            v3d_CUtilStr,         (int id), (id)) \
    X(GetModeEnable,          bool,                 (int id), (id)) \
    /* v3d_EngEmpModeProp bits */ \
    X(GetModeProperty,        int,                  (int id), (id)) \
    /* simulated, brought to the mode's clock first */ \
    X(GetModePhase,           float,                (int id), (id)) \
    /* phase units per second, as stored */ \
    X(GetModeVel,             float,                (int id), (id)) \
    X(GetModeTarget,          float,                (int id), (id)) \
    X(WatchMode,              void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(AddModeSimNotify,       void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetModeJumpCount,       int,                  (int id), (id)) \
    X(GetPosSource,           v3d_CUtilStr,         (int id), (id)) \
    X(GetPosName,             v3d_CUtilStr,         (int id), (id)) \
    /* the creation serial given with CreatePos */ \
    X(GetPosIncarn,           int,                  (int id), (id)) \
    /* re-evaluates; true when the position has a world transform */ \
    X(IsPosValid,             bool,                 (int id), (id)) \
    /* the first world transform; all zero when invalid */ \
    X(GetPosTotalTransf,      v3d_EngTranslQuatf,   (int id), (id)) \
    /* the same for the position that the simulation names as id's alias */ \
    X(GetPosAliasTotalTransf, v3d_EngTranslQuatf,   (int id), (id)) \
    /* appends every world transform (a skeleton's, or its physics state's, several); nothing when invalid, */ \
    /* one all-zero transform for an id without a position */ \
    X(GetPosTotalTransfArray, void, (int id, v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out), (id, stack, out)) \
    X(GetPosTotalTransfList,  void, (int id, v3d_CUtilArray<v3d_EngTranslQuatf>& out), (id, out)) \
    X(GetPosEnable,           bool,                 (int id), (id)) \
    /* 0 for none */ \
    X(GetPosPosGen,           int,                  (int id), (id)) \
    /* the local transform last set; all zero when none */ \
    X(GetPosTransf,           v3d_EngTranslQuatf,   (int id), (id)) \
    X(GetPosParentCount,      int,                  (int id), (id)) \
    X(GetPosParentAt,         int,                  (int id, int index), (id, index)) \
    X(GetPosModeCount,        int,                  (int id), (id)) \
    X(GetPosModeAt,           int,                  (int id, int index), (id, index)) \
    X(GetPosSwitchCount,      int,                  (int id), (id)) \
    X(GetPosSwitchAt,         int,                  (int id, int index), (id, index)) \
    X(WatchPos,               void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(AddPosSimNotify,        void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetPosJumpCount,        int,                  (int id), (id)) \
    X(GetInstSource,          v3d_CUtilStr,         (int id), (id)) \
    X(GetInstName,            v3d_CUtilStr,         (int id), (id)) \
    X(GetInstKindBase,        int,                  (int id), (id)) \
    X(GetInstIlkInt,          int,                  (int id), (id)) \
    X(GetInstIlkStr,          v3d_CUtilStr,         (int id), (id)) \
    X(GetInstGroup,           int,                  (int id), (id)) \
    /* bytes */ \
    X(GetInstParamSize,       int,                  (int id), (id)) \
    /* fills all of out from the block at offset; bytes outside the block (or without a record) are 0 */ \
    X(GetInstParamData,       void,                 (int id, int offset, std::span<std::byte> out), (id, offset, out)) \
    X(GetInstPos,             int,                  (int id), (id)) \
    X(GetInstProperty,        int,                  (int id), (id)) \
    X(GetInstModel,           int,                  (int id), (id)) \
    X(GetInstShader,          int,                  (int id), (id)) \
    X(GetInstTexCount,        int,                  (int id), (id)) \
    X(GetInstTexAt,           int,                  (int id, int index), (id, index)) \
    X(GetInstTexModeCount,    int,                  (int id), (id)) \
    X(GetInstTexModeAt,       int,                  (int id, int index), (id, index)) \
    X(GetInstAnimModeCount,   int,                  (int id), (id)) \
    X(GetInstAnimModeAt,      int,                  (int id, int index), (id, index)) \
    X(GetInstAnimPosCount,    int,                  (int id), (id)) \
    X(GetInstAnimPosAt,       int,                  (int id, int index), (id, index)) \
    X(GetInstModelInst,       v3d_CEngModelInst*,   (int id), (id)) \
    /* the instance registry's world box; false without an entry or a valid bound */ \
    X(GetInstBound,           bool, (int id, v3d_EngVec3f& center, v3d_EngVec3f& halfExtents), (id, center, halfExtents)) \
    /* the oriented bound: center, orientation and half extents along the rotated axes */ \
    X(GetInstBoundEx,         bool, (int id, v3d_EngVec3f& center, v3d_EngQuatf& orientation, v3d_EngVec3f& halfExtents), (id, center, orientation, halfExtents)) \
    /* the instance-kind manager's number; 0 for none */ \
    X(GetInstKind,            int,                  (int id), (id)) \
    X(WatchInst,              void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetBoxSource,           v3d_CUtilStr,         (int id), (id)) \
    X(GetBoxName,             v3d_CUtilStr,         (int id), (id)) \
    X(GetBoxIlkInt,           int,                  (int id), (id)) \
    X(GetBoxIlkStr,           v3d_CUtilStr,         (int id), (id)) \
    X(GetBoxPos,              int,                  (int id), (id)) \
    /* the stored bound in the frame of the box's position; zeros when none */ \
    X(GetBoxBounds,           void, (int id, v3d_EngVec3f& center, v3d_EngVec3f& halfExtents), (id, center, halfExtents)) \
    X(WatchBox,               void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    X(GetSoundName,           v3d_CUtilStr,         (int id), (id)) \
    X(GetSoundSource,         v3d_CUtilStr,         (int id), (id)) \
    X(GetSoundPos,            int,                  (int id), (id)) \
    X(GetSoundWave,           int,                  (int id), (id)) \
    /* v3d_EngEmpSoundProp bits */ \
    X(GetSoundProperty,       int,                  (int id), (id)) \
    X(GetSoundModeCount,      int,                  (int id), (id)) \
    X(GetSoundModeAt,         int,                  (int id, int index), (id, index)) \
    X(GetSoundRangeSizeVolume, void, (int id, float& range, float& size, float& volume), (id, range, size, volume)) \
    X(IsSoundPlaying,         bool,                 (int id), (id)) \
    /* seconds since the start; the largest float when not playing or without record, 0 without a store */ \
    X(GetSoundPlayPos,        float,                (int id), (id)) \
    /* seconds left; the largest float when endless; 0 when not playing, without record or store */ \
    X(GetSoundPlayDuration,   float,                (int id), (id)) \
    X(WatchSound,             void,                 (int id, v3d_CUtilNotify& observer), (id, observer)) \
    /* null when the id has no instance or there is no scene query object */ \
    X(GetInstModelPose,       v3d_CEngEmpInstPose*, (int id), (id)) \
    /* the posed model instance's geometry query: purpose, model-to-query transform, query extent, detail scale */ \
    X(QueryInstModel,         const v3d_CEngModelMesh*, (const v3d_CEngEmpInstPose* pose, int purpose, const v3d_EngMat4x4f& queryTransf, const v3d_EngVec3f& queryExtent, const v3d_EngVec3f& detailScale), (pose, purpose, queryTransf, queryExtent, detailScale)) \
    /* a skinned copy of a geometry with blend weights; the geometry itself without; null for null */ \
    X(SkinGeometry,           const v3d_CEngModelMesh*, (v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* geom), (stack, geom)) \
    /* pose, model query and (unless unskinned) skinning of one instance */ \
    X(QueryInstGeom,          const v3d_CEngModelMesh*, (int id, bool unskinned, int purpose, const v3d_EngMat4x4f& queryTransf, const v3d_EngVec3f& queryExtent, const v3d_EngVec3f& detailScale), (id, unskinned, purpose, queryTransf, queryExtent, detailScale)) \
    /* appends the instance's visibility test for a viewer at a world point; nothing for kind 0 or no model */ \
    X(GetInstVisibTest,       void, (int id, const v3d_EngVec3f& viewer, v3d_CUtilMemStackArray<v3d_CEngBoundTest*>& out), (id, viewer, out)) \
    X(EnumInsts,              void,                 (v3d_CEngEnumJob& job, int kindMask), (job, kindMask)) \
    X(EnumBoxes,              void,                 (v3d_CEngEnumJob& job, int kindMask), (job, kindMask)) \
    X(EnumSounds,             void,                 (v3d_CEngEnumJob& job, int kindMask), (job, kindMask)) \
    /* appends the ids of the instances whose geometry contains the point; answers the array's count */ \
    X(FindInstsAtPoint,       int, (v3d_CUtilMemStackArray<int>& ids, const v3d_EngVec3f& point, float minSize, int kindMask), (ids, point, minSize, kindMask)) \
    /* the first hit from start to end, within the fraction the result holds; the hit id or 0 */ \
    X(TraceScene,             int, (v3d_CEngEmpTraceResult& result, bool anyHit, int kindMask, const v3d_EngMat4x4f& clipMatrix, const v3d_EngVec3f& clipExtents, const v3d_EngVec3f& axisExtents, int groupMask, int excludedPos1, int excludedPos2, const v3d_EngVec3f& start, const v3d_EngVec3f& end), (result, anyHit, kindMask, clipMatrix, clipExtents, axisExtents, groupMask, excludedPos1, excludedPos2, start, end)) \
    /* true when no visibility cell holds the point closed; true without a scene query object */ \
    X(TestPoint,              bool,                 (const v3d_EngVec3f& point), (point)) \
    /* line of sight to a world point from the near plane (v3d_EngPickSegmentToPoint), a trace with any hit, kind mask 2, */ \
    /* clip extents 1, the axis extents and group mask 0; true when nothing is hit. Opens its own allocator frame */ \
    X(PickScreenPoint,        bool, (const v3d_EngMat4x4f& viewProj, const v3d_EngVec3f& axisExtents, const v3d_EngVec3f& point, int excludedPos1, int excludedPos2), (viewProj, axisExtents, point, excludedPos1, excludedPos2)) \
    /* the same from the near to the far plane at a screen position (v3d_EngPickSegmentAtScreen), with group mask -1 and */ \
    /* no excluded positions; true without a scene query object */ \
    X(PickScreenPointRange,   bool, (const v3d_EngMat4x4f& viewProj, const v3d_EngVec3f& axisExtents, float x, float y), (viewProj, axisExtents, x, y))
// clang-format on

/// Declares one query as an override, for implementations that take all of them over.
#define V3D_ENG_ACCESS_DECLARE_OVERRIDE(name, R, params, args) R name params override;

/// The number of query operations, the destructor not counted.
inline constexpr int v3d_EngAccessQueryCount = 0
#define V3D_ENG_ACCESS_COUNT_ONE(name, R, params, args) +1
    V3D_ENG_ACCESS_QUERIES(V3D_ENG_ACCESS_COUNT_ONE)
#undef V3D_ENG_ACCESS_COUNT_ONE
    ;

class v3d_CEngAccessInt {
public:
    virtual ~v3d_CEngAccessInt() = default;

#define V3D_ENG_ACCESS_DECLARE_PURE(name, R, params, args) virtual R name params = 0;
    V3D_ENG_ACCESS_QUERIES(V3D_ENG_ACCESS_DECLARE_PURE)
#undef V3D_ENG_ACCESS_DECLARE_PURE

    /// The phase of the index-th animation mode of an instance, both read through this interface.
    float GetInstAnimModePhaseAt(int id, int index) {
        return GetModePhase(GetInstAnimModeAt(id, index));
    }
};

/// What weak references to a queryable object point at (`v3d_CUtilEye<v3d_CEngAccessBase>`).
class v3d_CEngAccessBase : public v3d_CUtilEyeBase, public virtual v3d_CEngAccessInt {};

/// A counted queryable object: the engine state and the client image.
class v3d_CEngAccessObj : public v3d_CCompObj, public v3d_CEngAccessBase {};
