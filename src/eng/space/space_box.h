/// The box registry: places every box object of the scene in its fractal tree, at its bound carried by
/// its position's world transform, with all kind bits set.
///
/// A box stays out of the tree while its bound is all zeros, it has no position, or the position has
/// no finite world transform with a non-zero quaternion. Lazy placement and ownership as for every
/// registry (space_registry.h).
#pragma once

#include "eng/space/space_registry.h"

class v3d_CEngEmpSpaceBox : public v3d_CEngSpaceRegistry {
public:
    explicit v3d_CEngEmpSpaceBox(v3d_CEngSpaceSource& source) noexcept : v3d_CEngSpaceRegistry(source) {}

    void CreateBox(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyBox(int id) override;
    void SetBoxPos(int id, int posId) override;
    void SetBoxBounds(int id, const v3d_EngVec3f& center, const v3d_EngVec3f& halfExtents) override;

private:
    struct Box;

    void Place(v3d_CEngSpaceRecord& record) override;
};
