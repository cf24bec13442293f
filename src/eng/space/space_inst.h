/// The instance registry: places every instance that can be seen or queried in its fractal tree, at
/// the world box of its local bound (from its shader definition, else its model definition) under its
/// position's world transform, with the kind mask of the kind stage.
///
/// An instance stays out of the tree while it has a parent instance (the tree enumeration hands it
/// over after its parent), while it has no position or its position has no world transform with a
/// non-zero quaternion, and while its bound is zero. It is placed anew at the flush after any command
/// on it, or after its position, its definitions or its kind told a change. Lazy placement and
/// ownership as for every registry (space_registry.h).
#pragma once

#include "eng/space/inst_kind_mgr.h"
#include "eng/space/space_registry.h"

class v3d_CEngEmpSpaceInst : public v3d_CEngSpaceRegistry {
public:
    /// finalData is handed to the definitions when they compute bounds.
    v3d_CEngEmpSpaceInst(v3d_CEngSpaceSource& source, v3d_CEngEmpInstKindMgr& kinds, bool finalData);

    void CreateInst(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyInst(int id) override;
    void SetInstKindBase(int id, int bits) override;
    void SetInstPos(int id, int posId) override;
    void SetInstParent(int id, int instId) override;
    void SetInstProperty(int id, int bits) override;
    void SetInstModel(int id, int modelId) override;
    void SetInstShader(int id, int shaderId) override;

    /// The local bound (in the position's frame) while the instance is in the tree; false otherwise.
    bool GetInstBound(int id, v3d_EngVec3f& center, v3d_EngVec3f& halfExtents) const;
    /// The world oriented box while the instance is in the tree; false otherwise.
    bool GetInstBoundEx(int id, v3d_EngVec3f& center, v3d_EngQuatf& rotation, v3d_EngVec3f& halfExtents) const;

private:
    struct Inst;

    void Place(v3d_CEngSpaceRecord& record) override;

    v3d_CEngEmpInstKindMgr& m_kinds;
    bool m_finalData;
};
