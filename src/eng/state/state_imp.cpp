/*
 * Builds the chain of stages that makes up an engine state and hands out the handles that drive
 * it. A command goes from the head to the definition stages and the simulation, which passes it on
 * to the second fan-out and so to the store and the spatial stages. Resource handles are shared by
 * name through their managers, while scene objects are made anew for each request. The state also
 * advances the two clocks, writes its block from the store and remembers which reference state
 * resource it was given, with that resource's checksum.
 */
#include "eng/state/state_imp.h"

#include "eng/emp/ref_state.h"
#include "eng/state/inst_imp.h"
#include "eng/state/mode_imp.h"
#include "eng/state/pos_imp.h"
#include "eng/state/res_imp.h"
#include "eng/state/sound_imp.h"

v3d_CEngImpState::v3d_CEngImpState(v3d_CUtilMsgHandler* handler, v3d_CUtilMemStack* memStack, v3d_CDrvResMgr* resMgr,
                                   const v3d_CEngDefFactories& factories)
    : m_resMgr(resMgr) {
    // These members are inherited, so the initializer list cannot set them. BuildPipeline passes
    // them to the stages and therefore has to come last.
    m_handler = handler;
    m_memStack = memStack;
    m_sceneQueryFlag = true;
    BuildPipeline(factories);
}

// Members go in reverse order of declaration: the handle managers first, then the two fan-outs,
// and after them the stages held by the access base.
v3d_CEngImpState::~v3d_CEngImpState() = default;

// A stage that takes another in its constructor must be built after it: the simulation after the
// position-generator and model definitions, the model instances after the model definitions, the
// instance registry after the kinds. Moving a block up would pass on a null pointer or dereference
// one.
void v3d_CEngImpState::BuildPipeline(const v3d_CEngDefFactories& factories) {
    m_head = new v3d_CEngEmpDistrib;
    m_dep = new v3d_CEngEmpDep;
    m_head->AddTarget(m_dep.Get());
    m_posGenDefs = new v3d_CEngEmpPosGenDefMgr(m_handler.Get(), factories.posGen);
    m_head->AddTarget(m_posGenDefs.Get());
    m_modelDefs = new v3d_CEngEmpModelDefMgr(m_handler.Get(), factories.model);
    m_head->AddTarget(m_modelDefs.Get());
    // Physics steps with the local clock; generators evaluate the final data of their resources.
    m_sim = new v3d_CEngEmpSim(m_handler.Get(), m_memStack.Get(), m_posGenDefs.Get(), m_modelDefs.Get(), factories.phys,
                               {.localFollowsSim = false, .finalData = true});
    m_head->AddTarget(m_sim.Get());

    // Everything behind the simulation sees a command only after the simulation took it.
    m_second = new v3d_CEngEmpDistrib;
    m_sim->SetTarget(m_second.Get());
    m_store = new v3d_CEngEmpStore;
    m_second->AddTarget(m_store.Get());
    m_waveDefs = new v3d_CEngEmpWaveDataMgr(m_handler.Get(), factories.wave);
    m_second->AddTarget(m_waveDefs.Get());
    m_texDefs = new v3d_CEngEmpTexDefMgr(m_handler.Get(), factories.tex);
    m_second->AddTarget(m_texDefs.Get());
    m_modelInsts = new v3d_CEngEmpModelInstMgr(m_handler.Get(), m_modelDefs.Get());
    m_second->AddTarget(m_modelInsts.Get());
    m_shaderDefs = new v3d_CEngEmpShaderDefMgr(m_handler.Get(), factories.shader);
    m_second->AddTarget(m_shaderDefs.Get());
    // The spatial stages read the scene through the access part. Kinds are asked of the definitions
    // without their final data, bounds with it.
    m_kinds = new v3d_CEngEmpInstKindMgr(*this, false);
    m_second->AddTarget(m_kinds.Get());
    m_insts = new v3d_CEngEmpSpaceInst(*this, *m_kinds, true);
    m_second->AddTarget(m_insts.Get());
    m_boxes = new v3d_CEngEmpSpaceBox(*this);
    m_second->AddTarget(m_boxes.Get());
    m_sounds = new v3d_CEngEmpSpaceSound(*this);
    m_second->AddTarget(m_sounds.Get());
    // Needs the four spatial stages above, so it follows them; it is not added as a target.
    m_query = new v3d_CEngEmpAccess(*this, m_kinds.Get(), m_insts.Get(), m_boxes.Get(), m_sounds.Get());
    // Last, so that a watcher reads a state in which every stage has taken the change.
    m_watch = new v3d_CEngEmpWatch;
    m_second->AddTarget(m_watch.Get());
}

void v3d_CEngImpState::FreeSpareNodes() {
    m_insts->FreeSpareNodes();
    m_boxes->FreeSpareNodes();
    m_sounds->FreeSpareNodes();
}

void v3d_CEngImpState::SetOwnerEye(v3d_CEngStatePreSer* owner) {
    m_owner = owner;
}
// Null before an owner is set, and again once the owner is gone, since the eye does not keep it
// alive.
v3d_CEngStatePreSer* v3d_CEngImpState::GetOwner() {
    return m_owner.Get();
}

bool v3d_CEngImpState::CheckSameState(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                      const v3d_CEngState* other) {
    // Identity decides, so a null state is a mismatch as well and is reported like a foreign one.
    if (other == this) return true;
    v3d_UtilMsgError(handler, kStateMismatch, info);
    return false;
}

v3d_CDrvResMgr* v3d_CEngImpState::GetResMgr() {
    return m_resMgr.Get();
}

// The simulation is built with localFollowsSim off, so the local clock needs a command of its own;
// sending only the first would leave it standing.
void v3d_CEngImpState::AdvanceTime(float step) {
    m_head->AdvanceSimTime(step);
    m_head->AdvanceLocalTime(step);
}

void v3d_CEngImpState::WriteStateBlock(v3d_CUtilStream& stream) {
    EngEmp_WriteRefState(stream, m_store.Get());
}

void v3d_CEngImpState::SetRefStateRes(const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    // Stored before anything can fail, so GetRefStateRes and the getters for the server image
    // answer the names given even when no resource is found.
    m_refInfo = info;
    m_refName = name;
    // Cleared first, so the checksum of an earlier resource cannot survive: it stays 0 for an
    // empty name, without a resource manager, or when no stream comes back.
    m_refChecksum = 0;
    if (name.IsEmpty() || !m_resMgr) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    m_resMgr->GetResource(stream, final, nullptr, info, name, true, v3d_DrvResGenerosity::WantFinal);
    if (stream) m_refChecksum = EngEmp_ReadRefStateChecksum(*stream);
}

void v3d_CEngImpState::GetRefStateRes(v3d_CUtilStr& info, v3d_CUtilStr& name) const {
    info = m_refInfo;
    name = m_refName;
}

// ---- handles

v3d_CUtilPtr<v3d_CEngTex> v3d_CEngImpState::GetTex(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    return GetTexWithDef(source, name, nullptr);
}
v3d_CUtilPtr<v3d_CEngTex> v3d_CEngImpState::GetTexWithDef(const v3d_CUtilStr& source, const v3d_CUtilStr& name,
                                                          v3d_CEngTexDef* def) {
    // An empty name cannot identify a shared handle, so the answer is null; unnamed textures come
    // from NewTexFromDef.
    if (name.IsEmpty()) return nullptr;
    // A texture already known by this name wins, and then both source and def are ignored. The
    // other named resources below are looked up the same way.
    if (v3d_CEngTex* found = m_texMgr.Find(name)) return found;
    return new v3d_CEngImpTex(*this, source, name, def);
}
v3d_CUtilPtr<v3d_CEngTex> v3d_CEngImpState::NewTexFromDef(const v3d_CUtilStr& source, v3d_CEngTexDef* def) {
    // The name is empty, so two calls with the same definition give two separate handles.
    return new v3d_CEngImpTex(*this, source, {}, def);
}
v3d_CUtilPtr<v3d_CEngShader> v3d_CEngImpState::GetShader(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    if (name.IsEmpty()) return nullptr;
    if (v3d_CEngShader* found = m_shaderMgr.Find(name)) return found;
    return new v3d_CEngImpShader(*this, source, name, nullptr);
}
v3d_CUtilPtr<v3d_CEngShader> v3d_CEngImpState::NewShaderFromDef(const v3d_CUtilStr& source, v3d_CEngShaderDef* def) {
    return new v3d_CEngImpShader(*this, source, {}, def);
}
v3d_CUtilPtr<v3d_CEngModel> v3d_CEngImpState::GetModel(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    if (name.IsEmpty()) return nullptr;
    if (v3d_CEngModel* found = m_modelMgr.Find(name)) return found;
    return new v3d_CEngImpModel(*this, source, name, nullptr);
}
v3d_CUtilPtr<v3d_CEngModel> v3d_CEngImpState::NewModelFromDef(const v3d_CUtilStr& source, v3d_CEngModelDef* def) {
    return new v3d_CEngImpModel(*this, source, {}, def);
}
v3d_CUtilPtr<v3d_CEngWave> v3d_CEngImpState::GetWave(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    if (name.IsEmpty()) return nullptr;
    if (v3d_CEngWave* found = m_waveMgr.Find(name)) return found;
    return new v3d_CEngImpWave(*this, source, name, nullptr);
}
v3d_CUtilPtr<v3d_CEngWave> v3d_CEngImpState::NewWaveFromData(const v3d_CUtilStr& source, v3d_CEngWaveData* data) {
    return new v3d_CEngImpWave(*this, source, {}, data);
}
v3d_CUtilPtr<v3d_CEngPosGen> v3d_CEngImpState::GetPosGen(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    if (name.IsEmpty()) return nullptr;
    if (v3d_CEngPosGen* found = m_posGenMgr.Find(name)) return found;
    return new v3d_CEngImpPosGen(*this, source, name, nullptr);
}
// Scene objects are not looked up by name: asking twice with the same name makes two handles. This
// holds for modes, positions, instances, boxes and sounds.
v3d_CUtilPtr<v3d_CEngMode> v3d_CEngImpState::NewMode(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    return new v3d_CEngImpMode(*this, source, name);
}
v3d_CUtilPtr<v3d_CEngPos> v3d_CEngImpState::NewPos(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    return new v3d_CEngImpPos(*this, source, name);
}
v3d_CUtilPtr<v3d_CEngInst> v3d_CEngImpState::NewInst(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    return new v3d_CEngImpInst(*this, source, name);
}
v3d_CUtilPtr<v3d_CEngBox> v3d_CEngImpState::NewBox(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    return new v3d_CEngImpBox(*this, source, name);
}
v3d_CUtilPtr<v3d_CEngSound> v3d_CEngImpState::NewSound(const v3d_CUtilStr& source, const v3d_CUtilStr& name) {
    return new v3d_CEngImpSound(*this, source, name);
}
v3d_CEngPos* v3d_CEngImpState::FindPos(int id) {
    return m_posMgr.Find(id);
}
v3d_CEngPos* v3d_CEngImpState::FindPosIncarn(int id, int incarn) {
    v3d_CEngImpPos* pos = m_posMgr.Find(id);
    // The id alone is not enough: if the position now under id 5 has incarnation 2, asking for id
    // 5 with incarnation 1 answers null.
    return pos != nullptr && pos->GetIncarn() == incarn ? pos : nullptr;
}
v3d_CEngInst* v3d_CEngImpState::FindInst(int id) {
    return m_instMgr.Find(id);
}
v3d_CEngBox* v3d_CEngImpState::FindBox(int id) {
    return m_boxMgr.Find(id);
}
