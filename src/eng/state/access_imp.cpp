/*
 * Gives the rest of the engine one read interface to its state and forwards each question to the
 * part that knows the answer. Stored values come from the store's records, values that change with
 * time from the simulation, made objects from their managers, and geometry and traces from the
 * scene query. Any of these parts can be absent, and the getters then give a neutral value such as
 * 0, false, null or an empty string. Callers therefore cannot tell an unknown id from a record
 * that really holds that value. Queries that build results also need the memory stack.
 */
#include "eng/state/access_imp.h"

#include <algorithm>
#include <cstring>

#include "eng/emp/param_block.h"
#include "eng/interf/render_math.h"
#include "util/mem/mem_stack.h"

namespace {

// Reads an id list with 0 for an index out of range. For the list {7, 9}, index 1 gives 9 and
// index 2 gives 0.
int At(const v3d_CUtilArray<int>& list, int index) {
    return list.IsValidIdx(index) ? list.GetAt(index) : 0;
}

// Applies the accessor to the record, or gives a value-initialised result of the same type when
// there is none. The type is stripped of references, so the caller gets a copy that does not
// depend on the record.
template <class Rec, class F>
auto Field(const Rec* rec, F field) -> std::remove_cvref_t<decltype(field(*rec))> {
    return rec != nullptr ? field(*rec) : std::remove_cvref_t<decltype(field(*rec))>{};
}

// Looks an object up in its manager, with null when the manager is not set. The return type
// follows the manager's own GetAt, so one template serves shaders, models, textures and model
// instances.
template <class Mgr>
auto DefAt(const v3d_CUtilPtr<Mgr>& mgr, int id) -> decltype(mgr->GetAt(id)) {
    return mgr ? mgr->GetAt(id) : nullptr;
}

}  // namespace

// The store's record of an id, null without a store.
#define V3D_ACCESS_REC(Kind, id) (m_store ? m_store->Get##Kind(id) : nullptr)
// The member text is pasted behind "r.", so it can also be a nested member or a call, as in
// mode.enable or parentIds.GetCount(). The Kind has to match a Get function of the store.
#define V3D_ACCESS_FIELD(Kind, id, member) Field(V3D_ACCESS_REC(Kind, id), [](const auto& r) { return r.member; })

// Releases through ClearAccess, so that destruction keeps the same order as an explicit clear.
v3d_CEngImpAccess::~v3d_CEngImpAccess() {
    ClearAccess();
}

// The query, the observers and the other dependent parts go first. The store, the memory stack and
// the message handler go last, so they are still held while the others are released. Afterwards
// the object remains usable and its getters give their neutral answers. A new member needs a line
// here, at the place its dependencies call for.
void v3d_CEngImpAccess::ClearAccess() {
    m_query.Reset();
    m_watch.Reset();
    m_sounds.Reset();
    m_boxes.Reset();
    m_insts.Reset();
    m_kinds.Reset();
    m_waveDefs.Reset();
    m_dep.Reset();
    m_sim.Reset();
    m_texDefs.Reset();
    m_modelInsts.Reset();
    m_modelDefs.Reset();
    m_shaderDefs.Reset();
    m_store.Reset();
    m_memStack.Reset();
    m_handler.Reset();
}

// The pointer is borrowed and is null after ClearAccess.
v3d_CUtilMsgHandler* v3d_CEngImpAccess::GetMsgHandler() {
    return m_handler.Get();
}
v3d_CUtilMemStack* v3d_CEngImpAccess::GetMemStack() {
    return m_memStack.Get();
}
v3d_CUtilStr v3d_CEngImpAccess::GetResBase() {
    return m_store ? m_store->GetResBase() : v3d_CUtilStr{};
}
// Without a store the time reads 0, which is also a possible real time, so it cannot serve as a
// test for a store.
double v3d_CEngImpAccess::GetSimTime() {
    return m_store ? m_store->GetSimTime() : 0.0;
}
double v3d_CEngImpAccess::GetLocalTime() {
    return m_store ? m_store->GetLocalTime() : 0.0;
}

// ---- definitions

v3d_CUtilStr v3d_CEngImpAccess::GetShaderSource(int id) {
    // The source of a record is its context member. The Source getters of the other kinds read the
    // same member of their own records.
    return V3D_ACCESS_FIELD(Shader, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetShaderName(int id) {
    return V3D_ACCESS_FIELD(Shader, id, name);
}
// The definition comes from the manager and not from the store, so it can be null even where the
// store has a name for the id.
v3d_CEngShaderDef* v3d_CEngImpAccess::GetShaderDef(int id) {
    return DefAt(m_shaderDefs, id);
}
// Without the watch part the observer is not registered and no error is given. The other Watch
// functions behave the same way.
void v3d_CEngImpAccess::WatchShader(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchShader(id, observer);
}
v3d_CUtilStr v3d_CEngImpAccess::GetModelSource(int id) {
    return V3D_ACCESS_FIELD(Model, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetModelName(int id) {
    return V3D_ACCESS_FIELD(Model, id, name);
}
v3d_CEngModelDef* v3d_CEngImpAccess::GetModelDef(int id) {
    return DefAt(m_modelDefs, id);
}
void v3d_CEngImpAccess::WatchModel(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchModel(id, observer);
}
v3d_CUtilStr v3d_CEngImpAccess::GetWaveSource(int id) {
    return V3D_ACCESS_FIELD(Wave, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetWaveName(int id) {
    return V3D_ACCESS_FIELD(Wave, id, name);
}
void v3d_CEngImpAccess::WatchWave(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchWave(id, observer);
}
v3d_CUtilStr v3d_CEngImpAccess::GetPosGenSource(int id) {
    return V3D_ACCESS_FIELD(PosGen, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetPosGenName(int id) {
    return V3D_ACCESS_FIELD(PosGen, id, name);
}
void v3d_CEngImpAccess::WatchPosGen(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchPosGen(id, observer);
}
v3d_CUtilStr v3d_CEngImpAccess::GetTexSource(int id) {
    return V3D_ACCESS_FIELD(Tex, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetTexName(int id) {
    return V3D_ACCESS_FIELD(Tex, id, name);
}
v3d_CEngTexDef* v3d_CEngImpAccess::GetTexDef(int id) {
    return DefAt(m_texDefs, id);
}
// The store works the position out from the texture's record, so this goes to the store directly
// instead of reading a member through the macro.
float v3d_CEngImpAccess::GetTexPos(int id) {
    return m_store ? static_cast<float>(m_store->GetTexPos(m_store->GetTex(id))) : 0.0F;
}
// The store is tested first, and the short circuit keeps the second half from using a null
// pointer.
bool v3d_CEngImpAccess::IsTexPlaying(int id) {
    return m_store && m_store->IsTexPlaying(m_store->GetTex(id));
}
void v3d_CEngImpAccess::WatchTex(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchTex(id, observer);
}

// ---- modes

v3d_CUtilStr v3d_CEngImpAccess::GetModeSource(int id) {
    return V3D_ACCESS_FIELD(Mode, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetModeName(int id) {
    return V3D_ACCESS_FIELD(Mode, id, name);
}
// The enable flag, the bits and the velocity sit in the record's nested mode value and are read as
// stored, without the simulation.
bool v3d_CEngImpAccess::GetModeEnable(int id) {
    return V3D_ACCESS_FIELD(Mode, id, mode.enable);
}
int v3d_CEngImpAccess::GetModeProperty(int id) {
    return V3D_ACCESS_FIELD(Mode, id, mode.bits);
}
// Phase and target come from the simulation, while the velocity is read from the record. Both
// parts must be present here, otherwise the answer is 0.
float v3d_CEngImpAccess::GetModePhase(int id) {
    return m_store && m_sim ? m_sim->GetModePhase(id) : 0.0F;
}
float v3d_CEngImpAccess::GetModeVel(int id) {
    return V3D_ACCESS_FIELD(Mode, id, mode.velocity);
}
float v3d_CEngImpAccess::GetModeTarget(int id) {
    return m_store && m_sim ? m_sim->GetModeTarget(id) : 0.0F;
}
void v3d_CEngImpAccess::WatchMode(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchMode(id, observer);
}
void v3d_CEngImpAccess::AddModeSimNotify(int id, v3d_CUtilNotify& observer) {
    if (!m_sim) return;
    // An observer that is already attached is left alone. The test does not ask what it is
    // attached to, so an observer must be detached before it can follow another mode.
    if (!observer.IsAttached()) m_sim->AddModeNotify(id, &observer);
    // The result is dropped on purpose: the call is made for what it does in the simulation. It
    // comes after the registration and should not be removed as idle.
    m_sim->GetModePhase(id);
}
int v3d_CEngImpAccess::GetModeJumpCount(int id) {
    return V3D_ACCESS_FIELD(Mode, id, mode.jumpCount);
}

// ---- positions

v3d_CUtilStr v3d_CEngImpAccess::GetPosSource(int id) {
    return V3D_ACCESS_FIELD(Pos, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetPosName(int id) {
    return V3D_ACCESS_FIELD(Pos, id, name);
}
int v3d_CEngImpAccess::GetPosIncarn(int id) {
    return V3D_ACCESS_FIELD(Pos, id, incarn);
}
// Validity is the simulation's answer. An id known to the store still reads as invalid while there
// is no simulation.
bool v3d_CEngImpAccess::IsPosValid(int id) {
    return m_sim && m_sim->IsPosValid(id);
}
// Without a simulation a default-constructed transform is returned, so check IsPosValid first
// where the difference matters.
v3d_EngTranslQuatf v3d_CEngImpAccess::GetPosTotalTransf(int id) {
    return m_sim ? m_sim->GetPosTotalTransf(id) : v3d_EngTranslQuatf{};
}
v3d_EngTranslQuatf v3d_CEngImpAccess::GetPosAliasTotalTransf(int id) {
    // The alias is resolved first and its total transform is read, so the result belongs to the
    // position the alias names and not to id itself.
    return m_sim ? m_sim->GetPosTotalTransf(m_sim->GetPosAlias(id)) : v3d_EngTranslQuatf{};
}
void v3d_CEngImpAccess::GetPosTotalTransfArray(int id, v3d_CUtilMemStack& stack,
                                               v3d_CUtilMemStackArray<v3d_EngTranslQuatf>& out) {
    // Without a simulation the output array keeps whatever it held, unlike the getters that return
    // a neutral value. Callers that reuse an array should empty it first.
    if (m_sim) m_sim->GetPosTotalTransfArray(id, stack, out);
}
void v3d_CEngImpAccess::GetPosTotalTransfList(int id, v3d_CUtilArray<v3d_EngTranslQuatf>& out) {
    if (m_sim) m_sim->GetPosTotalTransfList(id, out);
}
bool v3d_CEngImpAccess::GetPosEnable(int id) {
    return V3D_ACCESS_FIELD(Pos, id, enable);
}
int v3d_CEngImpAccess::GetPosPosGen(int id) {
    return V3D_ACCESS_FIELD(Pos, id, posGenId);
}
// Taken from the simulation like the total transform, although the position's other plain fields
// come from the store.
v3d_EngTranslQuatf v3d_CEngImpAccess::GetPosTransf(int id) {
    return m_sim ? m_sim->GetPosTransf(id) : v3d_EngTranslQuatf{};
}
int v3d_CEngImpAccess::GetPosParentCount(int id) {
    return V3D_ACCESS_FIELD(Pos, id, parentIds.GetCount());
}
// An unknown position and an index out of range both give 0. Loops should run to GetPosParentCount
// and not stop at the first 0. The other functions ending in At follow the same rule.
int v3d_CEngImpAccess::GetPosParentAt(int id, int index) {
    const v3d_CEngEmpStorePos* pos = V3D_ACCESS_REC(Pos, id);
    return pos != nullptr ? At(pos->parentIds, index) : 0;
}
int v3d_CEngImpAccess::GetPosModeCount(int id) {
    return V3D_ACCESS_FIELD(Pos, id, modeIds.GetCount());
}
int v3d_CEngImpAccess::GetPosModeAt(int id, int index) {
    const v3d_CEngEmpStorePos* pos = V3D_ACCESS_REC(Pos, id);
    return pos != nullptr ? At(pos->modeIds, index) : 0;
}
// Counts come from the same record as the list they describe, and an unknown id counts as an empty
// list.
int v3d_CEngImpAccess::GetPosSwitchCount(int id) {
    return V3D_ACCESS_FIELD(Pos, id, switches.GetCount());
}
int v3d_CEngImpAccess::GetPosSwitchAt(int id, int index) {
    const v3d_CEngEmpStorePos* pos = V3D_ACCESS_REC(Pos, id);
    return pos != nullptr ? At(pos->switches, index) : 0;
}
void v3d_CEngImpAccess::WatchPos(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchPos(id, observer);
}
void v3d_CEngImpAccess::AddPosSimNotify(int id, v3d_CUtilNotify& observer) {
    if (!m_sim) return;
    // Works like AddModeSimNotify: attach only when free, then ask the simulation about the
    // position and drop the answer. Both steps are needed, in this order.
    if (!observer.IsAttached()) m_sim->AddPosNotify(id, &observer);
    m_sim->IsPosValid(id);
}
int v3d_CEngImpAccess::GetPosJumpCount(int id) {
    return V3D_ACCESS_FIELD(Pos, id, jumpCount);
}

// ---- instances

v3d_CUtilStr v3d_CEngImpAccess::GetInstSource(int id) {
    return V3D_ACCESS_FIELD(Inst, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetInstName(int id) {
    return V3D_ACCESS_FIELD(Inst, id, name);
}
// The small numeric fields come from the instance's core record, while strings, parameters and id
// lists come from the full one. A new getter must name the kind that holds its member.
int v3d_CEngImpAccess::GetInstKindBase(int id) {
    return V3D_ACCESS_FIELD(InstCore, id, kindBits);
}
int v3d_CEngImpAccess::GetInstIlkInt(int id) {
    return V3D_ACCESS_FIELD(InstCore, id, ilkInt);
}
v3d_CUtilStr v3d_CEngImpAccess::GetInstIlkStr(int id) {
    return V3D_ACCESS_FIELD(Inst, id, ilkStr);
}
int v3d_CEngImpAccess::GetInstGroup(int id) {
    return V3D_ACCESS_FIELD(InstCore, id, group);
}
int v3d_CEngImpAccess::GetInstParamSize(int id) {
    return V3D_ACCESS_FIELD(Inst, id, params.GetSize());
}
// Fills the whole output for an unknown instance with zeros, so the caller never reads bytes it
// did not set. For a known one the read starts at the given offset in the parameter block.
void v3d_CEngImpAccess::GetInstParamData(int id, int offset, std::span<std::byte> out) {
    const v3d_CEngEmpStoreInst* inst = V3D_ACCESS_REC(Inst, id);
    if (inst == nullptr) {
        std::fill(out.begin(), out.end(), std::byte{0});
        return;
    }
    // The reader takes std::uint8_t, so the byte span is viewed under that type. Both are one byte
    // wide, so the length carries over unchanged.
    EngEmp_ParamBlock_Read(inst->params, offset,
                           std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
}
int v3d_CEngImpAccess::GetInstPos(int id) {
    return V3D_ACCESS_FIELD(InstCore, id, posId);
}
int v3d_CEngImpAccess::GetInstProperty(int id) {
    return V3D_ACCESS_FIELD(InstCore, id, propBits);
}
int v3d_CEngImpAccess::GetInstModel(int id) {
    return V3D_ACCESS_FIELD(InstCore, id, modelId);
}
int v3d_CEngImpAccess::GetInstShader(int id) {
    return V3D_ACCESS_FIELD(InstCore, id, shaderId);
}
int v3d_CEngImpAccess::GetInstTexCount(int id) {
    return V3D_ACCESS_FIELD(Inst, id, texIds.GetCount());
}
// Needs the record itself and not just a copied member, because the lookup in the list takes the
// index as well.
int v3d_CEngImpAccess::GetInstTexAt(int id, int index) {
    const v3d_CEngEmpStoreInst* inst = V3D_ACCESS_REC(Inst, id);
    return inst != nullptr ? At(inst->texIds, index) : 0;
}
int v3d_CEngImpAccess::GetInstTexModeCount(int id) {
    return V3D_ACCESS_FIELD(Inst, id, texModeIds.GetCount());
}
int v3d_CEngImpAccess::GetInstTexModeAt(int id, int index) {
    const v3d_CEngEmpStoreInst* inst = V3D_ACCESS_REC(Inst, id);
    return inst != nullptr ? At(inst->texModeIds, index) : 0;
}
int v3d_CEngImpAccess::GetInstAnimModeCount(int id) {
    return V3D_ACCESS_FIELD(Inst, id, animModeIds.GetCount());
}
int v3d_CEngImpAccess::GetInstAnimModeAt(int id, int index) {
    const v3d_CEngEmpStoreInst* inst = V3D_ACCESS_REC(Inst, id);
    return inst != nullptr ? At(inst->animModeIds, index) : 0;
}
int v3d_CEngImpAccess::GetInstAnimPosCount(int id) {
    return V3D_ACCESS_FIELD(Inst, id, animPosIds.GetCount());
}
int v3d_CEngImpAccess::GetInstAnimPosAt(int id, int index) {
    const v3d_CEngEmpStoreInst* inst = V3D_ACCESS_REC(Inst, id);
    return inst != nullptr ? At(inst->animPosIds, index) : 0;
}
// The live model instance comes from its manager, not from the model id stored in the record.
v3d_CEngModelInst* v3d_CEngImpAccess::GetInstModelInst(int id) {
    return DefAt(m_modelInsts, id);
}
// Both outputs are set before anything can fail, so they hold defined values even when the answer
// is false.
bool v3d_CEngImpAccess::GetInstBound(int id, v3d_EngVec3f& center, v3d_EngVec3f& halfExtents) {
    center = {};
    halfExtents = {};
    if (!m_insts) return false;
    // Pending changes are worked in before the read. Without this the bound could still describe
    // the instance as it was before them.
    m_insts->FlushPending();
    return m_insts->GetInstBound(id, center, halfExtents);
}
// The variant with an orientation keeps the same order: set the outputs, flush, then read.
bool v3d_CEngImpAccess::GetInstBoundEx(int id, v3d_EngVec3f& center, v3d_EngQuatf& orientation,
                                       v3d_EngVec3f& halfExtents) {
    center = {};
    orientation = {};
    halfExtents = {};
    if (!m_insts) return false;
    m_insts->FlushPending();
    return m_insts->GetInstBoundEx(id, center, orientation, halfExtents);
}
// This kind is asked of the kinds part, unlike GetInstKindBase, which returns the bits stored with
// the instance. The two need not be equal.
int v3d_CEngImpAccess::GetInstKind(int id) {
    return m_kinds ? static_cast<int>(m_kinds->GetKind(id)) : 0;
}
void v3d_CEngImpAccess::WatchInst(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchInst(id, observer);
}

// ---- boxes

v3d_CUtilStr v3d_CEngImpAccess::GetBoxSource(int id) {
    return V3D_ACCESS_FIELD(Box, id, context);
}
v3d_CUtilStr v3d_CEngImpAccess::GetBoxName(int id) {
    return V3D_ACCESS_FIELD(Box, id, name);
}
int v3d_CEngImpAccess::GetBoxIlkInt(int id) {
    return V3D_ACCESS_FIELD(Box, id, ilkInt);
}
v3d_CUtilStr v3d_CEngImpAccess::GetBoxIlkStr(int id) {
    return V3D_ACCESS_FIELD(Box, id, ilkStr);
}
int v3d_CEngImpAccess::GetBoxPos(int id) {
    return V3D_ACCESS_FIELD(Box, id, posId);
}
// Gives no sign of failure: an unknown box yields default vectors. GetBox reports through its
// result whether the box exists.
void v3d_CEngImpAccess::GetBoxBounds(int id, v3d_EngVec3f& center, v3d_EngVec3f& halfExtents) {
    const v3d_CEngEmpStoreBox* box = V3D_ACCESS_REC(Box, id);
    center = box != nullptr ? box->center : v3d_EngVec3f{};
    halfExtents = box != nullptr ? box->halfExtents : v3d_EngVec3f{};
}
void v3d_CEngImpAccess::WatchBox(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchBox(id, observer);
}

// ---- sounds

v3d_CUtilStr v3d_CEngImpAccess::GetSoundName(int id) {
    return V3D_ACCESS_FIELD(Sound, id, name);
}
v3d_CUtilStr v3d_CEngImpAccess::GetSoundSource(int id) {
    return V3D_ACCESS_FIELD(Sound, id, context);
}
int v3d_CEngImpAccess::GetSoundPos(int id) {
    return V3D_ACCESS_FIELD(Sound, id, posId);
}
int v3d_CEngImpAccess::GetSoundWave(int id) {
    return V3D_ACCESS_FIELD(Sound, id, waveId);
}
int v3d_CEngImpAccess::GetSoundProperty(int id) {
    return V3D_ACCESS_FIELD(Sound, id, propBits);
}
int v3d_CEngImpAccess::GetSoundModeCount(int id) {
    return V3D_ACCESS_FIELD(Sound, id, modeIds.GetCount());
}
int v3d_CEngImpAccess::GetSoundModeAt(int id, int index) {
    const v3d_CEngEmpStoreSound* sound = V3D_ACCESS_REC(Sound, id);
    return sound != nullptr ? At(sound->modeIds, index) : 0;
}
// All three outputs are written in every case, with 0 for an unknown sound, so the caller need not
// set them beforehand.
void v3d_CEngImpAccess::GetSoundRangeSizeVolume(int id, float& range, float& size, float& volume) {
    const v3d_CEngEmpStoreSound* sound = V3D_ACCESS_REC(Sound, id);
    range = sound != nullptr ? sound->range : 0.0F;
    size = sound != nullptr ? sound->size : 0.0F;
    volume = sound != nullptr ? sound->volume : 0.0F;
}
// Playing state, position and duration are computed by the store from the sound's record, so they
// bypass the member macro.
bool v3d_CEngImpAccess::IsSoundPlaying(int id) {
    return m_store && m_store->IsSoundPlaying(m_store->GetSound(id));
}
float v3d_CEngImpAccess::GetSoundPlayPos(int id) {
    return m_store ? m_store->GetSoundPlayPos(m_store->GetSound(id)) : 0.0F;
}
float v3d_CEngImpAccess::GetSoundPlayDuration(int id) {
    return m_store ? m_store->GetSoundPlayDuration(m_store->GetSound(id)) : 0.0F;
}
void v3d_CEngImpAccess::WatchSound(int id, v3d_CUtilNotify& observer) {
    if (m_watch) m_watch->WatchSound(id, observer);
}

// ---- what the spatial stages read

namespace {

// Views the list without copying it. The span is good only while the array lives and is not
// changed.
std::span<const int> Ids(const v3d_CUtilArray<int>& list) {
    return {list.GetData(), static_cast<std::size_t>(list.GetCount())};
}

}  // namespace

// From the dense core of the instance; the record only when it has lists.
bool v3d_CEngImpAccess::GetInst(int id, v3d_CEngSpaceInstData& out) {
    const v3d_CEngEmpStoreInstCore* core = V3D_ACCESS_REC(InstCore, id);
    // Unlike the single getters, this one tells an unknown id apart: it returns false and leaves
    // the output as it was.
    if (core == nullptr) return false;
    out.posId = core->posId;
    out.parentId = core->parentId;
    out.modelId = core->modelId;
    out.shaderId = core->shaderId;
    out.kindBase = core->kindBits;
    out.ilkInt = core->ilkInt;
    out.group = core->group;
    out.property = core->propBits;
    // The views are emptied first because callers may reuse one output for many instances.
    // Otherwise an instance without lists would keep the views of the one before it.
    out.params = {};
    out.animModes = {};
    out.animPositions = {};
    // The flag saves a second lookup for instances without lists. The full record is then used
    // without a null check, which relies on the store keeping such a record for every core that
    // has the flag set.
    if (core->hasLists) {
        const v3d_CEngEmpStoreInst& inst = *m_store->GetInst(id);
        out.params = inst.params.View();
        out.animModes = Ids(inst.animModeIds);
        out.animPositions = Ids(inst.animPosIds);
    }
    return true;
}
// Reads the box's fields in one lookup, where the single getters would each search for the record
// again. An unknown id returns false with the output untouched.
bool v3d_CEngImpAccess::GetBox(int id, v3d_CEngSpaceBoxData& out) {
    const v3d_CEngEmpStoreBox* box = V3D_ACCESS_REC(Box, id);
    if (box == nullptr) return false;
    out.posId = box->posId;
    out.ilkInt = box->ilkInt;
    out.center = box->center;
    out.halfExtents = box->halfExtents;
    return true;
}
bool v3d_CEngImpAccess::GetSound(int id, v3d_CEngSpaceSoundData& out) {
    const v3d_CEngEmpStoreSound* sound = V3D_ACCESS_REC(Sound, id);
    if (sound == nullptr) return false;
    // Only the position, the range and the end time are handed on. Wave, modes and volume stay
    // with the single getters.
    out.posId = sound->posId;
    out.range = sound->range;
    out.endTime = sound->end;
    return true;
}
void v3d_CEngImpAccess::AddPosNotify(int posId, v3d_CUtilNotify& observer) {
    // Registers directly, without the attachment test and the follow-up question of
    // AddPosSimNotify, so the caller has to see to both.
    if (m_sim) m_sim->AddPosNotify(posId, &observer);
}
void v3d_CEngImpAccess::VisitInstChildren(int instId, v3d_CEngSpaceIdVisitor& visitor) {
    // A quick test turns away instances that cannot have children before their dependency record
    // is looked up. It may answer yes for one without any, so the record is still checked for
    // null.
    if (!m_dep || !m_dep->MayHaveInstChildren(instId)) return;
    const v3d_CEngEmpDepInst* inst = m_dep->GetInst(instId);
    if (inst == nullptr) return;
    // The children are walked in place, so the visitor must not add or remove children of this
    // instance during the visit.
    for (const v3d_CEngEmpDepEntry& child : inst->children) visitor.Visit(child.GetDependentId());
}

// ---- scene queries

v3d_CEngEmpInstPose* v3d_CEngImpAccess::GetInstModelPose(int id) {
    // The query works with this object's memory stack, so both have to be set. Callers should not
    // keep the pose beyond the stack memory it may rest on.
    return m_query && m_memStack ? m_query->GetInstModelPose(*m_memStack, m_sceneQueryFlag, id) : nullptr;
}
const v3d_CEngModelMesh* v3d_CEngImpAccess::QueryInstModel(const v3d_CEngEmpInstPose* pose, int purpose,
                                                           const v3d_EngMat4x4f& queryTransf,
                                                           const v3d_EngVec3f& queryExtent,
                                                           const v3d_EngVec3f& detailScale) {
    if (!m_query || !m_memStack) return nullptr;
    // The pose is passed on as given, including null. The query flag held by this object is added
    // here, so callers do not choose it.
    return m_query->QueryInstModel(*m_memStack, m_sceneQueryFlag, pose, purpose, queryTransf, queryExtent, detailScale);
}
const v3d_CEngModelMesh* v3d_CEngImpAccess::SkinGeometry(v3d_CUtilMemStack& stack, const v3d_CEngModelMesh* geom) {
    // The qualified name calls the function of v3d_CEngEmpAccess directly. Without it this
    // function would call itself without end.
    return v3d_CEngEmpAccess::SkinGeometry(stack, geom);
}
const v3d_CEngModelMesh* v3d_CEngImpAccess::QueryInstGeom(int id, bool unskinned, int purpose,
                                                          const v3d_EngMat4x4f& queryTransf,
                                                          const v3d_EngVec3f& queryExtent,
                                                          const v3d_EngVec3f& detailScale) {
    // Goes from the instance id straight to its geometry, where QueryInstModel starts from a pose
    // the caller already has.
    if (!m_query || !m_memStack) return nullptr;
    return m_query->QueryInstGeom(*m_memStack, m_sceneQueryFlag, id, unskinned, purpose, queryTransf, queryExtent,
                                  detailScale);
}
void v3d_CEngImpAccess::GetInstVisibTest(int id, const v3d_EngVec3f& viewer,
                                         v3d_CUtilMemStackArray<v3d_CEngBoundTest*>& out) {
    // Without a query or a stack nothing is added and the output keeps its contents.
    if (m_query && m_memStack) m_query->GetInstVisibTest(*m_memStack, m_sceneQueryFlag, id, viewer, out);
}
void v3d_CEngImpAccess::EnumInsts(v3d_CEngEnumJob& job, int kindMask) {
    // Enumerations hand what they find to the job and take no memory stack, so only the query has
    // to be present. Boxes and sounds are handled alike.
    if (m_query) m_query->EnumInsts(job, kindMask);
}
void v3d_CEngImpAccess::EnumBoxes(v3d_CEngEnumJob& job, int kindMask) {
    if (m_query) m_query->EnumBoxes(job, kindMask);
}
void v3d_CEngImpAccess::EnumSounds(v3d_CEngEnumJob& job, int kindMask) {
    if (m_query) m_query->EnumSounds(job, kindMask);
}
int v3d_CEngImpAccess::FindInstsAtPoint(v3d_CUtilMemStackArray<int>& ids, const v3d_EngVec3f& point, float minSize,
                                        int kindMask) {
    // The list may already hold ids from earlier calls, so its current count is returned and not
    // 0. With three ids in it and no query the answer is 3.
    if (!m_query || !m_memStack) return ids.GetCount();
    return m_query->FindInstsAtPoint(ids, *m_memStack, m_sceneQueryFlag, point, minSize, kindMask);
}
int v3d_CEngImpAccess::TraceScene(v3d_CEngEmpTraceResult& result, bool anyHit, int kindMask,
                                  const v3d_EngMat4x4f& clipMatrix, const v3d_EngVec3f& clipExtents,
                                  const v3d_EngVec3f& axisExtents, int groupMask, int excludedPos1, int excludedPos2,
                                  const v3d_EngVec3f& start, const v3d_EngVec3f& end) {
    // Without a query the trace reports 0 and leaves the result object untouched, so callers
    // should start with a fresh one.
    if (!m_query || !m_memStack) return 0;
    return m_query->TraceScene(result, *m_memStack, m_sceneQueryFlag, anyHit, kindMask, clipMatrix, clipExtents,
                               axisExtents, groupMask, excludedPos1, excludedPos2, start, end);
}
bool v3d_CEngImpAccess::TestPoint(const v3d_EngVec3f& point) {
    if (!m_query || !m_memStack) return true;
    // Passes false in place of the object's own query flag, so this test does not follow that
    // setting. Without a query the answer is true, as in the two picks below.
    return m_query->TestPoint(*m_memStack, false, point);
}

namespace {

/// Kind bit of the instances that traces meet.
constexpr int kTraceKind = 2;

}  // namespace

// True means that nothing was met on the segment to the point. Any hit settles that, so the trace
// is asked for any hit and not for the nearest. The two excluded positions let the caller leave
// out objects that should not block the view.
bool v3d_CEngImpAccess::PickScreenPoint(const v3d_EngMat4x4f& viewProj, const v3d_EngVec3f& axisExtents,
                                        const v3d_EngVec3f& point, int excludedPos1, int excludedPos2) {
    if (!m_query || !m_memStack) return true;
    // Gives back what the trace takes from the stack when the function ends. The frame is declared
    // before the result, so the result is gone before its memory is.
    const v3d_CUtilMemStackFrame frame(*m_memStack);
    const v3d_CEngPickSegment segment = v3d_EngPickSegmentToPoint(viewProj, point);
    v3d_CEngEmpTraceResult result;
    // The clip extents of 1 on each axis go with viewProj, and the group mask of 0 differs from
    // the -1 used by the range pick.
    m_query->TraceScene(result, *m_memStack, false, true, kTraceKind, viewProj, {1, 1, 1}, axisExtents, 0, excludedPos1,
                        excludedPos2, segment.start, segment.end);
    return !result.HasHit();
}
bool v3d_CEngImpAccess::PickScreenPointRange(const v3d_EngMat4x4f& viewProj, const v3d_EngVec3f& axisExtents, float x,
                                             float y) {
    // Without a query the point counts as free, the same as when a trace finds nothing.
    if (!m_query || !m_memStack) return true;
    const v3d_CUtilMemStackFrame frame(*m_memStack);
    // The segment is built from screen coordinates alone, so there is no target point for it to
    // end at and no positions are excluded.
    const v3d_CEngPickSegment segment = v3d_EngPickSegmentAtScreen(viewProj, x, y);
    v3d_CEngEmpTraceResult result;
    // Group mask -1 skips every instance with a group bit, as the stored behaviour does.
    m_query->TraceScene(result, *m_memStack, false, true, kTraceKind, viewProj, {1, 1, 1}, axisExtents, -1, 0, 0,
                        segment.start, segment.end);
    // The result is read while the frame is still open, since its memory may lie on the stack that
    // the frame winds back.
    return !result.HasHit();
}
