#include "util/quilm/field_slab.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "util/mem/hooks.h"

/// The head of a block; the fields follow it. Every field made in the block holds it, and so does the
/// slab while it makes fields there.
struct v3d_UtilQlmFieldBlock {
    int capacity;
    int holds;
};

namespace {

constexpr int kFirstCapacity = 8;
constexpr int kLargestCapacity = 128;

constexpr std::size_t kHeadSize = (sizeof(v3d_UtilQlmFieldBlock) + alignof(v3d_CUtilQlmField) - 1) /
                                  alignof(v3d_CUtilQlmField) * alignof(v3d_CUtilQlmField);

void* Slot(v3d_UtilQlmFieldBlock* block, int i) noexcept {
    return reinterpret_cast<std::byte*>(block) + kHeadSize + static_cast<std::size_t>(i) * sizeof(v3d_CUtilQlmField);
}

}  // namespace

v3d_CUtilQlmFieldSlab::~v3d_CUtilQlmFieldSlab() {
    if (m_block != nullptr) v3d_UtilQlmReleaseFieldBlock(m_block);
}

v3d_CUtilQlmField* v3d_CUtilQlmFieldSlab::New() {
    if (m_block == nullptr || m_used == m_block->capacity) StartBlock();
    // The class's own operator new would take a heap block: the field is built in its slot.
    auto* field = ::new (Slot(m_block, m_used)) v3d_CUtilQlmField;
    ++m_used;
    ++m_block->holds;
    field->m_block = m_block;
    return field;
}

void v3d_CUtilQlmFieldSlab::StartBlock() {
    const int capacity = m_block == nullptr ? kFirstCapacity : std::min(2 * m_block->capacity, kLargestCapacity);
    void* memory =
        v3d_UtilMemHookTable.AllocRaw(kHeadSize + static_cast<std::size_t>(capacity) * sizeof(v3d_CUtilQlmField));
    if (m_block != nullptr) v3d_UtilQlmReleaseFieldBlock(m_block);
    m_block = ::new (memory) v3d_UtilQlmFieldBlock{capacity, 1};
    m_used = 0;
}

void v3d_UtilQlmReleaseFieldBlock(v3d_UtilQlmFieldBlock* block) noexcept {
    if (--block->holds == 0) v3d_UtilMemFree(block);
}
