/// The groups a draw is made of, as the group-drawing loops take them: one vertex, index, primitive
/// and bone count per group, and the palette list the groups take their bones from in turn.
///
/// Borrowed views of the draw's own arrays or of its temporary memory, for the length of the draw.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

/// A palette list of 16- or 32-bit entries, each read with its own width. Bone indices of 255 and
/// above stand for the identity; so does every entry past the end of the list.
struct v3d_CDrvD3dBoneList {
    const void* data = nullptr;
    /// 2 or 4.
    int elemSize = 2;
    int count = 0;

    bool IsEmpty() const { return data == nullptr || count <= 0; }
    int At(int i) const {
        if (data == nullptr || i < 0 || i >= count) return kIdentity;
        return elemSize == 4 ? static_cast<int>(std::min<std::uint32_t>(static_cast<const std::uint32_t*>(data)[i],
                                                                        std::uint32_t(kIdentity)))
                             : static_cast<const std::uint16_t*>(data)[i];
    }
    /// The list from entry n on.
    v3d_CDrvD3dBoneList From(int n) const {
        v3d_CDrvD3dBoneList rest = *this;
        if (data == nullptr || n <= 0) return rest;
        n = std::min(n, count);
        rest.data = static_cast<const std::uint8_t*>(data) + std::size_t(n) * std::size_t(elemSize);
        rest.count = count - n;
        return rest;
    }

    static constexpr int kIdentity = 255;
};

struct v3d_CDrvD3dGroups {
    int count = 0;
    const int* vertexCounts = nullptr;
    const int* indexCounts = nullptr;
    const int* primCounts = nullptr;
    /// Null: the groups take no bones of their own.
    const int* boneCounts = nullptr;
    /// From the first group's first bone on.
    v3d_CDrvD3dBoneList bones;
};
