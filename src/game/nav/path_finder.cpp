/*
 * Runs an A* search with pooled nodes, a binary heap and two tables addressed by graph index.
 * FindPath opens the start, pops the smallest key, opens or updates the neighbours, and at the
 * goal follows the parent pointers back to build the path. Success and failure both pass through
 * ReturnAll, which clears the tables and refills the pool for the next search. Finder and paths
 * share one PathSpare, through which a released path comes back.
 */
#include "game/nav/path_finder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nav {

namespace {

// Size of both tables. They are addressed directly by a node's index, so an index must stay below
// 65536.
constexpr std::size_t kIndexCount = 0x10000;

/// The heap keeps the smallest key on top, and among equal keys the earliest opened.
bool LeavesLater(std::uint16_t keyA, std::uint32_t orderA, std::uint16_t keyB, std::uint32_t orderB) {
    // The standard heap puts the greatest element on top, so "leaves later" acts as "less". With
    // equal keys, order 3 leaves before order 7.
    return keyA != keyB ? keyA > keyB : orderA > orderB;
}

}  // namespace

void Path::Destroy() {
    // Moving the link out keeps a parked path from holding a reference to the PathSpare that owns
    // it; such a cycle would keep both alive.
    const v3d_CUtilPtr<PathSpare> home = std::move(m_home);
    if (home && home->open && home->path == nullptr) {
        nodes.clear();
        home->path = this;
        return;
    }
    v3d_CUtilPtrBase::Destroy();
}

PathFinder::PathFinder() : m_nodeAt(kIndexCount, nullptr), m_where(kIndexCount, Where::None), m_spare(new PathSpare) {}

PathFinder::~PathFinder() {
    // Paths still held are deleted by their last holders.
    m_spare->open = false;
    // Brings nodes still in use back to the pool, so that the loop below reaches each node made.
    ReturnAll();
    for (PathFinderNode* node : m_pool) delete node;
}

std::uint16_t PathFinder::Heuristic(const NavGraphNode& node, const NavVec3f& goalCentre) {
    // A distance of 12.34 gives 123; a distance of 7000 gives 70000, which wraps to 4464. The
    // negated test below also turns NaN into 0.
    const float estimate = 10.0f * (PolyCentre(node.polygon) - goalCentre).GetLength();
    // float -> int32 -> uint16, the int32 step saturating instead of overflowing.
    if (!(estimate >= 0)) return 0;
    const float top = static_cast<float>(std::numeric_limits<std::int32_t>::max());
    const std::int32_t whole =
        estimate >= top ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(estimate);
    return static_cast<std::uint16_t>(whole);
}

PathFinderNode* PathFinder::Take() {
    PathFinderNode* node = nullptr;
    if (m_pool.empty()) {
        node = new PathFinderNode;
        ++m_nodesMade;
    } else {
        node = m_pool.back();
        m_pool.pop_back();
    }
    // Each node made is in either the pool or this list. ReturnAll relies on that to reset it, and
    // pooled nodes therefore come out with default values.
    m_inUse.push_back(node);
    return node;
}

void PathFinder::Open(PathFinderNode* node) {
    const NavIndex index = node->graphNode->index;
    m_nodeAt[index] = node;
    m_where[index] = Where::Open;
    // The key is a copy, so lowering g later cannot break the heap order. The node keeps its place
    // even when it becomes cheaper.
    m_queue.push_back({static_cast<std::uint16_t>(node->g + node->h), m_order++, node});
    std::push_heap(m_queue.begin(), m_queue.end(), [](const QueueEntry& a, const QueueEntry& b) {
        return LeavesLater(a.key, a.order, b.key, b.order);
    });
}

PathFinderNode* PathFinder::PopFirst() {
    // The queue must not be empty; FindPath checks that before the call.
    std::pop_heap(m_queue.begin(), m_queue.end(),
                  [](const QueueEntry& a, const QueueEntry& b) { return LeavesLater(a.key, a.order, b.key, b.order); });
    PathFinderNode* node = m_queue.back().node;
    m_queue.pop_back();
    return node;
}

void PathFinder::ReturnAll() {
    for (PathFinderNode* node : m_inUse) {
        if (node->graphNode != nullptr) {
            // Clears just the slots this search touched instead of all 65536. It reads the index
            // through the graph node, so those nodes must still exist.
            m_nodeAt[node->graphNode->index] = nullptr;
            m_where[node->graphNode->index] = Where::None;
        }
        *node = PathFinderNode{};
        m_pool.push_back(node);
    }
    m_inUse.clear();
    m_queue.clear();
    m_order = 0;
}

v3d_CUtilPtr<Path> PathFinder::FindPath(const NavGraph& graph, NavGraphNode& start, NavGraphNode& goal, int nodeLimit) {
    ReturnAll();
    const NavVec3f goalCentre = PolyCentre(goal.polygon);
    PathFinderNode* first = Take();
    first->graphNode = &start;
    first->h = Heuristic(start, goalCentre);
    Open(first);
    const auto limit = static_cast<std::uint16_t>(nodeLimit);
    int counter = 0;
    while (!m_queue.empty()) {
        ++counter;
        m_lastExpansions = counter;
        PathFinderNode* o = PopFirst();
        const NavIndex here = o->graphNode->index;
        // Out of the open set, not yet closed: a link back to itself opens a second node.
        m_where[here] = Where::None;
        m_nodeAt[here] = nullptr;
        // The goal is tested when it leaves the queue, not when it is opened, so a cheaper way
        // found meanwhile still counts. If start is the goal, the path has one node.
        if (o->graphNode == &goal) return BuildPath(o);
        graph.GetLinks(here, m_links);
        for (const NavLink& link : m_links) {
            NavGraphNode* e = graph.GetNode(link.neighbour);
            if (e == nullptr) continue;
            const auto f = static_cast<std::uint16_t>(o->g + link.cost);
            PathFinderNode* j = m_nodeAt[e->index];
            if (j != nullptr && m_where[e->index] == Where::Open) {
                // An equal cost keeps the parent found first.
                if (f < j->g) {
                    j->parent = o;
                    j->g = f;
                }
            } else if (j != nullptr && m_where[e->index] == Where::Closed) {
                if (f < j->g) j->g = f;
            } else {
                PathFinderNode* k = Take();
                k->graphNode = e;
                k->parent = o;
                k->g = f;
                k->h = Heuristic(*e, goalCentre);
                Open(k);
            }
        }
        m_nodeAt[here] = o;
        m_where[here] = Where::Closed;
        // Tested after the expansion: with a limit of 2, a third node is still compared with the
        // goal and expanded before the search gives up.
        if (static_cast<std::uint16_t>(counter) > limit) break;
    }
    ReturnAll();
    return nullptr;
}

v3d_CUtilPtr<Path> PathFinder::TakePath() {
    v3d_CUtilPtr<Path> path = m_spare->path != nullptr ? std::exchange(m_spare->path, nullptr) : new Path;
    // Set again for a reused path too, because Destroy moved the link out.
    path->m_home = m_spare;
    return path;
}

v3d_CUtilPtr<Path> PathFinder::BuildPath(PathFinderNode* goal) {
    v3d_CUtilPtr<Path> path = TakePath();
    std::size_t length = 0;
    // Only the start has no parent, so both walks end there. Counting first lets the storage be
    // reserved in one go.
    for (const PathFinderNode* at = goal; at != nullptr; at = at->parent) ++length;
    path->nodes.reserve(length);
    for (const PathFinderNode* at = goal; at != nullptr; at = at->parent) path->nodes.emplace_back(at->graphNode);
    std::reverse(path->nodes.begin(), path->nodes.end());
    // Must follow the walks, since it resets the parent pointers they use.
    ReturnAll();
    return path;
}

}  // namespace nav
