#include "app/pack/pack_read_cache.h"

#include <mutex>

#include "app/pack/pack_file.h"

PackReadCache::PackReadCache() : m_block(new std::byte[kPackBlockSize]), m_mainThread(std::this_thread::get_id()) {}

void PackReadCache::DrawLoading() const {
    if (m_hook != nullptr && std::this_thread::get_id() == m_mainThread) m_hook();
}

void PackReadCache::Clear() {
    std::lock_guard guard(m_lock);
    m_holder = nullptr;
    m_start = 0;
    m_valid = 0;
}

bool PackReadCache::LoadBlock(std::uint64_t offset, const PackFileRec* pack) {
    if (pack == nullptr) return false;
    std::lock_guard guard(m_lock);
    const std::uint64_t start = offset - offset % kPackBlockSize;
    if (m_holder == pack && m_start == start) return true;
    // Nothing counts as held until the system has delivered it.
    m_holder = nullptr;
    DrawLoading();
    const auto got = pack->file.ReadAt(static_cast<std::int64_t>(start), std::span(m_block.get(), kPackBlockSize));
    if (got.error) PackFile_RaiseSystemError(got.error.code);
    m_holder = pack;
    m_start = start;
    m_valid = got.value;
    return true;
}

bool PackReadCache::ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset) {
    while (!into.empty()) {
        std::lock_guard guard(m_lock);
        if (!LoadBlock(offset, pack)) return false;
        const std::uint64_t inBlock = offset - m_start;
        if (inBlock >= m_valid) return false;
        const std::size_t count = std::min<std::size_t>(into.size(), m_valid - static_cast<std::size_t>(inBlock));
        std::memcpy(into.data(), m_block.get() + inBlock, count);
        into = into.subspan(count);
        offset += count;
    }
    return true;
}
