/// Reads of the system registry. This system has none: no key opens and every read answers
/// `kUtilRegNotFound`, leaving its results untouched, so callers take their "not found" path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "util/base/str.h"

/// An open key; the predefined roots are always open.
struct v3d_UtilRegKey {
    int id = 0;
};

inline constexpr v3d_UtilRegKey kUtilRegLocalMachine{1};
inline constexpr v3d_UtilRegKey kUtilRegCurrentUser{2};

inline constexpr int kUtilRegNotFound = 2;
/// A value of another type than asked for.
inline constexpr int kUtilRegWrongType = 13;

struct v3d_UtilRegValue {
    std::uint32_t type = 0;
    std::vector<std::byte> data;
};

int v3d_UtilRegOpenKey(v3d_UtilRegKey parent, std::string_view subKey, v3d_UtilRegKey& key);
/// 0 or an error code; on success the value's type and bytes.
int v3d_UtilRegQueryValue(v3d_UtilRegKey key, std::string_view name, v3d_UtilRegValue& value);
/// A text value (of a list of texts the first) in UTF-8; any other type is `kUtilRegWrongType`.
int v3d_UtilRegReadStr(v3d_UtilRegKey key, std::string_view name, v3d_CUtilStr& text);
/// A 32-bit number value; any other type is `kUtilRegWrongType`.
int v3d_UtilRegReadDword(v3d_UtilRegKey key, std::string_view name, std::uint32_t& number);
/// The name and class of the sub-key with that index.
int v3d_UtilRegEnumKey(v3d_UtilRegKey key, int index, v3d_CUtilStr& name, v3d_CUtilStr& className);
