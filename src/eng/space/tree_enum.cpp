/*
 * Walks a fractal tree depth first on behalf of a job. Run sets job and mask, WalkNode prunes by
 * kind and box, and the entries of a node reach VisitItem either from its packed array or through
 * WalkHeap. An accepted item ends in VisitObject, which v3d_CEngEmpEnumInst overrides to add child
 * instances.
 */
#include "eng/space/tree_enum.h"

void v3d_CEngEmpEnum::Run(const v3d_CEngEmpFractalMgr* tree, v3d_CEngEnumJob& job, std::uint32_t kindMask) {
    if (tree == nullptr) return;
    // Job and mask are members that the next Run overwrites, so a walk started from within a job
    // needs an enumerator object of its own.
    m_job = &job;
    m_mask = kindMask | job.GetKindMask();
    if (const v3d_CEngEmpFractalNode* root = tree->GetRoot()) WalkNode(*root);
}

void v3d_CEngEmpEnum::VisitObject(int id) {
    m_job->ProcessInst(id);
}

void v3d_CEngEmpEnum::WalkNode(const v3d_CEngEmpFractalNode& node) {
    const v3d_CEngFractalKinds& kinds = node.GetKinds();
    if ((kinds.any & m_mask) == 0) return;
    // The lines of the items and children load while the box is tested.
    __builtin_prefetch(node.GetItems().data());
    __builtin_prefetch(node.GetLow());
    __builtin_prefetch(node.GetHigh());
    if ((kinds.single & m_mask) == 0) {
        const v3d_EngVec3f centre = node.GetContent().GetCentre();
        const v3d_EngVec3f halfExtents = node.GetContent().GetHalfExtents();
        // A refusal here or by AcceptObjEx drops the node's entries and both child subtrees.
        // Ticket 0 means there is no second question to ask, and the walk goes on.
        if (!m_job->TestBox(node.GetHandle(), centre, halfExtents)) return;
        const int ticket = m_job->TakeBox(node.GetHandle(), centre, halfExtents);
        if (ticket != 0 && !m_job->AcceptObjEx(ticket)) return;
    }
    m_job->VisitNode(node.GetHandle());
    if (node.IsPacked()) {
        for (const v3d_CEngFractalItem& item : node.GetItems()) VisitItem(item);
    } else {
        WalkHeap(*node.GetEntries());
    }
    const v3d_CEngEmpFractalNode* low = node.GetLow();
    const v3d_CEngEmpFractalNode* high = node.GetHigh();
    // The high child waits for the whole low subtree: what it reads first loads meanwhile.
    if (high != nullptr) {
        __builtin_prefetch(high->GetItems().data());
        __builtin_prefetch(high->GetLow());
        __builtin_prefetch(high->GetHigh());
    }
    if (low != nullptr) WalkNode(*low);
    if (high != nullptr) WalkNode(*high);
}

void v3d_CEngEmpEnum::WalkHeap(const v3d_CEngEmpFractalEntry& entry) {
    // The heap kinds cover this entry and both its subheaps, so one test can skip them all.
    if ((entry.GetHeapKinds().any & m_mask) == 0) return;
    // The right subheap and the rest of this entry's box are read after the left subheap.
    __builtin_prefetch(entry.GetHeapRight());
    if (const v3d_CEngEmpFractalEntry* left = entry.GetHeapLeft()) WalkHeap(*left);
    if (const v3d_CEngEmpFractalEntry* right = entry.GetHeapRight()) WalkHeap(*right);
    VisitItem(entry.GetItem());
}

void v3d_CEngEmpEnum::VisitItem(const v3d_CEngFractalItem& item) {
    // A packed array is handed over unfiltered, and a heap may have passed for the sake of another
    // entry, so each item checks its own bits.
    if ((item.kindMask & m_mask) == 0) return;
    if (!m_job->TestOrientedBox(item.handle, item.center, item.rotation, item.halfExtents)) return;
    const int ticket = m_job->TakeOrientedBox(item.handle, item.center, item.rotation, item.halfExtents);
    if (ticket != 0 && !m_job->AcceptOrientedObjEx(ticket)) return;
    m_job->VisitEntry(item.handle);
    VisitObject(item.userId);
}

void v3d_CEngEmpEnumInst::VisitObject(int id) {
    m_job->ProcessInst(id);
    class Children final : public v3d_CEngSpaceIdVisitor {
    public:
        explicit Children(v3d_CEngEmpEnumInst& walk) noexcept : m_walk(walk) {}
        // Children are reported without a mask or box test of their own, depth first: if A has
        // children B and C, and B has D, the job gets A, B, D, C. The recursion ends at instances
        // without children, so parent links must not form a cycle.
        void Visit(int child) override { m_walk.VisitObject(child); }

    private:
        v3d_CEngEmpEnumInst& m_walk;
    } children(*this);
    m_children.VisitInstChildren(id, children);
}
