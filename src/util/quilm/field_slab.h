/// Where the loaders make the fields of a tree: several at a time, in blocks, so that a large tree
/// costs one heap block for many fields instead of one for each.
///
/// Ownership: a field from a slab is an ordinary counted field. It lives while counted pointers hold
/// it, and its destructor runs when the last one lets go, releasing its values. Its block goes back
/// through the hooks once every field made in it has died and the slab has moved on to another block
/// or gone, so fields outlive their slab freely; a field kept alive alone keeps the room of the
/// fields made beside it, not their values. Blocks start small and grow, so a small file costs
/// little. Single-threaded, like the tree; exhaustion ends in `OutOfMem`.
#pragma once

#include "util/quilm/tree.h"

class v3d_CUtilQlmFieldSlab {
public:
    v3d_CUtilQlmFieldSlab() = default;
    v3d_CUtilQlmFieldSlab(const v3d_CUtilQlmFieldSlab&) = delete;
    v3d_CUtilQlmFieldSlab& operator=(const v3d_CUtilQlmFieldSlab&) = delete;
    ~v3d_CUtilQlmFieldSlab();

    /// A new empty field with count 0, as `new v3d_CUtilQlmField` makes it.
    v3d_CUtilQlmField* New();

private:
    void StartBlock();

    v3d_UtilQlmFieldBlock* m_block = nullptr;
    int m_used = 0;
};

/// Gives up one hold on the block: that of a field made in it, or that of its slab.
void v3d_UtilQlmReleaseFieldBlock(v3d_UtilQlmFieldBlock* block) noexcept;
