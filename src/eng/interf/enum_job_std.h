/// The standard enumeration job: takes every box that all of its bound tests pass and collects the ids
/// of the objects found, in the order the walk hands them over.
///
/// The job borrows its tests and its output array for the walk; the array grows on the given temporary
/// allocator, inside the frame the caller has open, and may be absent (the ids are then dropped). It
/// wants no kind bits of its own, hands out no tickets and accepts every ticket. Nothing fails; a
/// growing array can throw only the temporary allocator's errors.
#pragma once

#include <span>

#include "eng/interf/enum_job.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

class v3d_CEngUtilEnumJobStd : public v3d_CEngEnumJob {
public:
    v3d_CEngUtilEnumJobStd(v3d_CUtilMemStack& stack, std::span<v3d_CEngBoundTest* const> tests,
                           v3d_CUtilMemStackArray<int>* ids) noexcept
        : m_stack(stack), m_tests(tests), m_ids(ids) {}

    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    void ProcessInst(int instId) override;

    v3d_CUtilMemStack& GetMemStack() const noexcept { return m_stack; }
    std::span<v3d_CEngBoundTest* const> GetTests() const noexcept { return m_tests; }
    v3d_CUtilMemStackArray<int>* GetIds() const noexcept { return m_ids; }

private:
    v3d_CUtilMemStack& m_stack;
    std::span<v3d_CEngBoundTest* const> m_tests;
    v3d_CUtilMemStackArray<int>* m_ids;
};
