/// The one read cache of the pack files: a single 128 KiB block of one pack, under one recursive lock,
/// through which every stream read of a pack goes, so that small sequential reads cost one system read
/// per block.
///
/// A reader that names where its resource ends and whose remaining bytes fit in a block reads only
/// those bytes on a miss, so that small resources in no particular order cost no more than they hold;
/// a miss right where the held bytes end is a sequential reader, which gets the whole block. When a
/// small resource's bytes are not in the system's cache, the system is asked to bring in the blocks
/// around them with the same request, so that the neighbours, which the pack stores by name and a
/// load tends to want soon, do not each wait for the disk.
///
/// The lock guards the block and whatever the caller does while holding it; the thread that holds it
/// may take it again (the sound engine holds it around opening a stream). Only bytes that the system
/// really delivered count as held: a block at the end of its file holds fewer, and a range beyond them
/// is not delivered. A failing system read leaves the cache empty and is thrown as the system's text.
/// While the block is read, the loading hook runs, on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "platform/file.h"
#include "util/os/lock.h"

struct PackFileRec;

inline constexpr std::size_t kPackBlockSize = 131072;

/// Draws the loading screen; it throttles itself.
using PackLoadingHook = void (*)();

class PackReadCache {
public:
    PackReadCache();

    /// Makes the cache hold the block of the pack that contains the offset; false for no pack.
    bool LoadBlock(std::uint64_t offset, const PackFileRec* pack);
    /// Copies the bytes of the pack from the offset; false (the bytes undefined) when no pack is given
    /// or the file does not hold them all.
    bool ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset);
    /// The same for a reader that needs nothing of the pack at or beyond `resourceEnd`.
    bool ReadAt(std::span<std::byte> into, const PackFileRec* pack, std::uint64_t offset, std::uint64_t resourceEnd);
    /// Forgets the block.
    void Clear();

    v3d_CUtilLock& GetLock() noexcept { return m_lock; }
    /// The thread that may draw while waiting for a block.
    void SetMainThread(std::thread::id id) noexcept { m_mainThread = id; }
    void SetLoadingHook(PackLoadingHook hook) noexcept { m_hook = hook; }
    /// The hook, when the calling thread is the main thread.
    void DrawLoading() const;

private:
    bool Holds(const PackFileRec* pack, std::uint64_t offset) const noexcept {
        return m_holder == pack && offset >= m_start && offset - m_start < m_valid;
    }
    /// Makes the cache hold `size` bytes of the pack from `start` (no more than a block); with
    /// `around`, the system may bring that part of the pack into its own cache along with them.
    void Load(const PackFileRec* pack, std::uint64_t start, std::size_t size,
              std::optional<platform::FileRange> around);

    v3d_CUtilCritSect m_lock;
    std::unique_ptr<std::byte[]> m_block;
    const PackFileRec* m_holder = nullptr;
    std::uint64_t m_start = 0;
    std::size_t m_valid = 0;
    bool m_wholeBlock = false;  // the aligned block, rather than the rest of one resource
    std::thread::id m_mainThread;
    PackLoadingHook m_hook = nullptr;
};
