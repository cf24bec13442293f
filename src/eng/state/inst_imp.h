/// The instance handle of an engine state: every value read from the store, the referenced handles
/// and the four slot lists kept by the handle. Made by the state's `NewInst`; the last release
/// destroys the instance in the state, then releases what it holds.
///
/// A parent that would close a cycle throws "Circular instance dependency definition." (key
/// "eng/user_imp/eng_inst.circular", argument 0 the source) before anything changes.
#pragma once

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/state/handle_base.h"

// Keeps two kinds of state apart. References and slot lists live in the pointer members at the end
// of the class, and their getters answer inline from there without asking the store. The store
// record is reached through `Stored()`, which looks it up by this handle's id. A getter that
// returns a handle gives a plain pointer borrowed from the member that holds it, so a caller that
// wants to keep the object past the next change of that member needs its own reference.
class v3d_CEngImpInst final : public v3d_CEngImpHandle<v3d_CEngInst> {
public:
    static constexpr v3d_UtilMsgDef kCircular{"eng/user_imp/eng_inst.circular",
                                              "[0:]Circular instance dependency definition."};

    v3d_CEngImpInst(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name);
    ~v3d_CEngImpInst() override;

    void SetKindBase(int bits) override;
    int GetKindBase() const override;
    void AddKindBaseBits(int bits) override;
    void RemoveKindBaseBits(int bits) override;
    void SetIlkInt(int value) override;
    int GetIlkInt() const override;
    void SetIlkStr(const v3d_CUtilStr& value) override;
    v3d_CUtilStr GetIlkStr() const override;
    void SetGroup(int group) override;
    int GetGroup() const override;
    void SetParamSize(int size) override;
    int GetParamSize() const override;
    void SetParamData(int offset, std::span<const std::byte> data) override;
    int GetParamData(int offset, std::span<std::byte> out) const override;
    void SetPos(v3d_CEngPos* pos) override;
    v3d_CEngPos* GetPos() const override { return m_pos.Get(); }
    void SetParent(v3d_CEngInst* parent) override;
    v3d_CEngInst* GetParent() const override { return m_parent.Get(); }
    void SetProperty(int bits) override;
    int GetProperty() const override;
    void SetModel(v3d_CEngModel* model) override;
    v3d_CEngModel* GetModel() const override { return m_model.Get(); }
    void SetModelTex(v3d_CEngModel* model, const v3d_CUtilStr& prefix) override;
    void SetShader(v3d_CEngShader* shader) override;
    v3d_CEngShader* GetShader() const override { return m_shader.Get(); }
    void SetTexCount(int count) override;
    // The count is the length of the handle's own list, so it is known even where the store has no
    // record for this id. The other three lists answer in the same way.
    int GetTexCount() const override { return m_texs.GetCount(); }
    void SetTexAt(int index, v3d_CEngTex* tex) override;
    v3d_CEngTex* GetTexAt(int index) const override { return SlotAt(m_texs, index); }
    void SetTexModeCount(int count) override;
    int GetTexModeCount() const override { return m_texModes.GetCount(); }
    void SetTexModeAt(int index, v3d_CEngMode* mode) override;
    v3d_CEngMode* GetTexModeAt(int index) const override { return SlotAt(m_texModes, index); }
    void SetAnimModeCount(int count) override;
    int GetAnimModeCount() const override { return m_animModes.GetCount(); }
    void SetAnimModeAt(int index, v3d_CEngMode* mode) override;
    v3d_CEngMode* GetAnimModeAt(int index) const override { return SlotAt(m_animModes, index); }
    void SetAnimPosCount(int count) override;
    int GetAnimPosCount() const override { return m_animPoss.GetCount(); }
    void SetAnimPosAt(int index, v3d_CEngPos* pos) override;
    v3d_CEngPos* GetAnimPosAt(int index) const override { return SlotAt(m_animPoss, index); }
    void NotifyShader() override;

private:
    // Looked up anew on each call, so no pointer into the store is kept between calls. The record
    // is const here: a change has to go out as a command and cannot be written through this
    // pointer.
    const v3d_CEngEmpStoreInst* Stored() const { return Store().GetInst(GetId()); }

    // Members are destroyed after the destructor body, in reverse order of declaration: the
    // animation positions go first and this reference goes last. The body can therefore still use
    // all of them.
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
    // A counted reference from child to parent. If A held B and B held A, neither count could
    // reach zero and neither instance would be destroyed, so a parent chain must stay free of
    // cycles.
    v3d_CUtilPtr<v3d_CEngInst> m_parent;
    v3d_CUtilPtr<v3d_CEngModel> m_model;
    v3d_CUtilPtr<v3d_CEngShader> m_shader;
    // Textures and texture modes are separate lists with separate counts, so setting the length of
    // one does not by itself set the other. The same holds for the animation modes and animation
    // positions below.
    v3d_CUtilPtrArrayBase<v3d_CEngTex> m_texs;
    v3d_CUtilPtrArrayBase<v3d_CEngMode> m_texModes;
    v3d_CUtilPtrArrayBase<v3d_CEngMode> m_animModes;
    v3d_CUtilPtrArrayBase<v3d_CEngPos> m_animPoss;
};
