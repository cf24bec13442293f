/*
 * Keeps nodes in a caller-given order through two structures at once: a linked list for stepping
 * and a height-balanced tree for searching and counting. Inserting and removing first mend the
 * list, then the child links, and then walk up to the root, correcting sizes all the way and
 * balances until the height of a subtree stops changing. Rotations preserve the order, so they
 * never touch the list. A node's tree pointer decides whether it belongs here, and it must be set
 * and cleared together with the links.
 */
#include "util/cont/tree.h"

#include <algorithm>

namespace {

// Lets an empty child count as 0, so the size sums need no null checks.
int SizeOf(const v3d_CUtilTreeNode* node) {
    return node != nullptr ? node->GetSize() : 0;
}

}  // namespace

void v3d_CUtilTreeNode::Unlink() noexcept {
    if (m_tree != nullptr) m_tree->Remove(this);
}

void v3d_CUtilTree::Insert(v3d_CUtilTreeNode* prev, v3d_CUtilTreeNode* next, v3d_CUtilTreeNode* node) noexcept {
    if (node == nullptr || node == prev || node == next) return;
    // Must come before the neighbours are read: if node already sits right before next,
    // next->m_prev would be node itself and the node would be linked to itself.
    node->Unlink();
    if (next != nullptr && next->m_tree != this) next = nullptr;
    if (prev != nullptr && prev->m_tree != this) prev = nullptr;
    // The place follows from one neighbour, so neighbours that are not adjacent cannot break the order.
    if (next != nullptr) {
        prev = next->m_prev;
    } else {
        // Without a usable neighbour the node goes last; in an empty tree both neighbours stay
        // null.
        prev = prev != nullptr ? prev : m_last;
        next = prev != nullptr ? prev->m_next : nullptr;
    }

    node->m_tree = this;
    node->m_prev = prev;
    node->m_next = next;
    node->m_balance = 0;
    node->m_size = 1;
    if (prev != nullptr) {
        prev->m_next = node;
    } else {
        m_first = node;
    }
    if (next != nullptr) {
        next->m_prev = node;
    } else {
        m_last = node;
    }

    // In order, the slot right before next is its empty left child or, failing that, prev's empty right.
    if (next != nullptr && next->m_left == nullptr) {
        // If next has a left child, prev is the rightmost node of that left subtree, so its right
        // slot is empty. If next is null, prev is the last node and has no right child either.
        next->m_left = node;
        node->m_parent = next;
    } else if (prev != nullptr) {
        prev->m_right = node;
        node->m_parent = prev;
    } else {
        m_root = node;
        return;
    }

    // True while the subtree below p has become one level higher. The loop still runs to the root
    // after that ends, because every ancestor gains one in size.
    bool growing = true;
    v3d_CUtilTreeNode* child = node;
    for (v3d_CUtilTreeNode* p = node->m_parent; p != nullptr; child = p, p = p->m_parent) {
        ++p->m_size;
        if (!growing) continue;
        p->m_balance += child == p->m_left ? -1 : 1;
        // A balance of 0 means the new node filled the shorter side, so the height of p is
        // unchanged. At -1 or 1 p has grown and its parent must be adjusted too.
        if (p->m_balance == 0) {
            growing = false;
        } else if (p->m_balance == 2 || p->m_balance == -2) {
            // After an insertion the rotation restores the height the subtree had before, so no
            // balance further up changes. The walk goes on from the new subtree root.
            p = Rebalance(p);
            growing = false;
        }
    }
}

void v3d_CUtilTree::InsertBefore(v3d_CUtilTreeNode* pos, v3d_CUtilTreeNode* node) noexcept {
    if (pos != nullptr && pos->m_tree == this) {
        Insert(pos->m_prev, pos, node);
    } else {
        Insert(m_last, nullptr, node);
    }
}

void v3d_CUtilTree::Remove(v3d_CUtilTreeNode* node) noexcept {
    if (node == nullptr || node->m_tree != this) return;

    if (node->m_prev != nullptr) {
        node->m_prev->m_next = node->m_next;
    } else {
        m_first = node->m_next;
    }
    if (node->m_next != nullptr) {
        node->m_next->m_prev = node->m_prev;
    } else {
        m_last = node->m_prev;
    }

    // The walk starts at the lowest node whose subtree lost a node, on the side that shrank.
    v3d_CUtilTreeNode* start = nullptr;
    bool leftShrank = false;
    if (node->m_left == nullptr || node->m_right == nullptr) {
        v3d_CUtilTreeNode* child = node->m_left != nullptr ? node->m_left : node->m_right;
        start = node->m_parent;
        // Read before ReplaceChild overwrites the link that tells which side node was on.
        leftShrank = start != nullptr && start->m_left == node;
        ReplaceChild(node->m_parent, node, child);
        if (child != nullptr) child->m_parent = node->m_parent;
    } else {
        // With two children, the next node in order is the leftmost of the right subtree. It has
        // no left child, so it can be lifted out and take node's place without changing the order.
        v3d_CUtilTreeNode* successor = node->m_next;
        if (successor == node->m_right) {
            // The successor moves up with its own right subtree, so it is its own right side that
            // is now one level lower.
            start = successor;
            leftShrank = false;
        } else {
            start = successor->m_parent;
            leftShrank = true;
            start->m_left = successor->m_right;
            if (successor->m_right != nullptr) successor->m_right->m_parent = start;
            successor->m_right = node->m_right;
            node->m_right->m_parent = successor;
        }
        successor->m_left = node->m_left;
        node->m_left->m_parent = successor;
        // Takes over node's old balance and size, still counting the removed node; the walk below
        // passes through the successor and corrects both.
        successor->m_balance = node->m_balance;
        successor->m_size = node->m_size;
        successor->m_parent = node->m_parent;
        ReplaceChild(node->m_parent, node, successor);
    }

    bool shrinking = true;
    for (v3d_CUtilTreeNode* p = start; p != nullptr;) {
        --p->m_size;
        if (shrinking) {
            p->m_balance += leftShrank ? 1 : -1;
            // The balance was 0, so the other side still holds the height and nothing above is
            // affected. A result of 0 means the taller side shrank, and the loss of height goes on
            // upwards.
            if (p->m_balance == 1 || p->m_balance == -1) {
                shrinking = false;
            } else if (p->m_balance != 0) {
                const v3d_CUtilTreeNode* taller = p->m_balance > 0 ? p->m_right : p->m_left;
                // Must be read before the rotation changes it. If the taller child is even, the
                // rotated subtree keeps its height; otherwise it ends one level lower and the walk
                // goes on adjusting balances.
                if (taller->m_balance == 0) shrinking = false;
                p = Rebalance(p);
            }
        }
        v3d_CUtilTreeNode* parent = p->m_parent;
        if (parent != nullptr) leftShrank = parent->m_left == p;
        p = parent;
    }

    // Cleared last, as the steps above still read these links. With m_tree null a second Unlink
    // does nothing, so a derived destructor may unlink before the base one does.
    node->m_prev = node->m_next = node->m_parent = node->m_left = node->m_right = nullptr;
    node->m_tree = nullptr;
    node->m_balance = 0;
    node->m_size = 0;
}

void v3d_CUtilTree::Reset() noexcept {
    for (v3d_CUtilTreeNode* node = m_first; node != nullptr;) {
        // Saved first, since the next line clears the link the loop follows.
        v3d_CUtilTreeNode* next = node->m_next;
        node->m_prev = node->m_next = node->m_parent = node->m_left = node->m_right = nullptr;
        node->m_tree = nullptr;
        node->m_balance = 0;
        node->m_size = 0;
        node = next;
    }
    m_first = m_last = m_root = nullptr;
}

void v3d_CUtilTree::TakeOver(v3d_CUtilTree& other) noexcept {
    // Without this check Reset would drop the very nodes that are to be kept.
    if (&other == this) return;
    Reset();
    m_first = other.m_first;
    m_last = other.m_last;
    m_root = other.m_root;
    // Leaves other without nodes, so its own Reset cannot clear the ones moved here. Shape, sizes
    // and balances stay valid; only the tree pointer must be changed, node by node.
    other.m_first = other.m_last = other.m_root = nullptr;
    for (v3d_CUtilTreeNode* node = m_first; node != nullptr; node = node->m_next) node->m_tree = this;
}

int v3d_CUtilTree::IndexOf(const v3d_CUtilTreeNode* node) const noexcept {
    if (node == nullptr || node->m_tree != this) return -1;
    int index = SizeOf(node->m_left);
    for (const v3d_CUtilTreeNode* p = node; p->m_parent != nullptr; p = p->m_parent) {
        // Coming up from a right child, the parent and its whole left subtree lie before node.
        // With 1 node to its left and a parent, the root, with 3 on its left, the index is 1 + 3 +
        // 1 = 5.
        if (p == p->m_parent->m_right) index += SizeOf(p->m_parent->m_left) + 1;
    }
    return index;
}

v3d_CUtilTreeNode* v3d_CUtilTree::GetAt(int i) const noexcept {
    if (i < 0 || i >= GetCount()) return nullptr;
    v3d_CUtilTreeNode* node = m_root;
    while (node != nullptr) {
        const int left = SizeOf(node->m_left);
        if (i < left) {
            node = node->m_left;
        } else if (i == left) {
            return node;
        } else {
            // Skips the left subtree and this node, making i relative to the right subtree.
            // Position 5 under a root with 3 nodes on its left becomes position 1 on the right.
            i -= left + 1;
            node = node->m_right;
        }
    }
    return nullptr;
}

void v3d_CUtilTree::ReplaceChild(v3d_CUtilTreeNode* parent, v3d_CUtilTreeNode* old, v3d_CUtilTreeNode* by) noexcept {
    // Changes only the downward link; the caller sets the parent pointer of the new child.
    if (parent == nullptr) {
        m_root = by;
    } else if (parent->m_left == old) {
        parent->m_left = by;
    } else {
        parent->m_right = by;
    }
}

// Balances follow the general rules for a rotation, so single and double rotations, after insertion
// and after removal, all come out right without case tables.
void v3d_CUtilTree::RotateLeft(v3d_CUtilTreeNode* p) noexcept {
    // Needs a right child, which rises above p while its left subtree moves under p. The size of p
    // is derived from q's new size, and q's balance from p's new one, so the order of the last
    // four lines matters. Balances 2 and 1 become 0 and 0; 2 and 0 become 1 and -1.
    v3d_CUtilTreeNode* q = p->m_right;
    p->m_right = q->m_left;
    if (q->m_left != nullptr) q->m_left->m_parent = p;
    q->m_parent = p->m_parent;
    ReplaceChild(p->m_parent, p, q);
    q->m_left = p;
    p->m_parent = q;
    q->m_size = p->m_size;
    p->m_size = q->m_size - 1 - SizeOf(q->m_right);
    p->m_balance = p->m_balance - 1 - std::max(q->m_balance, 0);
    q->m_balance = q->m_balance - 1 + std::min(p->m_balance, 0);
}

void v3d_CUtilTree::RotateRight(v3d_CUtilTreeNode* p) noexcept {
    // The mirror image, needing a left child: balances -2 and -1 become 0 and 0.
    v3d_CUtilTreeNode* q = p->m_left;
    p->m_left = q->m_right;
    if (q->m_right != nullptr) q->m_right->m_parent = p;
    q->m_parent = p->m_parent;
    ReplaceChild(p->m_parent, p, q);
    q->m_right = p;
    p->m_parent = q;
    q->m_size = p->m_size;
    p->m_size = q->m_size - 1 - SizeOf(q->m_left);
    p->m_balance = p->m_balance + 1 - std::min(q->m_balance, 0);
    q->m_balance = q->m_balance + 1 + std::max(p->m_balance, 0);
}

v3d_CUtilTreeNode* v3d_CUtilTree::Rebalance(v3d_CUtilTreeNode* p) noexcept {
    if (p->m_balance > 0) {
        // A right child leaning left is first turned to lean right or stand even; a single
        // rotation of p would only move the excess height to the other side.
        if (p->m_right->m_balance < 0) RotateRight(p->m_right);
        RotateLeft(p);
    } else {
        if (p->m_left->m_balance > 0) RotateLeft(p->m_left);
        RotateRight(p);
    }
    // The last rotation put p directly below the new root of the subtree, which callers need to go
    // on upwards.
    return p->m_parent;
}
