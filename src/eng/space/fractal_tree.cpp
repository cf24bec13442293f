/*
 * Keeps boxes in a binary tree of fractal grid cells, one node per cell in use, and with each node
 * a summary of the bounds and kinds below it. An insertion turns the box into a cell, finds or
 * makes that cell's node and hangs the entry in the node's own small balanced heap; a removal
 * undoes this and prunes nodes that no longer hold or join anything. After either, the node's
 * packed item array is rewritten before the summaries are carried towards the root. Nodes and
 * packed items come from free lists over larger blocks, and a relayout copies both into fresh
 * storage in depth-first order, on huge pages when the tree is big enough. World bounds feed the
 * summaries, while cells live in the scaled placement space, so the two must not be compared.
 */
#include "eng/space/fractal_tree.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

#include "eng/interf/bound_test_std.h"
#include "platform/huge_pages.h"

// The memory hooks align a block only for ordinary types: the nodes are placed on their own alignment
// inside it.
struct v3d_CEngEmpFractalNode::Block : v3d_CUtilMemObj {
    static constexpr int kCount = v3d_CEngEmpFractalMgr::kNodeBlockSize;
    // Deleting a block drops its storage without destroying the nodes in it, which is right only
    // while a node has nothing to destroy.
    static_assert(std::is_trivially_destructible_v<v3d_CEngEmpFractalNode>);

    // The storage holds one node alignment more than the nodes need, so the align step finds room
    // wherever the block starts.
    Block() {
        void* at = storage;
        std::size_t space = sizeof storage;
        at = std::align(alignof(v3d_CEngEmpFractalNode), sizeof(v3d_CEngEmpFractalNode) * kCount, at, space);
        first = static_cast<v3d_CEngEmpFractalNode*>(at);
        for (int i = 0; i < kCount; ++i) new (first + i) v3d_CEngEmpFractalNode;
    }
    // A copy's first pointer would still lead into the storage of the block it was copied from.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::span<v3d_CEngEmpFractalNode> Nodes() const noexcept { return {first, static_cast<std::size_t>(kCount)}; }

    v3d_CEngEmpFractalNode* first = nullptr;
    Block* next = nullptr;
    // Nodes of this block that are in the tree; FreeSpareNodes may drop a heap block once this is
    // 0.
    int live = 0;
    // Placed in the manager's pages by a relayout, not taken from the heap.
    bool inPages = false;
    static constexpr std::size_t kBytes = sizeof(v3d_CEngEmpFractalNode) * kCount + alignof(v3d_CEngEmpFractalNode);
    alignas(std::max_align_t) std::byte storage[kBytes];
};

// Packed items come in slots of a power of two items, rounded up to whole cache lines so that a node's
// items start on one; a chunk is carved into slots of one class as that class's free list runs dry.
struct v3d_CEngEmpFractalMgr::ItemChunk : v3d_CUtilMemObj {
    static constexpr std::size_t kLine = 64;
    static constexpr std::size_t kBytes = 16384;

    // Were an item 56 bytes, class 0 would need 56 and get 64, class 1 would need 112 and get 128,
    // and class 2 would need 224 and get 256.
    static constexpr std::size_t SlotBytes(int sizeClass) noexcept {
        return ((sizeof(v3d_CEngFractalItem) << sizeClass) + kLine - 1) / kLine * kLine;
    }

    // The extra line in the storage pays for the alignment, so kBytes whole bytes remain from the
    // address returned.
    std::byte* First() noexcept {
        void* at = storage;
        std::size_t space = sizeof storage;
        return static_cast<std::byte*>(std::align(kLine, kBytes, at, space));
    }

    ItemChunk* next = nullptr;
    bool inPages = false;
    alignas(std::max_align_t) std::byte storage[kBytes + kLine];
};
// Items are copied as raw values, and their slots are reused for free-list links without a
// destructor call.
static_assert(std::is_trivially_copyable_v<v3d_CEngFractalItem>);

// Inverted bounds are the neutral start for Widen: the first real box replaces both corners, and
// widening by an empty one changes nothing.
v3d_CEngFractalBounds v3d_CEngFractalBounds::Empty() noexcept {
    return {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
}

void v3d_CEngFractalBounds::Widen(const v3d_CEngFractalBounds& other) noexcept {
    min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)};
    max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)};
}

// An entry in no tree is left alone, so a repeated call does nothing. The node leads to the
// manager, which may differ from the one the caller is working with.
void v3d_CEngEmpFractalEntry::Remove() {
    if (m_node != nullptr) m_node->m_mgr->RemoveEntry(*this);
}

v3d_CEngEmpFractalMgr::~v3d_CEngEmpFractalMgr() {
    // Entries outlive the tree in their owners' records: leave each of them out of any tree.
    auto release = [](auto& self, Entry* e) -> void {
        // Both subtrees are visited before the links are cleared, as the walk needs those links.
        if (e == nullptr) return;
        self(self, e->m_heapLeft);
        self(self, e->m_heapRight);
        e->m_node = nullptr;
        e->m_heapParent = e->m_heapLeft = e->m_heapRight = nullptr;
        e->m_item.handle = 0;
    };
    for (Node::Block* b = m_blocks; b != nullptr; b = b->next) {
        for (Node& node : b->Nodes()) {
            // NewNode sets m_mgr and FreeNode clears it, which tells nodes in use from those on
            // the free list.
            if (node.m_mgr == this) release(release, node.m_entries);
        }
    }
    // Blocks and chunks may lie inside the mapped pages, and Release still reads and destroys them
    // there, so the pages must go last.
    Release(std::exchange(m_blocks, nullptr));
    Release(std::exchange(m_itemChunks, nullptr));
    platform::UnmapHugePages(m_pages, m_pageBytes);
}

// Also moves an entry that is already in a tree, this one or another. On false the entry is in no
// tree, even if it was in one before the call.
bool v3d_CEngEmpFractalMgr::Insert(Entry& entry, int userId, const v3d_EngVec3f& center, const v3d_EngQuatf& rotation,
                                   const v3d_EngVec3f& halfExtents, std::uint32_t kindMask) {
    entry.m_item.userId = userId;
    v3d_CEngFractalBounds world;
    v3d_CEngFractalCell cell;
    const bool placed = Place(center, rotation, halfExtents, world, cell);
    // The cell is filled in only when placing succeeded, so that test has to come first.
    if (placed && StaysInNode(entry, cell)) {
        MoveInNode(entry, center, rotation, halfExtents, world, kindMask);
        return true;
    }
    // Removing can prune and free nodes, so it must precede the search: a node found earlier might
    // be gone by the time the entry is attached.
    entry.Remove();
    if (!placed) return false;
    Node* node = FindOrCreateNode(cell);
    // The box and the handle must be set before Attach and Repack, which copy them into the heap
    // summaries and the packed items.
    SetBox(entry, center, rotation, halfExtents, world, kindMask);
    entry.m_item.handle = static_cast<v3d_EngTreeHandle>(m_handles.Alloc());
    Attach(node, &entry);
    Repack(node);
    ++m_entryCount;
    UpdateNodesUpward(node);
    return true;
}

// Gives the world bounds of the turned box and its placement cell. On false either output may be
// unset or half done and must not be used.
bool v3d_CEngEmpFractalMgr::Place(const v3d_EngVec3f& center, const v3d_EngQuatf& rotation,
                                  const v3d_EngVec3f& halfExtents, v3d_CEngFractalBounds& world,
                                  v3d_CEngFractalCell& cell) {
    if (!center.IsFinite() || !rotation.IsFinite() || !halfExtents.IsFinite()) return false;
    const v3d_CUtilMat3x3<float> axes = EngUtil_BoxAxisMatrix(rotation, halfExtents);
    // Finite inputs can still overflow when multiplied, so the products are tested too, and below
    // that the sums.
    for (float v : axes.m) {
        if (!v3d_UtilIsFinite(v)) return false;
    }
    const v3d_EngVec3f worldHalf = EngUtil_BoxExtentsOfMatrix3(axes);
    world = {center - worldHalf, center + worldHalf};
    if (!worldHalf.IsFinite() || !world.min.IsFinite() || !world.max.IsFinite()) return false;

    // The scale applies to the corners used for the cell alone; the world bounds handed back stay
    // unscaled.
    const v3d_EngVec3f scale{kPlacementScale[0], kPlacementScale[1], kPlacementScale[2]};
    const v3d_EngVec3f lo{world.min.x * scale.x, world.min.y * scale.y, world.min.z * scale.z};
    const v3d_EngVec3f hi{world.max.x * scale.x, world.max.y * scale.y, world.max.z * scale.z};
    return v3d_EngFractalPlacementCell(lo, hi, cell);
}

// True when a removal followed by an insertion would come back to this same node. The sole entry
// of a leaf gives false: its removal prunes the leaf and perhaps the parent, so Insert has to take
// the long way.
bool v3d_CEngEmpFractalMgr::StaysInNode(const Entry& entry, const v3d_CEngFractalCell& cell) const {
    const Node* node = entry.m_node;
    if (node == nullptr || node->m_mgr != this || !(node->m_cell == cell)) return false;
    // Taken out, the entry would leave a node that is pruned only when it holds nothing else and joins
    // fewer than two children.
    return node->m_entries->m_heapCount > 1 || (node->m_low != nullptr && node->m_high != nullptr);
}

void v3d_CEngEmpFractalMgr::MoveInNode(Entry& entry, const v3d_EngVec3f& center, const v3d_EngQuatf& rotation,
                                       const v3d_EngVec3f& halfExtents, const v3d_CEngFractalBounds& world,
                                       std::uint32_t kindMask) {
    // The steps of a removal and an insertion into the same node, in their order, without the walk
    // down from the root that would find the node again: the tree comes out the same, handles too.
    Node* node = entry.m_node;
    // The node may be without entries until Attach below, so Prune must not run in between;
    // StaysInNode has established that the node would survive.
    Detach(&entry);
    // Freeing before allocating gives the handle allocator the same sequence of calls as a removal
    // and an insertion.
    m_handles.Free(static_cast<int>(entry.m_item.handle));
    SetBox(entry, center, rotation, halfExtents, world, kindMask);
    entry.m_item.handle = static_cast<v3d_EngTreeHandle>(m_handles.Alloc());
    Attach(node, &entry);
    Repack(node);
    UpdateNodesUpward(node);
}

// Leaves the heap summaries alone, so the entry must be detached when this runs and attached
// afterwards.
void v3d_CEngEmpFractalMgr::SetBox(Entry& entry, const v3d_EngVec3f& center, const v3d_EngQuatf& rotation,
                                   const v3d_EngVec3f& halfExtents, const v3d_CEngFractalBounds& world,
                                   std::uint32_t kindMask) noexcept {
    entry.m_item.center = center;
    entry.m_item.halfExtents = halfExtents;
    entry.m_item.rotation = rotation;
    entry.m_world = world;
    entry.m_item.kindMask = kindMask;
}

// Returns the node of exactly this cell, adding one or two nodes if there is none. A new node has
// no entry yet: the caller must attach one and then update the summaries upwards.
v3d_CEngEmpFractalNode* v3d_CEngEmpFractalMgr::FindOrCreateNode(const v3d_CEngFractalCell& cell) {
    const v3d_EngVec3f t = cell.GetCentre();
    Node* parent = nullptr;
    Node** slot = &m_root;
    while (*slot != nullptr && (*slot)->m_cell.Contains(cell)) {
        parent = *slot;
        const int a = v3d_EngFractalAxisIndex(parent->m_cell.splitAxis);
        const float mid = (parent->m_cell.min[a] + parent->m_cell.max[a]) * 0.5f;
        // A centre exactly on the split plane goes to the high side. The two places below that
        // hang an existing node under a new one follow the same rule, or later searches would miss
        // it.
        slot = mid > t[a] ? &parent->m_low : &parent->m_high;
    }
    // The descent steps past a node with an equal cell to one of its children, so the match is
    // looked for in the parent, not in the slot.
    if (parent != nullptr && parent->m_cell == cell) return parent;

    Node* existing = *slot;
    // New nodes may add a block to the pool, but existing nodes do not move, so slot, parent and
    // existing stay valid.
    Node* created = NewNode(cell);
    if (existing == nullptr) {
        created->m_parent = parent;
        *slot = created;
        return created;
    }

    const v3d_EngVec3f existingCentre = existing->m_cell.GetCentre();
    // The new cell reaches over the existing node's centre, so it goes between that node and the
    // parent, with the existing node as its one child.
    if (cell.ContainsPoint(existingCentre)) {
        created->m_parent = parent;
        *slot = created;
        existing->m_parent = created;
        const int a = v3d_EngFractalAxisIndex(cell.splitAxis);
        (t[a] <= existingCentre[a] ? created->m_high : created->m_low) = existing;
        // Starting from the child's summary, which the ancestors already cover, lets the upward
        // update stop here when the new box adds nothing.
        created->m_content = existing->m_content;
        created->m_kinds = existing->m_kinds;
        return created;
    }

    // Neither cell holds the other, so a node without entries joins them. With centres differing
    // only in x, 1 and 5, the split size is 4 and the joining cell spans 0 to 8 in x; its centre 4
    // is not above 5, so the new node goes high and the existing one low.
    Node* join = NewNode(v3d_EngFractalJoinCell(existingCentre, t));
    join->m_parent = parent;
    *slot = join;
    existing->m_parent = join;
    created->m_parent = join;
    join->m_content = existing->m_content;
    join->m_kinds = existing->m_kinds;
    const int a = v3d_EngFractalAxisIndex(join->m_cell.splitAxis);
    if (join->m_cell.GetCentre()[a] <= t[a]) {
        join->m_low = existing;
        join->m_high = created;
    } else {
        join->m_low = created;
        join->m_high = existing;
    }
    return created;
}

// The packed items are not reset here, since FreeNode has already given them back and cleared
// them.
v3d_CEngEmpFractalNode* v3d_CEngEmpFractalMgr::NewNode(const v3d_CEngFractalCell& cell) {
    if (m_free == nullptr) GrowPool();
    // While a node is free, m_low is its link to the next free node, so it is read before the
    // links are cleared.
    Node* node = std::exchange(m_free, m_free->m_low);
    node->m_parent = node->m_low = node->m_high = nullptr;
    node->m_entries = nullptr;
    node->m_mgr = this;
    node->m_cell = cell;
    node->m_content = v3d_CEngFractalBounds::Empty();
    node->m_kinds = {};
    node->m_handle = static_cast<v3d_EngTreeHandle>(m_handles.Alloc());
    ++node->m_block->live;
    ++m_liveNodes;
    return node;
}

// The node must already be unlinked from its parent and children and hold no entries.
void v3d_CEngEmpFractalMgr::FreeNode(Node* node) {
    // The slot's class follows from the item count, so the slot goes back before the count is
    // cleared.
    if (node->m_items != nullptr) GiveItems(node->m_items, ItemClass(node->m_itemCount));
    node->m_items = nullptr;
    node->m_itemCount = 0;
    m_handles.Free(static_cast<int>(node->m_handle));
    node->m_handle = 0;
    node->m_mgr = nullptr;
    node->m_parent = node->m_high = nullptr;
    node->m_entries = nullptr;
    node->m_low = std::exchange(m_free, node);
    --node->m_block->live;
    --m_liveNodes;
    // Follows the live count down but not up: set to 100 by a relayout, it falls to 40 when the
    // tree shrinks to 40 nodes and stays 40 when it grows to 60 again.
    m_liveAtRelayout = std::min(m_liveAtRelayout, m_liveNodes);
}

void v3d_CEngEmpFractalMgr::GrowPool() {
    auto* block = new Node::Block;
    block->next = std::exchange(m_blocks, block);
    // Pushing from the last node to the first makes the free list hand them out in address order.
    for (int i = kNodeBlockSize - 1; i >= 0; --i) {
        Node& node = block->Nodes()[static_cast<std::size_t>(i)];
        node.m_block = block;
        node.m_low = std::exchange(m_free, &node);
    }
    m_pooledNodes += kNodeBlockSize;
}

// The free list is filtered first, because it runs through the very blocks that the second loop
// deletes. Blocks in the mapped pages stay, as their memory goes back only with the whole mapping.
void v3d_CEngEmpFractalMgr::FreeSpareNodes() {
    Node* kept = nullptr;
    Node** tail = &kept;
    for (Node* node = m_free; node != nullptr; node = node->m_low) {
        if (node->m_block->live == 0 && !node->m_block->inPages) continue;
        *tail = node;
        tail = &node->m_low;
    }
    *tail = nullptr;
    m_free = kept;
    for (Node::Block** b = &m_blocks; *b != nullptr;) {
        if ((*b)->live == 0 && !(*b)->inPages) {
            delete std::exchange(*b, (*b)->next);
            m_pooledNodes -= kNodeBlockSize;
        } else {
            b = &(*b)->next;
        }
    }
}

// Nodes change address here, so a node pointer held across the call is stale; handles, cells and
// the shape of the tree are kept. Entries stay where they are and are pointed at their new nodes.
void v3d_CEngEmpFractalMgr::Relayout() {
    m_liveAtRelayout = m_liveNodes;
    void* oldPages = std::exchange(m_pages, nullptr);
    const std::size_t oldPageBytes = std::exchange(m_pageBytes, 0);
    // Counts the storage from the old tree and overwrites the page fields, which is why the old
    // pages were put aside first.
    MapPagesForLayout();
    Node::Block* old = std::exchange(m_blocks, nullptr);
    m_free = nullptr;
    m_pooledNodes = 0;
    // The packed items move too, into new storage in the same order.
    ItemChunk* oldChunks = std::exchange(m_itemChunks, nullptr);
    // These lists lead into the old chunks, which are released at the end; new items must not be
    // placed there.
    std::fill(std::begin(m_freeItems), std::end(m_freeItems), nullptr);
    Node::Block* block = nullptr;
    // Starting as if a block were full makes the first node fetch one, and an empty tree fetch
    // none.
    std::size_t used = kNodeBlockSize;
    auto place = [&]() -> Node* {
        if (used == kNodeBlockSize) {
            block = NewBlock();
            block->next = std::exchange(m_blocks, block);
            for (Node& node : block->Nodes()) node.m_block = block;
            m_pooledNodes += kNodeBlockSize;
            used = 0;
        }
        ++block->live;
        return &block->Nodes()[used++];
    };
    auto move = [&](auto& self, const Node* from, Node* parent) -> Node* {
        // The parent takes its place before its children, and the low subtree before the high one,
        // so a walk down the low side mostly reads forward in memory.
        Node* to = place();
        to->m_content = from->m_content;
        to->m_kinds = from->m_kinds;
        // Nodes with no entries, or too many to pack, have no slot to copy.
        if (const int sizeClass = ItemClass(from->m_itemCount); sizeClass >= 0) {
            to->m_items = TakeItems(sizeClass);
            std::uninitialized_copy_n(from->m_items, from->m_itemCount, to->m_items);
        }
        to->m_handle = from->m_handle;
        to->m_itemCount = from->m_itemCount;
        to->m_entries = from->m_entries;
        to->m_parent = parent;
        to->m_mgr = this;
        to->m_cell = from->m_cell;
        auto rehome = [to](auto& again, Entry* e) -> void {
            if (e == nullptr) return;
            e->m_node = to;
            again(again, e->m_heapLeft);
            again(again, e->m_heapRight);
        };
        rehome(rehome, to->m_entries);
        if (from->m_low != nullptr) to->m_low = self(self, from->m_low, to);
        if (from->m_high != nullptr) to->m_high = self(self, from->m_high, to);
        return to;
    };
    if (m_root != nullptr) m_root = move(move, m_root, nullptr);
    // The rest of the last block is free, handed out in address order.
    for (std::size_t i = kNodeBlockSize; block != nullptr && i-- > used;) {
        Node& node = block->Nodes()[i];
        node.m_low = std::exchange(m_free, &node);
    }
    // Growth after the relayout comes from the heap, and the next relayout starts without a stock
    // if it maps no pages.
    m_stock = m_stockEnd = nullptr;
    // The old nodes and items were the source of the copy, so they go only now, and before the
    // pages that may hold them.
    Release(old);
    Release(oldChunks);
    platform::UnmapHugePages(oldPages, oldPageBytes);
}

// Adds up what Relayout will take, block by block and chunk by chunk. Without pages the stock
// stays null and the same copy runs from the heap.
void v3d_CEngEmpFractalMgr::MapPagesForLayout() {
    int slots[kItemClasses] = {};
    auto count = [&slots](auto& self, const Node* node) -> void {
        if (node == nullptr) return;
        if (const int sizeClass = ItemClass(node->m_itemCount); sizeClass >= 0) ++slots[sizeClass];
        self(self, node->m_low);
        self(self, node->m_high);
    };
    count(count, m_root);
    // Rounds up to whole blocks: with 64 nodes to a block, 130 live nodes would need (130 + 63) /
    // 64 = 3.
    const std::size_t blocks = (static_cast<std::size_t>(m_liveNodes) + kNodeBlockSize - 1) / kNodeBlockSize;
    std::size_t bytes = blocks * StockBytes(sizeof(Node::Block));
    for (int c = 0; c < kItemClasses; ++c) {
        const std::size_t perChunk = ItemChunk::kBytes / ItemChunk::SlotBytes(c);
        // Rounded up for each class on its own, since a chunk serves a single class.
        const std::size_t chunks = (static_cast<std::size_t>(slots[c]) + perChunk - 1) / perChunk;
        bytes += chunks * StockBytes(sizeof(ItemChunk));
    }
    // A tree that the translation cache covers anyway keeps to the heap.
    if (bytes < platform::kHugePageBytes) return;
    m_pages = platform::MapHugePages(bytes);
    if (m_pages == nullptr) return;
    m_pageBytes = bytes;
    m_stock = static_cast<std::byte*>(m_pages);
    m_stockEnd = m_stock + bytes;
}

// Used both for counting and for taking, so the mapped total matches what is handed out.
std::size_t v3d_CEngEmpFractalMgr::StockBytes(std::size_t size) noexcept {
    return (size + kStockAlign - 1) / kStockAlign * kStockAlign;
}

// Null means that there is no stock or too little left; the callers then turn to the heap.
void* v3d_CEngEmpFractalMgr::TakeStock(std::size_t size) noexcept {
    const std::size_t bytes = StockBytes(size);
    if (m_stock == nullptr || static_cast<std::size_t>(m_stockEnd - m_stock) < bytes) return nullptr;
    return std::exchange(m_stock, m_stock + bytes);
}

v3d_CEngEmpFractalNode::Block* v3d_CEngEmpFractalMgr::NewBlock() {
    if (void* at = TakeStock(sizeof(Node::Block))) {
        // The global placement form is named outright, so an operator new declared by a base class
        // is not picked.
        auto* block = ::new (at) Node::Block;
        block->inPages = true;
        return block;
    }
    return new Node::Block;
}

v3d_CEngEmpFractalMgr::ItemChunk* v3d_CEngEmpFractalMgr::NewItemChunk() {
    if (void* at = TakeStock(sizeof(ItemChunk))) {
        auto* chunk = ::new (at) ItemChunk;
        chunk->inPages = true;
        return chunk;
    }
    return new ItemChunk;
}

// Takes a list of blocks or chunks from mixed sources: those in the pages are destroyed in place,
// since deleting them would hand mapped memory to the heap.
template <class T>
void v3d_CEngEmpFractalMgr::Release(T* list) noexcept {
    while (list != nullptr) {
        T* at = std::exchange(list, list->next);
        if (at->inPages) {
            std::destroy_at(at);
        } else {
            delete at;
        }
    }
}

// The old node must really be a child of the parent, because anything that is not the low child is
// taken for the high one. A null replacement empties the link.
void v3d_CEngEmpFractalMgr::ReplaceInParent(Node* parent, Node* old, Node* replacement) {
    if (replacement != nullptr) replacement->m_parent = parent;
    if (parent == nullptr) {
        m_root = replacement;
    } else if (parent->m_low == old) {
        parent->m_low = replacement;
    } else {
        parent->m_high = replacement;
    }
}

// The smallest power of two that holds the count: 1 gives class 0, 2 gives 1, 3 and 4 give 2, 5
// gives 3. Counts that are not packed, the marker -1 among them, give -1.
int v3d_CEngEmpFractalMgr::ItemClass(int count) noexcept {
    if (count <= 0 || count > kPackedEntries) return -1;
    return static_cast<int>(std::bit_width(static_cast<unsigned>(count - 1)));
}

// Reads the count at the top of the heap, so the heap summaries must be up to date.
void v3d_CEngEmpFractalMgr::Repack(Node* node) {
    const int count = node->m_entries != nullptr ? node->m_entries->m_heapCount : 0;
    const int sizeClass = ItemClass(count);
    const int oldClass = ItemClass(node->m_itemCount);
    // The slot is kept while the class stays the same: going from 3 to 4 entries rewrites it in
    // place, going from 4 to 5 changes it.
    if (sizeClass != oldClass) {
        if (node->m_items != nullptr) GiveItems(node->m_items, oldClass);
        node->m_items = sizeClass >= 0 ? TakeItems(sizeClass) : nullptr;
    }
    // -1 marks a node with too many entries to pack, as distinct from 0 for one without entries.
    node->m_itemCount = count > kPackedEntries ? -1 : count;
    if (sizeClass < 0) return;
    v3d_CEngFractalItem* out = node->m_items;
    // Writes both subtrees before their parent. The whole array is rewritten, since one change in
    // the heap can shift the other positions.
    auto write = [&out](auto& self, const Entry* e) -> void {
        if (e == nullptr) return;
        self(self, e->m_heapLeft);
        self(self, e->m_heapRight);
        new (out++) v3d_CEngFractalItem(e->m_item);
    };
    write(write, node->m_entries);
}

// Returns raw memory in which the caller must construct the items. The assertion guarantees at
// least one slot per chunk, so the list cannot be empty after carving.
v3d_CEngFractalItem* v3d_CEngEmpFractalMgr::TakeItems(int sizeClass) {
    static_assert(ItemChunk::SlotBytes(kItemClasses - 1) <= ItemChunk::kBytes);
    FreeItems*& free = m_freeItems[sizeClass];
    if (free == nullptr) {
        ItemChunk* chunk = NewItemChunk();
        chunk->next = std::exchange(m_itemChunks, chunk);
        const std::size_t slot = ItemChunk::SlotBytes(sizeClass);
        std::byte* first = chunk->First();
        // Carved from the end so that slots leave in address order; slots of 256 bytes would give
        // 16384 / 256 = 64.
        for (std::size_t at = ItemChunk::kBytes / slot; at-- > 0;) free = new (first + at * slot) FreeItems{free};
    }
    FreeItems* taken = std::exchange(free, free->next);
    return reinterpret_cast<v3d_CEngFractalItem*>(taken);
}

// The link is written over the first items. The class must be the one the slot was taken with, or
// a short slot could later be handed out as a longer one.
void v3d_CEngEmpFractalMgr::GiveItems(v3d_CEngFractalItem* items, int sizeClass) noexcept {
    m_freeItems[sizeClass] = new (static_cast<void*>(items)) FreeItems{m_freeItems[sizeClass]};
}

// The heap is ordered by size alone, not by any key. The entry must be in no heap, with its box,
// kinds and world bounds already set.
void v3d_CEngEmpFractalMgr::Attach(Node* node, Entry* entry) {
    entry->m_node = node;
    entry->m_heapLeft = entry->m_heapRight = nullptr;
    entry->m_heapCount = 1;
    entry->m_heapBounds = entry->m_world;
    entry->m_heapKinds = v3d_CEngFractalKinds::Of(entry->m_item.kindMask);
    if (node->m_entries == nullptr) {
        entry->m_heapParent = nullptr;
        node->m_entries = entry;
        return;
    }
    Entry* at = node->m_entries;
    for (;;) {
        if (at->m_heapLeft == nullptr) {
            at->m_heapLeft = entry;
            break;
        }
        if (at->m_heapRight == nullptr) {
            at->m_heapRight = entry;
            break;
        }
        // Descends into the smaller side, and to the left on a tie, which keeps the heap shallow:
        // a fourth entry goes below the left of two single children.
        at = at->m_heapRight->m_heapCount < at->m_heapLeft->m_heapCount ? at->m_heapRight : at->m_heapLeft;
    }
    entry->m_heapParent = at;
    UpdateHeapUpward(at);
}

// Fills the gap by merging the entry's two child heaps. The handle and the node's packed items are
// left for the caller to deal with.
void v3d_CEngEmpFractalMgr::Detach(Entry* entry) {
    Node* node = entry->m_node;
    Entry* slotParent = entry->m_heapParent;
    Entry** slot = slotParent == nullptr             ? &node->m_entries
                   : slotParent->m_heapLeft == entry ? &slotParent->m_heapLeft
                                                     : &slotParent->m_heapRight;
    // The entries that take over a slot form a chain downwards from the removed entry's parent; the
    // deepest of them is where the summaries start to change.
    Entry* deepest = slotParent;
    Entry* l = entry->m_heapLeft;
    Entry* r = entry->m_heapRight;
    while (l != nullptr && r != nullptr) {
        // The top of the larger heap moves up into the gap and takes the smaller heap whole as one
        // child; its own two children are then merged for the other child. With A over C and D on
        // the left and B alone on the right, A moves up, keeps B on its right, and C and D merge
        // on its left.
        if (l->m_heapCount < r->m_heapCount) {
            *slot = r;
            r->m_heapParent = slotParent;
            Entry* nextL = r->m_heapLeft;
            Entry* nextR = r->m_heapRight;
            r->m_heapLeft = l;
            l->m_heapParent = r;
            slot = &r->m_heapRight;
            slotParent = deepest = r;
            l = nextL;
            r = nextR;
        } else {
            *slot = l;
            l->m_heapParent = slotParent;
            Entry* nextL = l->m_heapLeft;
            Entry* nextR = l->m_heapRight;
            l->m_heapRight = r;
            r->m_heapParent = l;
            slot = &l->m_heapLeft;
            slotParent = deepest = l;
            l = nextL;
            r = nextR;
        }
    }
    // At most one heap is left. If there is none, the slot becomes null, which also covers an
    // entry without children.
    Entry* last = l != nullptr ? l : r;
    *slot = last;
    if (last != nullptr) last->m_heapParent = slotParent;
    // Every entry that moved up has gained the other heap's count, and the ones above have lost
    // one, so the update does not stop before the top.
    UpdateHeapUpward(deepest);
    entry->m_node = nullptr;
    entry->m_heapParent = entry->m_heapLeft = entry->m_heapRight = nullptr;
}

// Detach clears the entry's node, so it is read first. Summaries are updated before pruning: a
// node about to go then has the summary of its one child, or an empty one, and taking it out
// leaves the ancestors correct.
void v3d_CEngEmpFractalMgr::RemoveEntry(Entry& entry) {
    Node* node = entry.m_node;
    Detach(&entry);
    Repack(node);
    m_handles.Free(static_cast<int>(entry.m_item.handle));
    entry.m_item.handle = 0;
    --m_entryCount;
    UpdateNodesUpward(node);
    Prune(node);
}

// Replaces a node without entries by its one child, or by nothing. When a leaf goes, a parent
// without entries is left with one child and goes too, so a join disappears along with the reason
// for it.
void v3d_CEngEmpFractalMgr::Prune(Node* node) {
    while (node != nullptr && node->m_entries == nullptr && (node->m_low == nullptr || node->m_high == nullptr)) {
        // FreeNode clears the parent link, so it is read beforehand.
        Node* parent = node->m_parent;
        ReplaceInParent(parent, node, node->m_low != nullptr ? node->m_low : node->m_high);
        FreeNode(node);
        node = parent;
    }
}

// Builds the summary from the entry and the stored summaries of its children, which must be right
// already. The result tells whether the parent has to be looked at.
bool v3d_CEngEmpFractalMgr::RecomputeHeap(Entry* e) {
    int count = 1;
    v3d_CEngFractalBounds bounds = e->m_world;
    v3d_CEngFractalKinds kinds = v3d_CEngFractalKinds::Of(e->m_item.kindMask);
    for (const Entry* child : {e->m_heapLeft, e->m_heapRight}) {
        if (child == nullptr) continue;
        count += child->m_heapCount;
        bounds.Widen(child->m_heapBounds);
        kinds.Add(child->m_heapKinds);
    }
    const bool changed = count != e->m_heapCount || !(bounds == e->m_heapBounds) || !(kinds == e->m_heapKinds);
    e->m_heapCount = count;
    e->m_heapBounds = bounds;
    e->m_heapKinds = kinds;
    return changed;
}

bool v3d_CEngEmpFractalMgr::RecomputeNode(Node* node) {
    v3d_CEngFractalBounds content = v3d_CEngFractalBounds::Empty();
    v3d_CEngFractalKinds kinds;
    // The summary at the top of the heap covers all the node's entries, so they need not be
    // visited.
    if (node->m_entries != nullptr) {
        content = node->m_entries->m_heapBounds;
        kinds = node->m_entries->m_heapKinds;
    }
    for (const Node* child : {node->m_low, node->m_high}) {
        if (child == nullptr) continue;
        content.Widen(child->m_content);
        kinds.Add(child->m_kinds);
    }
    const bool changed = !(content == node->m_content) || !(kinds == node->m_kinds);
    node->m_content = content;
    node->m_kinds = kinds;
    return changed;
}

// A parent's summary depends on its children only through their summaries, so the first unchanged
// one ends the walk.
void v3d_CEngEmpFractalMgr::UpdateHeapUpward(Entry* entry) {
    for (; entry != nullptr; entry = entry->m_heapParent) {
        if (!RecomputeHeap(entry)) break;
    }
}

// Often stops early: a box that lies inside a node's old bounds and adds no new kind changes
// nothing further up.
void v3d_CEngEmpFractalMgr::UpdateNodesUpward(Node* node) {
    for (; node != nullptr; node = node->m_parent) {
        if (!RecomputeNode(node)) break;
    }
}
