/// The fractal spatial tree: the index of oriented boxes under the instance, box and sound registries.
///
/// Every node is a cell of the grid pattern (fractal_grid.h); an entry lives in the node of its placement
/// cell, computed from its world box scaled per axis (x by 0.64, y by 0.8, z by 1) into placement space.
/// Only cells that hold entries or join two sub-hierarchies exist: a node without entries always has
/// two children. Each node keeps a summary of everything below it, a tight world box and two kind
/// masks (the bits present, and the bits present in exactly one entry), which walks use to skip whole
/// subtrees. The entries of one node form a heap balanced by count with the same summaries. A node of
/// at most `kPackedEntries` entries also keeps a copy of what a walk reads of them (`GetItems`), side by
/// side in heap post-order, so that a walk reads a node's entries from one place instead of from their
/// owners' records; a larger node is walked through its heap.
///
/// Ownership: the manager owns its nodes, which it recycles and frees only in `FreeSpareNodes`,
/// `Relayout` (which also moves the live ones, so node pointers last only until the tree changes) and
/// its destructor. Entries are embedded in the records of their owners; destroying an entry takes it out
/// of its tree, and destroying the manager leaves every remaining entry out of any tree. Nodes and
/// entries draw their handles from one pool of the manager, so a handle names one of them only while it
/// exists. Failure: an entry whose box is not finite or cannot be placed stays out of the tree, found by
/// no walk; nothing is reported. Single-threaded; the tree must not change during a walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "eng/interf/bound_test.h"
#include "eng/interf/emp_commands.h"
#include "eng/space/fractal_grid.h"
#include "util/base/ptr.h"
#include "util/cont/handle_pool.h"
#include "util/math/quat.h"

class v3d_CEngEmpFractalMgr;
class v3d_CEngEmpFractalEntry;

/// Kind bits of a group of entries: the union, and the bits that occur in exactly one entry.
struct v3d_CEngFractalKinds {
    std::uint32_t any = 0;
    std::uint32_t single = 0;

    static v3d_CEngFractalKinds Of(std::uint32_t mask) noexcept { return {mask, mask}; }
    void Add(const v3d_CEngFractalKinds& part) noexcept {
        single = (part.single & ~any) | (single & ~part.any);
        any |= part.any;
    }
    bool operator==(const v3d_CEngFractalKinds&) const = default;
};

/// A world box as minimum and maximum; the empty box runs from +FLT_MAX to -FLT_MAX.
struct v3d_CEngFractalBounds {
    v3d_EngVec3f min;
    v3d_EngVec3f max;

    static v3d_CEngFractalBounds Empty() noexcept;
    void Widen(const v3d_CEngFractalBounds& other) noexcept;
    v3d_EngVec3f GetCentre() const noexcept { return (min + max) * 0.5f; }
    v3d_EngVec3f GetHalfExtents() const noexcept { return (max - min) * 0.5f; }
    bool operator==(const v3d_CEngFractalBounds& other) const noexcept { return min == other.min && max == other.max; }
};

/// What a walk reads of one entry: its oriented box, kind bits and ids.
struct v3d_CEngFractalItem {
    v3d_EngVec3f center;
    v3d_EngVec3f halfExtents;
    v3d_EngQuatf rotation;
    std::uint32_t kindMask = 0;
    int userId = 0;
    v3d_EngTreeHandle handle = 0;
};

/// Nodes start on a cache line: a walk through a large tree costs one line per node it enters.
class alignas(64) v3d_CEngEmpFractalNode {
public:
    v3d_CEngEmpFractalNode(const v3d_CEngEmpFractalNode&) = delete;
    v3d_CEngEmpFractalNode& operator=(const v3d_CEngEmpFractalNode&) = delete;

    v3d_EngTreeHandle GetHandle() const noexcept { return m_handle; }
    const v3d_CEngEmpFractalNode* GetParent() const noexcept { return m_parent; }
    const v3d_CEngEmpFractalNode* GetLow() const noexcept { return m_low; }
    const v3d_CEngEmpFractalNode* GetHigh() const noexcept { return m_high; }
    /// The root of the node's entry heap; null without entries.
    const v3d_CEngEmpFractalEntry* GetEntries() const noexcept { return m_entries; }
    /// True while `GetItems` holds every entry of the node (also without entries); false for a node of
    /// more than `kPackedEntries` entries, whose walk reads the heap.
    bool IsPacked() const noexcept { return m_itemCount >= 0; }
    /// The walk's copy of the node's entries, in heap post-order; empty while the node is not packed.
    std::span<const v3d_CEngFractalItem> GetItems() const noexcept {
        return {m_items, static_cast<std::size_t>(m_itemCount > 0 ? m_itemCount : 0)};
    }
    /// Placement space.
    const v3d_CEngFractalCell& GetCell() const noexcept { return m_cell; }
    /// World space: everything in this node and below.
    const v3d_CEngFractalBounds& GetContent() const noexcept { return m_content; }
    const v3d_CEngFractalKinds& GetKinds() const noexcept { return m_kinds; }

private:
    friend class v3d_CEngEmpFractalMgr;
    friend class v3d_CEngEmpFractalEntry;
    struct Block;

    v3d_CEngEmpFractalNode() noexcept = default;

    // What a walk reads comes first and fills the node's first cache line; what only insertion and
    // removal use follows.
    v3d_CEngFractalBounds m_content = v3d_CEngFractalBounds::Empty();
    v3d_CEngFractalKinds m_kinds;
    // Links the free list while the node is free.
    v3d_CEngEmpFractalNode* m_low = nullptr;
    v3d_CEngEmpFractalNode* m_high = nullptr;
    v3d_CEngFractalItem* m_items = nullptr;
    v3d_EngTreeHandle m_handle = 0;
    // -1 while the node has too many entries to be packed; the count gives m_items' size class.
    int m_itemCount = 0;
    v3d_CEngEmpFractalEntry* m_entries = nullptr;
    v3d_CEngEmpFractalNode* m_parent = nullptr;
    v3d_CEngEmpFractalMgr* m_mgr = nullptr;
    Block* m_block = nullptr;
    v3d_CEngFractalCell m_cell;
};
static_assert(sizeof(v3d_CEngEmpFractalNode) == 128);

class v3d_CEngEmpFractalEntry {
public:
    v3d_CEngEmpFractalEntry() noexcept = default;
    v3d_CEngEmpFractalEntry(const v3d_CEngEmpFractalEntry&) = delete;
    v3d_CEngEmpFractalEntry& operator=(const v3d_CEngEmpFractalEntry&) = delete;
    ~v3d_CEngEmpFractalEntry() { Remove(); }

    /// Takes the entry out of its tree, merging away nodes that became empty; nothing when it is in none.
    void Remove();

    bool IsInTree() const noexcept { return m_node != nullptr; }
    const v3d_CEngEmpFractalNode* GetNode() const noexcept { return m_node; }
    /// The registered object's id, kept from the last insertion.
    int GetUserId() const noexcept { return m_item.userId; }
    /// 0 while out of the tree.
    v3d_EngTreeHandle GetHandle() const noexcept { return m_item.handle; }
    const v3d_EngVec3f& GetCenter() const noexcept { return m_item.center; }
    const v3d_EngVec3f& GetHalfExtents() const noexcept { return m_item.halfExtents; }
    const v3d_EngQuatf& GetRotation() const noexcept { return m_item.rotation; }
    /// The axis-aligned world box of the oriented box.
    const v3d_CEngFractalBounds& GetWorldBox() const noexcept { return m_world; }
    std::uint32_t GetKindMask() const noexcept { return m_item.kindMask; }
    /// What a walk reads of the entry, as its node's items hold it.
    const v3d_CEngFractalItem& GetItem() const noexcept { return m_item; }

    const v3d_CEngEmpFractalEntry* GetHeapLeft() const noexcept { return m_heapLeft; }
    const v3d_CEngEmpFractalEntry* GetHeapRight() const noexcept { return m_heapRight; }
    const v3d_CEngEmpFractalEntry* GetHeapParent() const noexcept { return m_heapParent; }
    /// Summaries of this entry's heap subtree: itself and every entry below it in the heap.
    int GetHeapCount() const noexcept { return m_heapCount; }
    const v3d_CEngFractalBounds& GetHeapBounds() const noexcept { return m_heapBounds; }
    const v3d_CEngFractalKinds& GetHeapKinds() const noexcept { return m_heapKinds; }

private:
    friend class v3d_CEngEmpFractalMgr;

    // What the walk of a large node reads comes first and together, so that a visit touches as few
    // cache lines as it can.
    v3d_CEngFractalKinds m_heapKinds;
    v3d_CEngEmpFractalEntry* m_heapLeft = nullptr;
    v3d_CEngEmpFractalEntry* m_heapRight = nullptr;
    v3d_CEngFractalItem m_item;
    int m_heapCount = 0;
    v3d_CEngEmpFractalNode* m_node = nullptr;
    v3d_CEngEmpFractalEntry* m_heapParent = nullptr;
    v3d_CEngFractalBounds m_world = v3d_CEngFractalBounds::Empty();
    v3d_CEngFractalBounds m_heapBounds = v3d_CEngFractalBounds::Empty();
};

class v3d_CEngEmpFractalMgr : public v3d_CUtilPtrBase {
public:
    /// How much the placement space shrinks each world axis.
    static constexpr float kPlacementScale[3] = {0.64f, 0.8f, 1.0f};
    /// Nodes are allocated this many at a time.
    static constexpr int kNodeBlockSize = 256;
    /// The most entries a node keeps packed items of.
    static constexpr int kPackedEntries = 32;

    v3d_CEngEmpFractalMgr() noexcept = default;
    v3d_CEngEmpFractalMgr(const v3d_CEngEmpFractalMgr&) = delete;
    v3d_CEngEmpFractalMgr& operator=(const v3d_CEngEmpFractalMgr&) = delete;
    ~v3d_CEngEmpFractalMgr() override;

    /// (Re)inserts the entry with this oriented box, first removing it from wherever it is; the rotation's
    /// squared length scales the box. True when the entry is in the tree afterwards.
    bool Insert(v3d_CEngEmpFractalEntry& entry, int userId, const v3d_EngVec3f& center, const v3d_EngQuatf& rotation,
                const v3d_EngVec3f& halfExtents, std::uint32_t kindMask);

    /// Null while the tree is empty.
    const v3d_CEngEmpFractalNode* GetRoot() const noexcept { return m_root; }

    /// Frees every block of nodes that holds no live node, except those in the pages of the last
    /// relayout; the tree is unchanged. The storage of packed items is kept for reuse until the manager
    /// goes or lays the tree out anew.
    void FreeSpareNodes();
    /// Moves the live nodes and their packed items into new storage in the order of a walk (a node,
    /// then its low subtree, then its high subtree), so that a walk reads them mostly forwards in
    /// memory, and frees the old storage. Handles, entries and the tree stay as they are; node and item
    /// addresses change.
    void Relayout();
    /// True once the tree has grown past one block and to twice its fewest live nodes since the last
    /// relayout, so that relayouts cost a constant amount per node added and steady changes cause none.
    bool WantsRelayout() const noexcept { return m_liveNodes > kNodeBlockSize && m_liveNodes > 2 * m_liveAtRelayout; }
    int GetLiveNodeCount() const noexcept { return m_liveNodes; }
    /// Nodes allocated, live or free.
    int GetPooledNodeCount() const noexcept { return m_pooledNodes; }
    int GetEntryCount() const noexcept { return m_entryCount; }
    /// True while the nodes of the last relayout lie in pages mapped for them.
    bool IsOnMappedPages() const noexcept { return m_pages != nullptr; }

private:
    friend class v3d_CEngEmpFractalEntry;
    using Node = v3d_CEngEmpFractalNode;
    using Entry = v3d_CEngEmpFractalEntry;

    /// The entry's world box and placement cell; false when the box cannot be placed.
    static bool Place(const v3d_EngVec3f& center, const v3d_EngQuatf& rotation, const v3d_EngVec3f& halfExtents,
                      v3d_CEngFractalBounds& world, v3d_CEngFractalCell& cell);
    /// True when re-inserting the entry into this cell would take it out of its node and put it back.
    bool StaysInNode(const Entry& entry, const v3d_CEngFractalCell& cell) const;
    void MoveInNode(Entry& entry, const v3d_EngVec3f& center, const v3d_EngQuatf& rotation,
                    const v3d_EngVec3f& halfExtents, const v3d_CEngFractalBounds& world, std::uint32_t kindMask);
    static void SetBox(Entry& entry, const v3d_EngVec3f& center, const v3d_EngQuatf& rotation,
                       const v3d_EngVec3f& halfExtents, const v3d_CEngFractalBounds& world,
                       std::uint32_t kindMask) noexcept;
    Node* FindOrCreateNode(const v3d_CEngFractalCell& cell);
    Node* NewNode(const v3d_CEngFractalCell& cell);
    void FreeNode(Node* node);
    void ReplaceInParent(Node* parent, Node* old, Node* replacement);
    void GrowPool();

    /// Rewrites the node's packed items from its heap, after every change of its entries.
    void Repack(Node* node);
    /// Storage for `count` items; -1 without (for 0 and past kPackedEntries).
    static int ItemClass(int count) noexcept;
    v3d_CEngFractalItem* TakeItems(int sizeClass);

    // A relayout of a large tree places its blocks and item chunks in pages mapped for them, on huge
    // pages where the system has them: a walk over the whole tree then seldom misses the translation
    // cache. The pages last until the next relayout; blocks in them are kept even when empty.
    struct ItemChunk;
    static constexpr std::size_t kStockAlign = 64;
    void MapPagesForLayout();
    static std::size_t StockBytes(std::size_t size) noexcept;
    void* TakeStock(std::size_t size) noexcept;
    Node::Block* NewBlock();
    ItemChunk* NewItemChunk();
    template <class T>
    static void Release(T* list) noexcept;
    void GiveItems(v3d_CEngFractalItem* items, int sizeClass) noexcept;

    void Attach(Node* node, Entry* entry);
    void Detach(Entry* entry);
    void RemoveEntry(Entry& entry);
    void Prune(Node* node);

    static bool RecomputeHeap(Entry* entry);
    static bool RecomputeNode(Node* node);
    static void UpdateHeapUpward(Entry* entry);
    static void UpdateNodesUpward(Node* node);

    v3d_CUtilHandlePool m_handles;
    Node* m_root = nullptr;
    Node* m_free = nullptr;
    Node::Block* m_blocks = nullptr;
    // Item storage: a free list per size class (1, 2, 4 ... kPackedEntries items) over chunks.
    struct FreeItems {
        FreeItems* next;
    };
    static constexpr int kItemClasses = 6;
    static_assert(1 << (kItemClasses - 1) == kPackedEntries);
    FreeItems* m_freeItems[kItemClasses] = {};
    ItemChunk* m_itemChunks = nullptr;
    void* m_pages = nullptr;
    std::size_t m_pageBytes = 0;
    // What is left of the pages while a relayout fills them.
    std::byte* m_stock = nullptr;
    std::byte* m_stockEnd = nullptr;
    int m_pooledNodes = 0;
    int m_liveNodes = 0;
    int m_liveAtRelayout = 0;
    int m_entryCount = 0;
};
