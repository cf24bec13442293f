/// The 64-bit sort key of a render-list entry: key group, order value and user id, sorted as one
/// unsigned number so that groups come first, then the order value, then the user id.
///
/// The order value is the sortable image of a float: unsigned images sort as the floats do (negative
/// before 0 before positive). An odd key group negates the float first, so odd groups draw far to near
/// and even groups near to far. Out-of-range groups or ids are the caller's to reject (`AddKeyedPass`
/// reports them); `Pack` keeps only the low 16 bits of each.
#pragma once

#include <bit>
#include <cstdint>

struct v3d_CEngSortKey {
    /// Bits 63 to 48; 0 to 0xFFFF.
    std::uint32_t keyGroup = 0;
    /// Bits 47 to 16: `SortableImage` of the order value.
    std::uint32_t order = 0;
    /// Bits 15 to 0; 0 to 0xFFFF. The standard shader jobs pass the paint pass's index.
    std::uint32_t userId = 0;

    /// b XOR ((b >> 31, arithmetic) AND 0x7FFFFFFF) XOR 0x80000000 over the float's bits b.
    static std::uint32_t SortableImage(float value) {
        const std::uint32_t b = std::bit_cast<std::uint32_t>(value);
        const std::uint32_t sign = (b & 0x80000000u) != 0 ? 0x7FFFFFFFu : 0u;
        return b ^ sign ^ 0x80000000u;
    }
    /// The key of a pass: the order value negated in an odd key group.
    static v3d_CEngSortKey Make(std::uint32_t keyGroup, float orderValue, std::uint32_t userId) {
        const float v = (keyGroup & 1u) != 0 ? -orderValue : orderValue;
        return {keyGroup, SortableImage(v), userId};
    }

    std::uint64_t Pack() const {
        return ((std::uint64_t(keyGroup & 0xFFFFu) << 32) + order) * 65536u + (userId & 0xFFFFu);
    }
    static v3d_CEngSortKey Unpack(std::uint64_t key) {
        return {std::uint32_t(key >> 48), std::uint32_t(key >> 16), std::uint32_t(key & 0xFFFFu)};
    }
};
