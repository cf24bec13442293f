/// Companion actors: the second actor that a core actor makes for itself, directly and not through
/// a factory, to stand under a name of its own (the delegates of "deleg" and "extern", the inner
/// part of a capsule).
///
/// A companion carries its owner's type name with a suffix ("_del", "_int") and its owner's type
/// version, so that restored state re-creates it through the module's factory, which lists these
/// names. It shares its owner's name (for messages) and environment. The owner holds it counted and
/// stores it as a strong object with its type strings.
#pragma once

#include "comp/core/comp_obj.h"
#include "frm/actor/actor.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/deleg.h"

class v3d_CCompSerCtx;

/// Gives the companion the owner's type name followed by the suffix, the owner's type version, name
/// and environment.
void v3d_ModCoreSetUpCompanion(v3d_CFrmActor& companion, const v3d_CFrmActor& owner, const char* suffix);

/// The delegate that an owner registers under a second name: it forwards every call to the target
/// the owner sets, reads no configuration and stores only the delegate's own state. Each owner
/// derives its own class, so that restored state finds the class it expects.
class v3d_CModCoreCompanionDeleg : public v3d_CFrmDeleg {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
};

/// Both ways, the companion as a strong object element, with the owner's name as info. Reading an
/// actor of another class reports the wrong type to the owner's handler and leaves no companion.
template <class T>
void v3d_ModCoreSerCompanion(v3d_CCompSerCtx& ctx, const v3d_CFrmActor& owner, v3d_CUtilPtr<T>& companion) {
    if (ctx.IsWriting()) return v3d_FrmSerWriteActor(ctx, owner.GetName(), companion.Get(), true);
    const v3d_FrmActorPtr read = v3d_FrmSerReadActor(ctx, owner.GetName());
    companion = v3d_CompCast<T>(read);
    if (read && !companion) {
        v3d_CompReportWrongType(owner.GetMsgHandler(), owner.GetName(), read->GetTypeName(),
                                v3d_CompGetTypeName(read.Get()), v3d_CompGetStaticTypeName<T>());
    }
}
