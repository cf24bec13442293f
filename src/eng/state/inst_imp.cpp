/*
 * Turns changes on an instance handle into calls on the state's head, sent only when the value
 * differs, apart from parameter bytes and shader notifications, which have nothing to compare
 * with. Plain values are read back from the stored record, so the handle keeps no copy of them.
 * References to other handles go through the base class helpers instead, which compare with the
 * handle remembered here and hold it after sending its id.
 */
#include "eng/state/inst_imp.h"

#include <algorithm>
#include <cstring>

// The id is drawn while the base is built, because both calls in the body need it. The head has
// the record before the handle can be found by id.
v3d_CEngImpInst::v3d_CEngImpInst(v3d_CEngImpState& state, const v3d_CUtilStr& source, const v3d_CUtilStr& name)
    : v3d_CEngImpHandle(state, state.GetInstMgr().AllocId(), source, name) {
    Head().CreateInst(GetId(), source, name);
    State().GetInstMgr().Enter(GetId(), this);
}

// The record is destroyed before the id is freed, since a freed id is the next one handed out. The
// handles held by this object are released only after this body, so they outlast the destroy call.
v3d_CEngImpInst::~v3d_CEngImpInst() {
    Head().DestroyInst(GetId());
    State().GetInstMgr().Leave(GetId());
}

void v3d_CEngImpInst::SetKindBase(int bits) {
    if (bits != GetKindBase()) Head().SetInstKindBase(GetId(), bits);
}
int v3d_CEngImpInst::GetKindBase() const {
    const v3d_CEngEmpStoreInst* inst = Stored();
    return inst != nullptr ? inst->kindBits : 0;
}
// Works on the stored bits: with 5 stored, adding 2 sends 7, while adding 4 sends nothing.
void v3d_CEngImpInst::AddKindBaseBits(int bits) {
    SetKindBase(GetKindBase() | bits);
}
void v3d_CEngImpInst::RemoveKindBaseBits(int bits) {
    SetKindBase(GetKindBase() & ~bits);
}
void v3d_CEngImpInst::SetIlkInt(int value) {
    if (value != GetIlkInt()) Head().SetInstIlkInt(GetId(), value);
}
int v3d_CEngImpInst::GetIlkInt() const {
    const v3d_CEngEmpStoreInst* inst = Stored();
    return inst != nullptr ? inst->ilkInt : 0;
}
void v3d_CEngImpInst::SetIlkStr(const v3d_CUtilStr& value) {
    if (!(value == GetIlkStr())) Head().SetInstIlkStr(GetId(), value);
}
v3d_CUtilStr v3d_CEngImpInst::GetIlkStr() const {
    const v3d_CEngEmpStoreInst* inst = Stored();
    return inst != nullptr ? inst->ilkStr : v3d_CUtilStr{};
}
void v3d_CEngImpInst::SetGroup(int group) {
    if (group != GetGroup()) Head().SetInstGroup(GetId(), group);
}
int v3d_CEngImpInst::GetGroup() const {
    const v3d_CEngEmpStoreInst* inst = Stored();
    return inst != nullptr ? inst->group : 0;
}
// A negative size is ignored, as is the current one.
void v3d_CEngImpInst::SetParamSize(int size) {
    if (size >= 0 && size != GetParamSize()) Head().SetInstParamSize(GetId(), size);
}
int v3d_CEngImpInst::GetParamSize() const {
    const v3d_CEngEmpStoreInst* inst = Stored();
    return inst != nullptr ? inst->params.GetSize() : 0;
}
// Unlike the read below, a negative offset drops the whole write rather than clipping it.
void v3d_CEngImpInst::SetParamData(int offset, std::span<const std::byte> data) {
    if (offset >= 0 && !data.empty()) Head().SetInstParamData(GetId(), offset, data);
}
// Fills all of `out`, with zeros wherever the range lies outside the block. With a block of 8
// bytes, offset 6 and room for 4, two bytes are copied, two are zeroed and the result is 0. Offset
// -2 with room for 6 gives two zeros and four copied bytes, and returns 4: leading zeros are not
// counted.
int v3d_CEngImpInst::GetParamData(int offset, std::span<std::byte> out) const {
    const v3d_CEngEmpStoreInst* inst = Stored();
    const std::span<const std::uint8_t> block = inst != nullptr ? inst->params.View() : std::span<const std::uint8_t>{};
    const auto size = static_cast<std::int64_t>(block.size());
    // Widened so that negating the lowest int, and the sums below, cannot overflow.
    std::int64_t at = offset;
    std::size_t done = 0;
    // Bytes before the block.
    if (at < 0) {
        const std::size_t before = std::min<std::size_t>(out.size(), static_cast<std::size_t>(-at));
        std::fill_n(out.begin(), before, std::byte{0});
        done = before;
        at += static_cast<std::int64_t>(before);
    }
    const std::size_t rest = out.size() - done;
    const std::size_t available =
        at < size ? std::min<std::size_t>(rest, static_cast<std::size_t>(size - at)) : std::size_t{0};
    if (available > 0) std::memcpy(out.data() + done, block.data() + at, available);
    done += available;
    if (done < out.size()) {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::byte{0});
        return 0;
    }
    return static_cast<int>(available);
}
void v3d_CEngImpInst::SetPos(v3d_CEngPos* pos) {
    SetRef(m_pos, pos, [&](int posId) { Head().SetInstPos(GetId(), posId); });
}
void v3d_CEngImpInst::SetParent(v3d_CEngInst* parent) {
    // Checked ahead of the dependency query, because ids only have meaning within one state.
    CheckSame(parent);
    if (m_parent.Get() == parent) return;
    // Refuses a parent that already depends on this instance, before anything is sent or
    // remembered, so the old parent stays. Null skips the query and detaches.
    if (parent != nullptr && Store().InstDependsOn(parent->GetId(), GetId())) v3d_UtilMsgThrow(kCircular, GetSource());
    SetRef(m_parent, parent, [&](int parentId) { Head().SetInstParent(GetId(), parentId); });
}
void v3d_CEngImpInst::SetProperty(int bits) {
    if (bits != GetProperty()) Head().SetInstProperty(GetId(), bits);
}
int v3d_CEngImpInst::GetProperty() const {
    const v3d_CEngEmpStoreInst* inst = Stored();
    return inst != nullptr ? inst->propBits : 0;
}
void v3d_CEngImpInst::SetModel(v3d_CEngModel* model) {
    SetRef(m_model, model, [&](int modelId) { Head().SetInstModel(GetId(), modelId); });
}
// The model's texture names are looked up under the model's own source, with the prefix in front:
// "a_" and "wall" ask for "a_wall". An empty name clears its slot. Texture modes are dropped in
// either case.
void v3d_CEngImpInst::SetModelTex(v3d_CEngModel* model, const v3d_CUtilStr& prefix) {
    SetModel(model);
    if (model == nullptr) {
        SetTexCount(0);
        SetTexModeCount(0);
        return;
    }
    const v3d_CUtilStr source = model->GetSource();
    const int count = model->GetTexCount();
    SetTexCount(count);
    SetTexModeCount(0);
    for (int i = 0; i < count; ++i) {
        const v3d_CUtilStr texName = model->GetTexName(i);
        // This local reference keeps the texture alive until the slot takes its own.
        const v3d_CUtilPtr<v3d_CEngTex> tex = texName.IsEmpty() ? nullptr : State().GetTex(source, prefix + texName);
        SetTexAt(i, tex.Get());
    }
}
void v3d_CEngImpInst::SetShader(v3d_CEngShader* shader) {
    SetRef(m_shader, shader, [&](int shaderId) { Head().SetInstShader(GetId(), shaderId); });
}
void v3d_CEngImpInst::SetTexCount(int count) {
    SetSlotCount(m_texs, count, [&] { Head().SetInstTexCount(GetId(), count); });
}
// Null at an index past the end is still sent, as id 0, and grows the list: index 5 on a list of 2
// leaves 6 slots.
void v3d_CEngImpInst::SetTexAt(int index, v3d_CEngTex* tex) {
    SetSlot(m_texs, index, tex, [&](int texId) { Head().SetInstTexAt(GetId(), index, texId); });
}
void v3d_CEngImpInst::SetTexModeCount(int count) {
    SetSlotCount(m_texModes, count, [&] { Head().SetInstTexModeCount(GetId(), count); });
}
void v3d_CEngImpInst::SetTexModeAt(int index, v3d_CEngMode* mode) {
    SetSlot(m_texModes, index, mode, [&](int modeId) { Head().SetInstTexModeAt(GetId(), index, modeId); });
}
void v3d_CEngImpInst::SetAnimModeCount(int count) {
    SetSlotCount(m_animModes, count, [&] { Head().SetInstAnimModeCount(GetId(), count); });
}
void v3d_CEngImpInst::SetAnimModeAt(int index, v3d_CEngMode* mode) {
    SetSlot(m_animModes, index, mode, [&](int modeId) { Head().SetInstAnimModeAt(GetId(), index, modeId); });
}
void v3d_CEngImpInst::SetAnimPosCount(int count) {
    SetSlotCount(m_animPoss, count, [&] { Head().SetInstAnimPosCount(GetId(), count); });
}
void v3d_CEngImpInst::SetAnimPosAt(int index, v3d_CEngPos* pos) {
    SetSlot(m_animPoss, index, pos, [&](int posId) { Head().SetInstAnimPosAt(GetId(), index, posId); });
}
// Sent on each call, as there is no state here to compare with.
void v3d_CEngImpInst::NotifyShader() {
    Head().NotifyInstShader(GetId());
}
