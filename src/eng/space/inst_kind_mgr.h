/// The instance-kind stage: keeps the kind mask of every instance, its own kind bits ORed with the
/// render-method bits of its shader (or, without a shader, the method bits of its model), and tells
/// observers of an instance's kind when the mask changes.
///
/// A stage of the state pipeline behind the store: commands on instances update the mask from the
/// store's current values, and the definitions it used notify it when they change. Observers attached
/// with `AddKindNotify` are one-shot and live in the instance's record, so destroying the instance or
/// `Reset` detaches them without a call. Commands on ids without a record are ignored; nothing is
/// reported. Single-threaded.
#pragma once

#include <cstdint>

#include "eng/interf/emp_base.h"
#include "eng/space/space_notice.h"
#include "eng/space/space_source.h"
#include "util/cont/array.h"
#include "util/cont/dlist.h"
#include "util/cont/notify.h"
#include "util/cont/ptr_array.h"

class v3d_CEngEmpInstKindMgr : public v3d_CEngEmpBase {
public:
    /// finalData is handed to the definitions when they compute masks.
    v3d_CEngEmpInstKindMgr(v3d_CEngSpaceSource& source, bool finalData);
    ~v3d_CEngEmpInstKindMgr() override;

    void Reset() override;
    void CreateInst(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyInst(int id) override;
    void SetInstKindBase(int id, int bits) override;
    void SetInstParamSize(int id, int size) override;
    void SetInstParamData(int id, int offset, std::span<const std::byte> data) override;
    void SetInstProperty(int id, int bits) override;
    void SetInstModel(int id, int modelId) override;
    void SetInstShader(int id, int shaderId) override;

    /// 0 for an id without record.
    std::uint32_t GetKind(int id) const;
    /// Attaches the one-shot observer to the instance's kind; nothing for an id without record.
    void AddKindNotify(int id, v3d_CUtilNotify& observer);
    /// The number of instances whose kind is not 0.
    int GetKindedCount() const noexcept { return m_kinded.GetCount(); }

private:
    struct Inst;

    Inst* Find(int id) const;
    void UpdateKind(int id);

    v3d_CEngSpaceSource& m_source;
    bool m_finalData;
    v3d_CUtilDList m_kinded;
    v3d_CUtilPtrArrayBase<Inst> m_insts;
    /// Each record's kind again, in one dense array by id that a frame reads for every instance.
    v3d_CUtilArray<std::uint32_t> m_kinds;
};
