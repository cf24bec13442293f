/// The 64-bit sort key of render jobs: group, then value in float order, then id.
///
/// For group and id in 0..65535 the key holds the group in its top 16 bits, the float's sort key in
/// the 32 bits below and the id in the lowest 16, so keys compared as unsigned numbers order as the
/// triples. Callers check the ranges; outside them the arithmetic wraps, as unsigned numbers do.
#pragma once

#include <cstdint>

#include "util/stream/float_bits.h"

/// (group x 2^32 + float key) x 65536 + id, modulo 2^64, group and id sign-extended.
inline std::uint64_t v3d_UtilSortKey64(int group, float value, int id) noexcept {
    const auto wide = [](int v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); };
    return ((wide(group) << 32) + v3d_UtilFloatSortKey(value)) * 65536u + wide(id);
}
