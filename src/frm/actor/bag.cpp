/*
 * Passes what the bag receives on to the members of its manager, choosing the way for each command
 * slot at compile time. A plain call becomes the manager's own broadcast, a typed command is
 * packed into a job on the stack, and a refused one ends in the base class. Storing handles the
 * base class first and the manager second.
 */
#include "frm/actor/bag.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/job.h"

namespace {

// How a command slot reaches the members.
enum class Route { Job, CallAll, Refuse };

// A slot without a specialization takes this value: callInt gets Route::Job, while call gets
// Route::CallAll.
template <auto slot>
constexpr Route kRoute = Route::Job;
template <>
constexpr Route kRoute<&v3d_CFrmActor::call> = Route::CallAll;
// No job carries a transform, so a bag does not understand one.
template <>
constexpr Route kRoute<&v3d_CFrmActor::callTranslquatf> = Route::Refuse;

}  // namespace

v3d_CFrmActorMgrBag::v3d_CFrmActorMgrBag() noexcept = default;

v3d_CFrmActorMgrBag::~v3d_CFrmActorMgrBag() = default;

// Every pass works on its own counted copy of the manager: a member may replace the bag's manager
// meanwhile, and the walk must not lose the manager it walks.

void v3d_CFrmActorMgrBag::DoneActor() {
    // The manager is emptied but stays attached, so later calls still reach it.
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->Clear();
}

void v3d_CFrmActorMgrBag::Action(float frameTime) {
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->Action(frameTime);
}

void v3d_CFrmActorMgrBag::SetActive(bool active) {
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->SetActive(active);
}

// Refusal is decided before the manager is looked at, so it also happens without one. The
// qualified base call bypasses virtual dispatch, which would otherwise re-enter this override
// forever. The args column brings its own leading comma: callIntInt builds job(info, sender, cmd,
// param1, param2).
#define V3D_FRM_BAG_SLOT(slot, R, params, args, sig)                                                 \
    void v3d_CFrmActorMgrBag::slot(V3D_FRM_SLOT_PARAMS params) {                                     \
        constexpr Route route = kRoute<&v3d_CFrmActor::slot>;                                        \
        if constexpr (route == Route::Refuse) {                                                      \
            v3d_CFrmActor::slot(info, sender, cmd V3D_FRM_EXPAND args);                              \
        } else if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) {                               \
            if constexpr (route == Route::CallAll) {                                                 \
                mgr->CallAll(info, sender, cmd);                                                     \
            } else {                                                                                 \
                v3d_CFrmActorJobOf<&v3d_CFrmActor::slot> job(info, sender, cmd V3D_FRM_EXPAND args); \
                mgr->ForEach(job);                                                                   \
            }                                                                                        \
        }                                                                                            \
    }
// Must expand the same list as the class declaration, or a declared override would have no
// definition.
V3D_FRM_COMMAND_CALLS(V3D_FRM_BAG_SLOT)
#undef V3D_FRM_BAG_SLOT

void v3d_CFrmActorMgrBag::InsertActor(const v3d_CUtilStr& info, v3d_CFrmActor* actor) {
    if (m_mgr) m_mgr->Insert(info, actor);
}

void v3d_CFrmActorMgrBag::DestroyAll() {
    if (m_mgr) m_mgr->DestroyAll();
}

void v3d_CFrmActorMgrBag::DestroyRecycled() {
    if (const v3d_CUtilPtr<v3d_CFrmActorMgr> mgr = m_mgr) mgr->DestroyRecycled();
}

void v3d_CFrmActorMgrBag::DumpMembers(v3d_FrmLines& lines) {
    if (m_mgr) m_mgr->DumpInfo(lines);
}

void v3d_CFrmActorMgrBag::GetMemberNames(v3d_FrmLines& lines) {
    if (m_mgr) m_mgr->GetChildNames(lines);
}

v3d_CFrmActor* v3d_CFrmActorMgrBag::FindMember(const v3d_CUtilStr& name) {
    // Null means either no manager or no such member; the pointer is returned uncounted.
    return m_mgr ? m_mgr->FindById(name) : nullptr;
}

void v3d_CFrmActorMgrBag::SerializeBase(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    // The same two calls write and read, so their order is the stored layout.
    v3d_CFrmActor::SerializeBase(ctx, info);
    v3d_CompSerSubActorMgr(ctx, GetName(), m_mgr, true);
}
