/// The position handle of an engine state: stored values from the store, transforms from the
/// simulation, which evaluates the position when asked. Made by the state's `NewPos` with the next
/// incarnation; the last release destroys the position in the state, then releases the parents,
/// modes, generator and model it holds.
///
/// The alias is told to the simulation directly and never sent; the handle's "no alias" (-1) is the
/// simulation's 0. A parent that would close a cycle throws "Circular position dependency
/// definition." (key "eng/user_imp/eng_pos.circular", argument 0 the source) before anything changes.
#pragma once

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/state/handle_base.h"

class v3d_CEngImpPos final : public v3d_CEngImpHandle<v3d_CEngPos> {
public:
    static constexpr v3d_UtilMsgDef kCircular{"eng/user_imp/eng_pos.circular",
                                              "[0:]Circular position dependency definition."};

    v3d_CEngImpPos(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name);
    ~v3d_CEngImpPos() override;

    int GetIncarn() const override { return m_incarn; }
    bool IsValid() override;
    v3d_EngTranslQuatf GetTotalTransf() override;
    v3d_EngTranslQuatf GetLastTotalTransf() override;
    v3d_EngTranslQuatf GetAliasTotalTransf() override;
    v3d_EngTranslQuatf GetAliasLastTotalTransf() override;
    void SetAlias(int aliasId) override;
    void GetTotalTransfArray(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) override;
    void GetTotalTransfList(v3d_CUtilArray<v3d_EngTranslQuatf>& out) override;
    void SetEnable(bool on) override;
    bool GetEnable() override;
    void IncJumpCount() override;
    int GetJumpCount() const override;
    void SetPosGen(v3d_CEngPosGen* posGen) override;
    v3d_CEngPosGen* GetPosGen() const override { return m_posGen.Get(); }
    void SetTransf(const v3d_EngTranslQuatf& transf) override;
    v3d_EngTranslQuatf GetTransf() override;
    bool DependsOn(v3d_CEngPos* other) override;
    void SetParentCount(int count) override;
    int GetParentCount() const override { return m_parents.GetCount(); }
    void SetParentAt(int index, v3d_CEngPos* parent) override;
    v3d_CEngPos* GetParentAt(int index) const override { return SlotAt(m_parents, index); }
    void SetModeCount(int count) override;
    int GetModeCount() const override { return m_modes.GetCount(); }
    void SetModeAt(int index, v3d_CEngMode* mode) override;
    v3d_CEngMode* GetModeAt(int index) const override { return SlotAt(m_modes, index); }
    void SetSwitchCount(int count) override;
    int GetSwitchCount() const override;
    void SetSwitchAt(int index, int value) override;
    int GetSwitchAt(int index) const override;
    void SetModel(v3d_CEngModel* model) override;
    v3d_CEngModel* GetModel() const override { return m_model.Get(); }
    void SetPhys(const v3d_CUtilStr& name) override;
    v3d_CUtilStr GetPhys() const override;
    void SetPhysStateLocal(const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) override;
    bool GetPhysState(v3d_EngTranslQuatf& a, v3d_EngTranslQuatf& b) override;

private:
    static constexpr int kNoAlias = -1;

    const v3d_CEngEmpStorePos* Stored() const { return Store().GetPos(GetId()); }

    int m_incarn;
    int m_alias = kNoAlias;
    /// Set once a physics description was named; an empty name later keeps the state.
    bool m_hasPhys = false;
    v3d_CUtilPtr<v3d_CEngPosGen> m_posGen;
    v3d_CUtilPtrArrayBase<v3d_CEngPos> m_parents;
    v3d_CUtilPtrArrayBase<v3d_CEngMode> m_modes;
    v3d_CUtilPtr<v3d_CEngModel> m_model;
};
