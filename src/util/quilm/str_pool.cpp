/*
 * Hands out one shared string for equal texts, using an open-addressing hash table with linear
 * probing that doubles as it fills.
 */
#include "util/quilm/str_pool.h"

#include <functional>
#include <utility>

namespace {

// Must be a power of two, because size minus 1 serves as the index mask.
constexpr std::size_t kFirstSize = 256;

}  // namespace

v3d_CUtilStr v3d_CUtilQlmStrPool::Share(std::string_view text) {
    // An empty text marks a free slot, so it can't be stored.
    if (text.empty()) return {};
    // Kept at most half full, so probe runs stay short.
    if (2 * (static_cast<std::size_t>(m_count) + 1) > m_slots.size()) Grow();
    const std::size_t hash = std::hash<std::string_view>()(text);
    const std::size_t mask = m_slots.size() - 1;
    // Ends because a free slot always exists: 256 slots hold at most 128 texts.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.text.IsEmpty()) {
            slot.text = v3d_CUtilStr(text);
            slot.hash = hash;
            ++m_count;
            return slot.text;
        }
        if (slot.hash == hash && slot.text.View() == text) return slot.text;
    }
}

void v3d_CUtilQlmStrPool::Grow() {
    decltype(m_slots) old(m_slots.empty() ? kFirstSize : 2 * m_slots.size());
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Slot& slot : old) {
        if (slot.text.IsEmpty()) continue;
        // The stored hash saves rehashing; only the mask has changed.
        std::size_t i = slot.hash & mask;
        while (!m_slots[i].text.IsEmpty()) i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}
