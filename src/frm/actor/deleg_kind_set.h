/// A delegate that claims exactly the commands of a set of kinds.
///
/// `HasCmd` answers whether the name is one of the kinds, whatever the target or the enabled flag;
/// every other operation is the delegate's, so a command whose kind was accepted goes on to the target
/// (or is reported as having no target). Responders use it to accept only the notification kinds
/// they were configured for. The kinds are texts, held in ascending byte order. It stores the delegate
/// part, then the kinds; a derived actor with no state of its own needs no `Serialize`.
#pragma once

#include "frm/actor/deleg.h"
#include "util/base/str.h"
#include "util/cont/set.h"

class v3d_CFrmDelegKindSet : public v3d_CFrmDeleg {
public:
    v3d_CFrmDelegKindSet();
    ~v3d_CFrmDelegKindSet() override;

    bool HasCmd(v3d_CFrmCmd cmd) override;

    v3d_CUtilSet<v3d_CUtilStr>& GetKinds() noexcept { return m_kinds; }
    const v3d_CUtilSet<v3d_CUtilStr>& GetKinds() const noexcept { return m_kinds; }
    /// Adds the kind when missing; answers whether it was there already.
    bool AddKind(const v3d_CUtilStr& kind) { return m_kinds.InsertUnique(kind); }
    /// Removes the kind; answers whether it was there.
    bool RemoveKind(const v3d_CUtilStr& kind) { return m_kinds.Erase(kind); }

    /// The delegate part, then the kinds, with the actor's name as info.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CUtilSet<v3d_CUtilStr> m_kinds;
};
