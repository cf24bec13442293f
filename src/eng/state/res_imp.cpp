/*
 * Answers questions about resources by looking up the definition for the handle's id on each call.
 * Nothing is cached, so an answer changes as soon as the manager holds another definition, and
 * counts or indices taken earlier may no longer fit. Texture playback is different: it is
 * commanded through `Head()` and read back from the store. The searches by name share one linear
 * scan built on the count and name getters of the same handle.
 */
#include "eng/state/res_imp.h"

#include "eng/interf/pos_gen.h"

namespace {

/// The first of count slots whose name equals name; -1 for none.
template <class NameAt>
int FindSlot(int count, const v3d_CUtilStr& name, NameAt nameAt) {
    // Runs upwards, so with duplicate names the lowest index wins: searching "b" in "a", "b", "b"
    // gives 1. A count of 0, as when there is no definition, goes straight to -1.
    for (int i = 0; i < count; ++i) {
        const v3d_CUtilStr slot = nameAt(i);
        // The test for a shared block comes first, and the texts are compared only when it fails.
        if (slot.SharesBlockWith(name) || slot == name) return i;
    }
    return -1;
}

}  // namespace

// ---- texture

float v3d_CEngImpTex::GetLen() {
    v3d_CEngTexDef* def = State().GetTexDefs().GetAt(GetId());
    return def != nullptr ? def->GetLength() : 0.0F;
}
void v3d_CEngImpTex::Goto(float pos) {
    Head().TexGoto(GetId(), pos);
}
void v3d_CEngImpTex::PlayFrom(float pos) {
    Head().TexPlayFrom(GetId(), pos);
}
float v3d_CEngImpTex::GetPos() {
    // Takes the playing position from the store's texture record, so unlike the length it does not
    // depend on the definition.
    return static_cast<float>(Store().GetTexPos(Store().GetTex(GetId())));
}
bool v3d_CEngImpTex::IsPlaying() {
    return Store().IsTexPlaying(Store().GetTex(GetId()));
}

// ---- model

int v3d_CEngImpModel::GetPosCount() {
    // Null when no definition is held for the id. The test is repeated in each getter because the
    // definition is fetched anew each time.
    v3d_CEngModelDef* def = Def();
    return def != nullptr ? def->GetAuxCount(true) : 0;
}
v3d_CUtilStr v3d_CEngImpModel::GetPosName(int index) {
    v3d_CEngModelDef* def = Def();
    return def != nullptr ? def->GetAuxName(true, index) : v3d_CUtilStr{};
}
int v3d_CEngImpModel::FindPos(const v3d_CUtilStr& name) {
    // Each step goes through `GetPosName` and looks up the definition again, so the cost grows
    // with the number of names. Code that asks often should keep the index.
    return FindSlot(GetPosCount(), name, [&](int i) { return GetPosName(i); });
}
int v3d_CEngImpModel::GetModeCount() {
    v3d_CEngModelDef* def = Def();
    return def != nullptr ? def->GetBoneCount(true) : 0;
}
v3d_CUtilStr v3d_CEngImpModel::GetModeName(int index) {
    v3d_CEngModelDef* def = Def();
    return def != nullptr ? def->GetBoneName(true, index) : v3d_CUtilStr{};
}
int v3d_CEngImpModel::FindMode(const v3d_CUtilStr& name) {
    return FindSlot(GetModeCount(), name, [&](int i) { return GetModeName(i); });
}
float v3d_CEngImpModel::GetModeDuration(int index) {
    v3d_CEngModelDef* def = Def();
    return def != nullptr ? def->GetAuxValue(true, index) : 0.0F;
}
int v3d_CEngImpModel::GetTexCount() {
    v3d_CEngModelDef* def = Def();
    return def != nullptr ? def->GetTexCount(true) : 0;
}
v3d_CUtilStr v3d_CEngImpModel::GetTexName(int index) {
    v3d_CEngModelDef* def = Def();
    return def != nullptr ? def->GetTexName(true, index) : v3d_CUtilStr{};
}
int v3d_CEngImpModel::FindTex(const v3d_CUtilStr& name) {
    return FindSlot(GetTexCount(), name, [&](int i) { return GetTexName(i); });
}
void v3d_CEngImpModel::GetBound(v3d_EngVec3f& center, v3d_EngVec3f& halfExtents, int /*a*/, int /*b*/) {
    // Both results are reset first, so without a definition the caller gets default vectors and
    // not its old values. The two int arguments have no effect.
    center = {};
    halfExtents = {};
    if (v3d_CEngModelDef* def = Def()) def->GetBound(center, halfExtents, {}, true);
}
void v3d_CEngImpModel::AllowSourceRelease() {
    // Without a definition the call does nothing and is not remembered for one that arrives later.
    if (v3d_CEngModelDef* def = Def()) def->AllowSourceRelease();
}

// ---- wave

float v3d_CEngImpWave::GetLen() {
    v3d_CEngWaveData* data = State().GetWaveDefs().GetAt(GetId());
    return data != nullptr ? data->GetLength() : 0.0F;
}

// ---- position generator

v3d_CEngPosGenDef* v3d_CEngImpPosGen::GetDef() {
    return State().GetPosGenDefs().GetAt(GetId());
}
int v3d_CEngImpPosGen::GetPosCount() {
    v3d_CEngPosGenDef* def = GetDef();
    return def != nullptr ? def->GetPosCount(true) : 0;
}
v3d_CUtilStr v3d_CEngImpPosGen::GetPosName(int index) {
    v3d_CEngPosGenDef* def = GetDef();
    return def != nullptr ? def->GetPosName(true, index) : v3d_CUtilStr{};
}
int v3d_CEngImpPosGen::FindPos(const v3d_CUtilStr& name) {
    return FindSlot(GetPosCount(), name, [&](int i) { return GetPosName(i); });
}
int v3d_CEngImpPosGen::GetModeCount() {
    v3d_CEngPosGenDef* def = GetDef();
    return def != nullptr ? def->GetModeCount(true) : 0;
}
v3d_CUtilStr v3d_CEngImpPosGen::GetModeName(int index) {
    v3d_CEngPosGenDef* def = GetDef();
    return def != nullptr ? def->GetModeName(true, index) : v3d_CUtilStr{};
}
int v3d_CEngImpPosGen::FindMode(const v3d_CUtilStr& name) {
    // The index found here is the one `GetModeName` and `GetModeDuration` take; -1 means no such
    // mode and should be tested before it is passed on.
    return FindSlot(GetModeCount(), name, [&](int i) { return GetModeName(i); });
}
float v3d_CEngImpPosGen::GetModeDuration(int index) {
    v3d_CEngPosGenDef* def = GetDef();
    return def != nullptr ? def->GetModeDuration(true, index) : 0.0F;
}
