/// The walk of a fractal tree with an enumeration job: the job tests node and entry boxes and receives
/// the ids of the objects it accepts.
///
/// The run's kind mask is the caller's mask ORed with the job's own kind bits; a subtree without any of
/// those bits is skipped, and a node's box test is skipped where a wanted bit occurs in exactly one
/// entry below (that entry's own test decides). Entries of a node are handed over in heap post-order,
/// before the node's children, low child first. `v3d_CEngEmpEnumInst` also hands over, right after each
/// instance, its child instances and theirs, which are never in the tree themselves.
///
/// The walk borrows tree and job for the call; the tree must not change during it (jobs send no state
/// commands), but a job may start another walk. Nothing fails; jobs steer the walk only by their answers.
#pragma once

#include <cstdint>

#include "eng/interf/enum_job.h"
#include "eng/space/fractal_tree.h"
#include "eng/space/space_source.h"

class v3d_CEngEmpEnum {
public:
    v3d_CEngEmpEnum() noexcept = default;
    virtual ~v3d_CEngEmpEnum() = default;

    /// Nothing for a null tree.
    void Run(const v3d_CEngEmpFractalMgr* tree, v3d_CEngEnumJob& job, std::uint32_t kindMask);

protected:
    /// Hands one object found to the job.
    virtual void VisitObject(int id);

    v3d_CEngEnumJob* m_job = nullptr;
    std::uint32_t m_mask = 0;

private:
    void WalkNode(const v3d_CEngEmpFractalNode& node);
    void WalkHeap(const v3d_CEngEmpFractalEntry& entry);
    void VisitItem(const v3d_CEngFractalItem& item);
};

class v3d_CEngEmpEnumInst : public v3d_CEngEmpEnum {
public:
    explicit v3d_CEngEmpEnumInst(v3d_CEngSpaceSource& children) noexcept : m_children(children) {}

protected:
    void VisitObject(int id) override;

private:
    v3d_CEngSpaceSource& m_children;
};
