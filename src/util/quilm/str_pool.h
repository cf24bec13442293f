/// The pool through which one load shares its texts: every field name and string value that occurs
/// again ends up in the block of its first occurrence, so a large tree holds each distinct text once.
///
/// Looking up a text that is already there allocates nothing, which keeps the reader free of
/// allocations per name. The pool holds one reference on each text and hands out further references,
/// which outlive the pool. Single-threaded; exhaustion ends in `OutOfMem`.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "util/base/str.h"
#include "util/mem/hooks.h"

class v3d_CUtilQlmStrPool {
public:
    v3d_CUtilQlmStrPool() = default;
    v3d_CUtilQlmStrPool(const v3d_CUtilQlmStrPool&) = delete;
    v3d_CUtilQlmStrPool& operator=(const v3d_CUtilQlmStrPool&) = delete;

    /// The pooled string equal to the text, pooled first when missing. The empty text gives the empty
    /// string, which has no block to share.
    v3d_CUtilStr Share(std::string_view text);
    int GetCount() const noexcept { return m_count; }

private:
    struct Slot {
        v3d_CUtilStr text;
        std::size_t hash = 0;
    };

    void Grow();

    std::vector<Slot, v3d_CUtilMemAllocator<Slot>> m_slots;  // open addressing, a power of two long
    int m_count = 0;
};
