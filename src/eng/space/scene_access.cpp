/*
 * Answers point, segment and enumeration queries by walking the spatial trees for candidates and
 * then asking the candidates' model instances for exact geometry. Pending registry changes are
 * flushed before a walk, since a tree must not change during one. Poses, meshes and bound tests
 * live on the caller's memory stack, and frames give that memory back after each candidate or
 * query. A trace works on one segment that shrinks with every hit, so later candidates are tested
 * against what is left of it.
 */
#include "eng/space/scene_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job_std.h"
#include "eng/interf/model.h"
#include "eng/interf/render_math.h"
#include "eng/space/mesh_tests.h"
#include "eng/space/skinning.h"
#include "eng/space/tree_enum.h"
#include "util/math/segment_box.h"

namespace {

constexpr int kTracePurpose = 5;
constexpr int kPointTestPurpose = 6;

// The offset sits in the last column, so it is multiplied by w and survives the perspective
// division as a plain shift: x = 3, w = 2 and t = -0.75 give (3 - 1.5) / 2 = 0.75, which is 1.5 -
// 0.75.
v3d_EngMat4x4f Translation(const v3d_EngVec3f& t) {
    v3d_EngMat4x4f m = v3d_EngMat4x4f::Identity();
    m.At(0, 3) = t.x;
    m.At(1, 3) = t.y;
    m.At(2, 3) = t.z;
    return m;
}

v3d_EngVec3f Min(const v3d_EngVec3f& a, const v3d_EngVec3f& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

v3d_EngVec3f Max(const v3d_EngVec3f& a, const v3d_EngVec3f& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace

bool v3d_CEngEmpAccessBoundTestPointPrec::TestBox(v3d_EngTreeHandle, const v3d_EngVec3f& centre,
                                                  const v3d_EngVec3f& halfExtents) {
    for (int a = 0; a < 3; ++a) {
        // The comparison is strict and negated, so a point on a face is outside and a NaN fails.
        if (!(std::fabs(centre[a] - point[a]) < halfExtents[a])) return false;
    }
    // Compares the box's half diagonal with `minSize`: half extents (1, 2, 2) have length 3, so
    // they pass a size of 3 and fail 3.5. A size of 0 turns no box away for being small.
    return minSize * minSize <= halfExtents.GetSquaredLength();
}

bool v3d_CEngEmpAccessBoundTestPointPrec::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_EngVec3f& centre,
                                                          const v3d_EngQuatf& rotation,
                                                          const v3d_EngVec3f& halfExtents) {
    // Tests the upright box around the turned one, so a point near its corners can pass while
    // outside the oriented box; the result is a candidate, not an answer. The size test also sees
    // the larger upright box.
    return TestBox(handle, centre, EngUtil_BoxExtentsOfMatrix3(EngUtil_BoxAxisMatrix(rotation, halfExtents)));
}

/// One trace's walk of the instance tree, with the segment shortened after every hit.
class v3d_CEngEmpAccess::Trace {
public:
    Trace(v3d_CEngEmpAccess& access, v3d_CUtilMemStack& stack, bool finalData, bool anyHit, std::uint32_t kindMask,
          const v3d_EngMat4x4f& clip, const v3d_EngVec3f& testHalf, const v3d_EngVec3f& axisExtents, int groupMask,
          int excludedPos1, int excludedPos2, const v3d_EngVec3f& start, const v3d_EngVec3f& end)
        : m_access(access),
          m_stack(stack),
          m_finalData(finalData),
          m_anyHit(anyHit),
          m_kindMask(kindMask),
          m_clip(clip),
          m_testHalf(testHalf),
          m_axisExtents(axisExtents),
          m_groupMask(groupMask),
          m_excluded{excludedPos1, excludedPos2},
          m_start(start),
          m_end(end),
          m_affineClip(EngUtil_IsFiniteAffine(clip) && testHalf.IsFinite() && axisExtents.IsFinite()) {}

    // Visits a node's own entries before its children, so a hit here already shortens the segment
    // for the whole subtree. The kind mask is checked first because it needs nothing but the
    // node's summary.
    void WalkNode(const v3d_CEngEmpFractalNode& node) {
        if (m_done || (node.GetKinds().any & m_kindMask) == 0) return;
        // The items and both children, whose distances order the walk, load while the box is tested.
        __builtin_prefetch(node.GetItems().data());
        __builtin_prefetch(node.GetLow());
        __builtin_prefetch(node.GetHigh());
        if (!Encloses(node.GetContent()) && !MayMeet(node.GetContent())) return;
        if (node.IsPacked()) {
            for (const v3d_CEngFractalItem& item : node.GetItems()) {
                if (m_done) return;
                if ((item.kindMask & m_kindMask) != 0) TestEntry(item);
            }
        } else {
            // A node that is not packed has more than `kPackedEntries` entries, so its heap root
            // is never null here.
            WalkHeap(*node.GetEntries());
        }
        const v3d_CEngEmpFractalNode* first = node.GetLow();
        const v3d_CEngEmpFractalNode* second = node.GetHigh();
        // The child whose centre is nearer to the start goes first, since an early hit lets more
        // of the other child be skipped. Centre distance is just a guess at the better order; the
        // nearest hit is found either way.
        if (first != nullptr && second != nullptr && Distance(*second) < Distance(*first)) std::swap(first, second);
        if (first != nullptr) WalkNode(*first);
        if (second != nullptr) WalkNode(*second);
    }

    // Id 0 stands for no hit, as it does in the return value of `TraceScene`.
    bool HasHit() const noexcept { return m_instId != 0; }
    float GetFraction() const noexcept { return m_fraction; }
    const v3d_EngVec3f& GetNormal() const noexcept { return m_normal; }
    int GetInstId() const noexcept { return m_instId; }

private:
    // A node whose box holds the whole segment is entered without its tests: the segment meets it, and
    // the clip tests weigh the box against planes and a size, which every box inside it fails wherever
    // it fails them, so they could only turn away entries that their own tests turn away. The segment
    // only ever shortens, so a node that holds it once holds it for the rest of the walk. Comparing
    // corners is exact, and the upper levels of a deep tree are mostly such nodes.
    bool Encloses(const v3d_CEngFractalBounds& box) const {
        for (int a = 0; a < 3; ++a) {
            if (!(box.min[a] < std::min(m_start[a], m_end[a]) && std::max(m_start[a], m_end[a]) < box.max[a]))
                return false;
        }
        return true;
    }

    // The node tests proper; a box apart from the segment's own box on some axis misses the segment,
    // which the exact comparison settles before the dearer tests.
    bool MayMeet(const v3d_CEngFractalBounds& box) const {
        // Strict comparisons count touching as apart: a box from 2 to 5 is missed by a segment
        // from 0 to 2 on that axis.
        for (int a = 0; a < 3; ++a) {
            if (!(box.min[a] < std::max(m_start[a], m_end[a]) && std::min(m_start[a], m_end[a]) < box.max[a]))
                return false;
        }
        const v3d_EngVec3f c = box.GetCentre();
        const v3d_EngVec3f h = box.GetHalfExtents();
        if (!v3d_UtilSegmentIntersectsBox(h, m_start - c, m_end - c)) return false;
        if (m_affineClip) return EngUtil_AffineMappedAxisBoxPasses(m_clip, h, c, m_testHalf, m_axisExtents);
        // The box is upright, so its half axes form a diagonal matrix and the general test can be
        // shared with oriented boxes.
        return InClip(c, v3d_CUtilMat3x3<float>{{h.x, 0, 0, 0, h.y, 0, 0, 0, h.z}});
    }

    float Distance(const v3d_CEngEmpFractalNode& node) const {
        // Squared lengths are enough for comparing, and the start never moves during a walk.
        return (node.GetContent().GetCentre() - m_start).GetSquaredLength();
    }

    // A box passes when, mapped into clip space, it reaches into the test volume and is large
    // enough for the axis extents. Both routes ask the same two questions; the affine one avoids
    // building the full mapped matrix.
    bool InClip(const v3d_EngVec3f& centre, const v3d_CUtilMat3x3<float>& axes) const {
        if (m_affineClip) return EngUtil_AffineMappedBoxPasses(m_clip, axes, centre, m_testHalf, m_axisExtents);
        const v3d_EngMat4x4f b = EngUtil_MapBox(m_clip, axes, centre);
        return v3d_EngBoxInClipSpace(b, m_testHalf) && v3d_EngBoxExceedsMatrix(b, m_axisExtents);
    }

    // Goes left, right, then the entry itself, the post-order in which packed items are stored, so
    // small and large nodes are tested in the same order. Subtrees are skipped by kind bits alone.
    void WalkHeap(const v3d_CEngEmpFractalEntry& entry) {
        if (m_done || (entry.GetHeapKinds().any & m_kindMask) == 0) return;
        if (const v3d_CEngEmpFractalEntry* left = entry.GetHeapLeft()) WalkHeap(*left);
        if (const v3d_CEngEmpFractalEntry* right = entry.GetHeapRight()) WalkHeap(*right);
        // Checked again because a hit in either subtree may have ended the walk.
        if (m_done || (entry.GetKindMask() & m_kindMask) == 0) return;
        TestEntry(entry.GetItem());
    }

    // Runs from the cheapest test to the dearest: boxes, then the instance's data, then its posed
    // and skinned mesh. On a hit it narrows the segment, so the last hit recorded is also the
    // nearest.
    void TestEntry(const v3d_CEngFractalItem& item) {
        // The box tests come first: they read only the item, where the instance's data is a look-up.
        if (!v3d_UtilSegmentIntersectsOrientedBox(item.center, item.rotation, item.halfExtents, m_start, m_end)) return;
        if (!InClip(item.center, EngUtil_BoxAxisMatrix(item.rotation, item.halfExtents))) return;
        const int id = item.userId;
        v3d_CEngSpaceInstData data;
        if (!m_access.m_source.GetInst(id, data)) return;
        // One shared group bit is enough to leave the instance out.
        if ((data.group & m_groupMask) != 0 || data.posId == m_excluded[0] || data.posId == m_excluded[1]) return;

        const v3d_EngTranslQuatf world = m_access.m_source.GetPosTotalTransf(data.posId);
        // Gives back the pose and mesh of this entry on return; without it a long trace would pile
        // up the memory of each instance it tested.
        v3d_CUtilMemStackFrame frame(m_stack);
        const v3d_CEngEmpInstPose* pose = m_access.GetInstModelPose(m_stack, m_finalData, id);
        // Maps straight from the model's frame to clip space, as the model query receives no
        // separate world transform.
        const v3d_EngMat4x4f queryTransf = v3d_UtilMat4x4MulTranslQuat(m_clip, world);
        const v3d_CEngModelMesh* geom = SkinGeometry(
            m_stack,
            m_access.QueryInstModel(m_stack, m_finalData, pose, kTracePurpose, queryTransf, m_testHalf, m_axisExtents));
        float t = 1;
        v3d_EngVec3f normal;
        if (geom == nullptr || !v3d_EngSegmentHitsMesh(*geom, world.InverseTransformPoint(m_start),
                                                       world.InverseTransformPoint(m_end), m_anyHit, t, normal))
            return;
        // `t` is a fraction of the already shortened segment, so fractions multiply: a hit at 0.5
        // followed by one at 0.5 of the rest lies at 0.25 of the segment the trace began with.
        m_fraction *= t;
        m_end = m_start + (m_end - m_start) * t;
        // The normal is turned into world directions but not normalised.
        m_normal = world.RotateVector(normal);
        m_instId = id;
        m_done = m_anyHit;
    }

    v3d_CEngEmpAccess& m_access;
    v3d_CUtilMemStack& m_stack;
    bool m_finalData;
    bool m_anyHit;
    std::uint32_t m_kindMask;
    // Already shifted so that the clipped segment's box is centred on the origin of clip space.
    v3d_EngMat4x4f m_clip;
    v3d_EngVec3f m_testHalf;
    v3d_EngVec3f m_axisExtents;
    int m_groupMask;
    int m_excluded[2];
    v3d_EngVec3f m_start;
    // Moves towards the start with every hit; node and entry tests read it afresh.
    v3d_EngVec3f m_end;
    // Traces through a clip volume that keeps w at 1 (without perspective) test boxes the short way.
    bool m_affineClip;
    // Fraction of the segment given to the constructor, not of the shortened one.
    float m_fraction = 1;
    v3d_EngVec3f m_normal;
    int m_instId = 0;
    // Set by the first hit of an any-hit trace; every level of the recursion then returns.
    bool m_done = false;
};

v3d_CEngEmpAccess::v3d_CEngEmpAccess(v3d_CEngSpaceSource& source, v3d_CEngEmpInstKindMgr* kinds,
                                     v3d_CEngEmpSpaceInst* insts, v3d_CEngEmpSpaceBox* boxes,
                                     v3d_CEngEmpSpaceSound* sounds) noexcept
    : m_source(source), m_kinds(kinds), m_insts(insts), m_boxes(boxes), m_sounds(sounds) {}

// Gathers what a model query needs into stack memory. The pose and the arrays it points to last
// until the frame around the call closes, and its destructor is never run.
v3d_CEngEmpInstPose* v3d_CEngEmpAccess::GetInstModelPose(v3d_CUtilMemStack& stack, bool, int instId) {
    v3d_CEngSpaceInstData data;
    if (!m_source.GetInst(instId, data)) return nullptr;
    auto* pose = new (stack.AllocItems<v3d_CEngEmpInstPose>(1)) v3d_CEngEmpInstPose;
    pose->instId = instId;
    pose->property = data.property;
    pose->ilkInt = data.ilkInt;
    pose->group = data.group;
    if (!data.params.empty()) {
        auto* params = stack.AllocItems<std::uint8_t>(static_cast<int>(data.params.size()));
        // The parameter bytes are copied, so the pose does not depend on the source's storage for
        // them.
        std::memcpy(params, data.params.data(), data.params.size());
        pose->params = {params, data.params.size()};
    }
    if (!data.animModes.empty()) {
        float* phases = stack.AllocItems<float>(static_cast<int>(data.animModes.size()));
        for (std::size_t i = 0; i < data.animModes.size(); ++i) phases[i] = m_source.GetModePhase(data.animModes[i]);
        pose->phases = {phases, data.animModes.size()};
    }
    v3d_CUtilMemStackArray<v3d_EngTranslQuatf> transforms;
    // The transforms of all animation positions go into one array, in the order the instance lists
    // them.
    for (const int posId : data.animPositions) m_source.GetPosTotalTransfArray(posId, stack, transforms);
    pose->transforms = transforms;
    pose->modelDef = m_source.GetModelDef(data.modelId);
    pose->modelInst = m_source.GetInstModelInst(instId);
    return pose;
}

const v3d_CEngModelMesh* v3d_CEngEmpAccess::QueryInstModel(v3d_CUtilMemStack& stack, bool finalData,
                                                           const v3d_CEngEmpInstPose* pose, int purpose,
                                                           const v3d_EngMat4x4f& queryTransf,
                                                           const v3d_EngVec3f& queryExtent,
                                                           const v3d_EngVec3f& detailScale) {
    // A null pose, from an id the source does not know, ends here as null, so callers can chain
    // the two calls and check just the final geometry.
    if (pose == nullptr || pose->modelInst == nullptr) return nullptr;
    v3d_CEngModelQuery query;
    query.purpose = static_cast<v3d_EngModelPurpose>(purpose);
    query.final = finalData;
    query.keyTimes = pose->phases;
    query.boneTransforms = pose->transforms;
    query.queryTransf = queryTransf;
    query.queryExtents = queryExtent;
    query.detailScale = detailScale;
    return pose->modelInst->Query(stack, query);
}

const v3d_CEngModelMesh* v3d_CEngEmpAccess::SkinGeometry(v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* geom) {
    return v3d_EngSkinGeometry(stack, geom);
}

const v3d_CEngModelMesh* v3d_CEngEmpAccess::QueryInstGeom(v3d_CUtilMemStack& stack, bool finalData, int instId,
                                                          bool unskinned, int purpose,
                                                          const v3d_EngMat4x4f& queryTransf,
                                                          const v3d_EngVec3f& queryExtent,
                                                          const v3d_EngVec3f& detailScale) {
    const v3d_CEngEmpInstPose* pose = GetInstModelPose(stack, finalData, instId);
    const v3d_CEngModelMesh* geom =
        QueryInstModel(stack, finalData, pose, purpose, queryTransf, queryExtent, detailScale);
    return unskinned ? geom : SkinGeometry(stack, geom);
}

void v3d_CEngEmpAccess::GetInstVisibTest(v3d_CUtilMemStack& stack, bool finalData, int instId,
                                         const v3d_EngVec3f& viewer, v3d_CUtilMemStackArray<v3d_CEngBoundTest*>& out) {
    // Without the kind stage, or with a kind of 0, no test is made and the model instance is not
    // looked up.
    if (m_kinds == nullptr || m_kinds->GetKind(instId) == 0) return;
    v3d_CEngModelInst* modelInst = m_source.GetInstModelInst(instId);
    if (modelInst == nullptr) return;
    const v3d_EngTranslQuatf world = GetInstWorld(instId);
    // The test works in the model's frame: it gets the viewer there and the matrix that brings
    // world boxes there.
    v3d_CEngBoundTest* test = modelInst->CreateBoundTest(stack, finalData, world.InverseTransformPoint(viewer),
                                                         v3d_UtilMat4x4FromInvTranslQuat(world));
    if (test != nullptr) out.PushBack(stack, test);
}

void v3d_CEngEmpAccess::EnumInsts(v3d_CEngEnumJob& job, int kindMask) {
    v3d_CEngEmpEnumInst walk(m_source);
    walk.Run(FlushInsts(), job, static_cast<std::uint32_t>(kindMask));
}

void v3d_CEngEmpAccess::EnumBoxes(v3d_CEngEnumJob& job, int kindMask) {
    if (m_boxes == nullptr) return;
    v3d_CEngEmpEnum walk;
    walk.Run(&m_boxes->FlushPending(), job, static_cast<std::uint32_t>(kindMask));
}

void v3d_CEngEmpAccess::EnumSounds(v3d_CEngEnumJob& job, int kindMask) {
    if (m_sounds == nullptr) return;
    v3d_CEngEmpEnum walk;
    walk.Run(&m_sounds->FlushPending(), job, static_cast<std::uint32_t>(kindMask));
}

// Takes box candidates first and keeps those whose mesh really holds the point. The ids are
// appended, so the returned count includes what the array held before the call.
int v3d_CEngEmpAccess::FindInstsAtPoint(v3d_CUtilMemStackArray<int>& ids, v3d_CUtilMemStack& stack, bool finalData,
                                        const v3d_EngVec3f& point, float minSize, int kindMask) {
    v3d_CUtilMemStackArray<int> candidates;
    CollectAtPoint(stack, point, minSize, kindMask, candidates);
    for (const int id : candidates) {
        bool inside = false;
        {
            // The frame must close before `PushBack` below: memory the array grew into while the
            // frame was open would be given back with it.
            v3d_CUtilMemStackFrame frame(stack);
            const v3d_EngVec3f local = GetInstWorld(id).InverseTransformPoint(point);
            const v3d_CEngModelMesh* geom = QueryInstGeom(stack, finalData, id, false, kPointTestPurpose, {}, {}, {});
            inside = geom != nullptr && v3d_EngPointInsideMesh(*geom, local);
        }
        if (inside) ids.PushBack(stack, id);
    }
    return ids.GetCount();
}

// Continues from the result passed in, so several traces can share one result and keep the nearest
// hit. A return of 0 means this call found nothing nearer; an earlier hit stays in `result`.
int v3d_CEngEmpAccess::TraceScene(v3d_CEngEmpTraceResult& result, v3d_CUtilMemStack& stack, bool finalData, bool anyHit,
                                  int kindMask, const v3d_EngMat4x4f& clipMatrix, const v3d_EngVec3f& clipExtents,
                                  const v3d_EngVec3f& axisExtents, int groupMask, int excludedPos1, int excludedPos2,
                                  const v3d_EngVec3f& start, const v3d_EngVec3f& end) {
    if (anyHit && result.instId != 0) return result.instId;
    // Nothing beyond the earlier hit is searched: with a fraction of 0.5 the trace covers just the
    // first half.
    const v3d_EngVec3f shortEnd = start + (end - start) * result.fraction;
    if (start == shortEnd || m_insts == nullptr) return 0;
    v3d_CUtilMemStackFrame frame(stack);

    // A visibility cell that holds the start closed towards the end hides everything.
    v3d_CUtilMemStackArray<int> cells;
    CollectAtPoint(stack, start, 0, v3d_EngInstKindVisibCell, cells);
    for (const int id : cells) {
        v3d_CEngModelInst* modelInst = m_source.GetInstModelInst(id);
        if (modelInst == nullptr) continue;
        const v3d_EngTranslQuatf world = GetInstWorld(id);
        v3d_CEngBoundTest* test = modelInst->CreateBoundTest(stack, finalData, world.InverseTransformPoint(start),
                                                             v3d_UtilMat4x4FromInvTranslQuat(world));
        // The shortened end is tested as a box without extent, that is, as a point.
        if (test != nullptr && !test->TestBox(0, shortEnd, {0, 0, 0})) return 0;
    }

    const v3d_EngVec3f p0 = v3d_EngProjectPoint(clipMatrix, start);
    const v3d_EngVec3f p1 = v3d_EngProjectPoint(clipMatrix, shortEnd);
    // Cuts the projected segment's box to the clip volume. With an extent of 1, x running from 0.5
    // to 3 leaves 0.5 to 1.
    const v3d_EngVec3f lo = Max(Min(p0, p1), -clipExtents);
    const v3d_EngVec3f hi = Min(Max(p0, p1), clipExtents);
    for (int a = 0; a < 3; ++a) {
        // Minimum above maximum means the segment lies beside the volume on this axis; the negated
        // form also stops on a NaN in either bound.
        if (!(lo[a] <= hi[a])) return 0;
    }
    const v3d_EngVec3f half = (hi - lo) * 0.5f;
    // The shift is applied after the clip matrix and puts the box's centre at the origin: 0.5 to 1
    // has centre 0.75 and becomes -0.25 to 0.25.
    const v3d_EngMat4x4f clip = Translation(-((lo + hi) * 0.5f)).Mul(clipMatrix);
    const v3d_EngVec3f testHalf{half.x * clipExtents.x, half.y * clipExtents.y, half.z * clipExtents.z};

    Trace trace(*this, stack, finalData, anyHit, static_cast<std::uint32_t>(kindMask), clip, testHalf, axisExtents,
                groupMask, excludedPos1, excludedPos2, start, shortEnd);
    // `m_insts` was checked above, so the manager is not null; its root is null while the tree is
    // empty.
    if (const v3d_CEngEmpFractalNode* root = FlushInsts()->GetRoot()) trace.WalkNode(*root);
    if (!trace.HasHit()) return 0;
    // The trace measured along the shortened segment, so its fraction scales the earlier one: 0.5
    // before and 0.5 now give 0.25 of the full segment.
    result.fraction *= trace.GetFraction();
    result.normal = trace.GetNormal();
    result.instId = trace.GetInstId();
    return result.instId;
}

// A point is visible unless some visibility cell whose box holds it says otherwise; with no such
// cell, or no instance registry, it is visible.
bool v3d_CEngEmpAccess::TestPoint(v3d_CUtilMemStack& stack, bool finalData, const v3d_EngVec3f& point) {
    if (m_insts == nullptr) return true;
    v3d_CUtilMemStackFrame frame(stack);
    v3d_CUtilMemStackArray<int> cells;
    CollectAtPoint(stack, point, 0, v3d_EngInstKindVisibCell, cells);
    for (const int id : cells) {
        v3d_CEngModelInst* modelInst = m_source.GetInstModelInst(id);
        if (modelInst == nullptr) continue;
        if (!modelInst->IsPointVisible(stack, finalData, GetInstWorld(id).InverseTransformPoint(point))) return false;
    }
    return true;
}

const v3d_CEngEmpFractalMgr* v3d_CEngEmpAccess::FlushInsts() {
    return m_insts != nullptr ? &m_insts->FlushPending() : nullptr;
}

v3d_EngTranslQuatf v3d_CEngEmpAccess::GetInstWorld(int instId) {
    v3d_CEngSpaceInstData data;
    // An unknown id yields a default transform instead of a failure, so a caller that must tell
    // the difference has to ask the source itself.
    if (!m_source.GetInst(instId, data)) return {};
    return m_source.GetPosTotalTransf(data.posId);
}

// Collects by box alone, so the ids are candidates. Their array grows on `stack`, and a caller's
// frame must stay open while it reads them.
void v3d_CEngEmpAccess::CollectAtPoint(v3d_CUtilMemStack& stack, const v3d_EngVec3f& point, float minSize, int kindMask,
                                       v3d_CUtilMemStackArray<int>& ids) {
    v3d_CEngEmpAccessBoundTestPointPrec test;
    test.point = point;
    test.minSize = minSize;
    // The job points at these locals, which is enough because the walk finishes before they go out
    // of scope.
    v3d_CEngBoundTest* tests[] = {&test};
    v3d_CEngUtilEnumJobStd job(stack, tests, &ids);
    EnumInsts(job, kindMask);
}
