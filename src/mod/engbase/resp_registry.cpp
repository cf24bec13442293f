#include "mod/engbase/resp_registry.h"

#include "comp/state/ser_helpers.h"

v3d_CModEngUtilRespEntry::v3d_CModEngUtilRespEntry(v3d_CModEngUtilResp* registry, int posId, v3d_CEngPos* pos,
                                                   v3d_CFrmActor* actor)
    : m_registry(registry),
      m_posId(posId),
      m_pos(this, &v3d_CModEngUtilRespEntry::Detach),
      m_actor(this, &v3d_CModEngUtilRespEntry::Detach) {
    m_pos = pos;
    m_actor = actor;
}
void v3d_CModEngUtilRespEntry::Detach() {}
v3d_CModEngUtilResp::~v3d_CModEngUtilResp() = default;
void v3d_CModEngUtilResp::SetState(v3d_CEngState* state) {
    m_state = state;
}
void v3d_CModEngUtilResp::AddEntry(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CEngPos*, v3d_CFrmActor*) {}
void v3d_CModEngUtilResp::Notify(v3d_CEngPos*, const v3d_CUtilStr&, const v3d_CUtilStr&, v3d_CFrmActor*,
                                 const v3d_CUtilStr&) {}
v3d_CUtilArray<v3d_CUtilPtr<v3d_CModEngUtilRespEntry>> v3d_CModEngUtilResp::GetEntries(int) const {
    return {};
}
v3d_CUtilArray<v3d_FrmActorPtr> v3d_CModEngUtilResp::GetActors(int) const {
    return {};
}
void v3d_CModEngUtilResp::Serialize(v3d_CCompSerCtx&, const v3d_CUtilStr&) {}
void v3d_CModEngUtilResp::Remove(v3d_CModEngUtilRespEntry*) {}
void v3d_CompSerRespObj(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_CUtilPtr<v3d_CModEngUtilResp>& held) {
    v3d_CompSerSubObj(ctx, info, held, true);
}
void v3d_CModEngUtilPosWatch::Init(v3d_CModEngUtilResp*, v3d_CFrmActor*, const v3d_CUtilStr&, const v3d_CUtilStr&,
                                   const v3d_CUtilStr&, v3d_CFrmActor*, const v3d_CUtilStr&) {}
void v3d_CModEngUtilPosWatch::Enter(v3d_CEngPos*) {}
void v3d_CModEngUtilPosWatch::Leave(v3d_CEngPos*) {}
void v3d_CModEngUtilPosWatch::SetCurrent(v3d_CEngPos*) {}
void v3d_CModEngUtilPosWatch::ClearCurrent() {}
void v3d_CModEngUtilPosWatch::Update(std::span<const int>) {}
void v3d_CModEngUtilPosWatch::Clear() {}
void v3d_CModEngUtilPosWatch::SerializeCurrent(v3d_CCompSerCtx&, const v3d_CUtilStr&) {}
void v3d_CModEngUtilPosWatch::SerializeList(v3d_CCompSerCtx&, const v3d_CUtilStr&) {}
void v3d_CModEngUtilPosWatch::Send(v3d_CEngPos*, const v3d_CUtilStr&) {}
void v3d_CModEngUtilPosWatch::SerializeFixed(v3d_CCompSerCtx&, const v3d_CUtilStr&) {}
void v3d_ModEngUtilInstPosIds(v3d_CUtilArray<int>&, v3d_CEngAccessInt&, std::span<const int>) {}
