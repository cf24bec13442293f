/// The data of one visibility-cell model (`v3d_CEngModelPvsModelData`): a binary space partition of a
/// location into convex leaves, and per leaf the parts of the partition that a viewer inside it may
/// see; with it the viewer's bound test (`v3d_CEngModelPvsBoundTest`) that enumerations add to their
/// tests. docs/model_format.md describes the file.
///
/// Node children of 0 or more are node indices; a negative child names leaf (child & 0x7fffffff). A
/// point is in front of a plane (normal n, distance d) when d <= n . p. A leaf's links form a tree laid
/// out in one list: entry 0 is the link of node 0; a link is -1 (all of that part visible), -2 (none of
/// it) or a position k where the links of the node's front child (k) and back child (k + 1) stand.
///
/// The data is read from outside and trusted in nothing: a walk that meets a link outside the list or
/// below -2, a leaf or a missing node where a node is due, or more node visits than there are nodes
/// (a cycle, or a node reached twice) answers "visible"; point location stops after as many steps as
/// there are nodes and then, as for a child naming no node, answers a leaf outside every list.
///
/// Ownership: the data is counted; a bound test lives in a temporary allocator for one enumeration,
/// refers to the data without holding it, and owns nothing. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/interf/bound_test.h"
#include "util/base/ptr.h"
#include "util/math/mat3x3.h"
#include "util/math/mat4x4.h"
#include "util/math/vec.h"
#include "util/mem/hooks.h"
#include "util/mem/mem_stack.h"

template <class T>
using v3d_EngModelPvsArray = std::vector<T, v3d_CUtilMemAllocator<T>>;

/// The leaf index of a point outside every leaf.
inline constexpr int v3d_EngModelPvsNoLeaf = 0x7fffffff;

struct v3d_CEngModelPvsNode {
    v3d_CUtilVec3<float> normal;
    float dist = 0;
    std::int32_t front = -1;
    std::int32_t back = -1;
};

struct v3d_CEngModelPvsLeaf {
    bool infVisib = false;
    v3d_EngModelPvsArray<std::int32_t> links;
};

class v3d_CEngModelPvsModelData final : public v3d_CUtilPtrBase {
public:
    v3d_CUtilVec3<float> boundCentre;
    v3d_CUtilVec3<float> boundHalfExtents;
    v3d_EngModelPvsArray<v3d_CEngModelPvsNode> nodes;
    v3d_EngModelPvsArray<v3d_CEngModelPvsLeaf> leaves;
    /// How far a box may reach across a plane by rounding alone; from the bound.
    float slack = 0;

    /// One ten-thousandth of the bound's summed half extents.
    void ComputeSlack();
    /// The leaf that holds the point (model space); leaf 0 without nodes; `v3d_EngModelPvsNoLeaf` for
    /// a point whose path leaves the partition or does not end.
    int LocatePoint(const v3d_CUtilVec3<float>& point) const;
    /// The leaf, or null outside the list.
    const v3d_CEngModelPvsLeaf* GetLeaf(int index) const {
        return index >= 0 && std::size_t(index) < leaves.size() ? &leaves[std::size_t(index)] : nullptr;
    }
};

class v3d_CEngModelPvsBoundTest final : public v3d_CEngBoundTest {
public:
    /// Allocates the test and its walk's room in mem (which must have an open frame); viewer is in model
    /// space, worldToModel carries world space into model space.
    static v3d_CEngModelPvsBoundTest* Create(v3d_CUtilMemStack& mem, const v3d_CEngModelPvsModelData* data,
                                             const v3d_CUtilVec3<float>& viewer,
                                             const v3d_CUtilMat4x4<float>& worldToModel);

    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    /// False only when no part of the box lies in a region that the viewer's leaf sees.
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;

    int GetViewerLeaf() const noexcept { return m_leaf; }

    /// A piece of the box in its own axes: offset from the box centre and half extents.
    struct CPart {
        float offset[3];
        float half[3];
    };
    /// A walk still to go: the link, the node, the piece.
    struct CPending {
        std::int32_t link;
        std::int32_t node;
        CPart part;
    };

private:
    v3d_CEngModelPvsBoundTest(const v3d_CEngModelPvsModelData* data, const v3d_CUtilVec3<float>& viewer,
                              const v3d_CUtilMat4x4<float>& worldToModel, CPending* pending);

    bool Walk(const v3d_CEngModelPvsLeaf& leaf, const v3d_CUtilVec3<float>& centre, const v3d_CUtilMat3x3<float>& axes,
              const CPart& part) const;

    const v3d_CEngModelPvsModelData* m_data;
    v3d_CUtilVec3<float> m_viewer;
    int m_leaf;
    v3d_CUtilMat4x4<float> m_worldToModel;
    /// Room for one pending walk per node, which a walk that visits every node at most once never exceeds.
    CPending* m_pending;
};
