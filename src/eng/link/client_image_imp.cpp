/*
 * Feeds a client's view of the scene from arriving state commands or from a state in the same
 * process, and lets the client steer parts of it. In received mode the constructor chains the
 * stages once; `Receive` and `AdvanceLocalTime` then enter at `m_entry` and pass down the chain.
 * In direct mode `m_entry`, `m_receivedSim` and `m_interp` stay null, and `AttachState` exchanges
 * the stages instead. Both ways fill `m_stages` and then call `TakeStages`, which must follow
 * every change there, because the inherited query members are separate copies.
 */
#include "eng/link/client_image_imp.h"

#include "eng/emp/cmd_stream.h"
#include "eng/interf/gfx_env.h"
#include "eng/link/client_link_imp.h"
#include "eng/link/state_stages.h"
#include "eng/view/sound_port_imp.h"
#include "eng/view/view_ctx.h"

v3d_CEngImpClientImage::v3d_CEngImpClientImage(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                               v3d_CUtilMemStack* memStack, v3d_CDrvResMgr* resMgr,
                                               v3d_CEngImpClientLink* link, v3d_EngImageFlag flags,
                                               const v3d_CEngDefFactories& factories, bool direct)
    : m_link(link), m_info(info), m_flags(flags), m_direct(direct) {
    // Inherited members, so they cannot stand in the initializer list. `BuildPipeline` reads all
    // three and must come after them.
    m_handler = handler;
    m_memStack = memStack;
    m_sceneQueryFlag = false;
    if (!m_direct) BuildPipeline(resMgr, factories);
    // Last: on a joined pair the evaluator may attach a state before this returns.
    m_id = m_link->OpenImage(this);
}

v3d_CEngImpClientImage::~v3d_CEngImpClientImage() {
    // Runs in the destructor body, while `m_link` still holds the link; members are released only
    // afterwards.
    m_link->CloseImage(m_id);
}

// Each stage is made before those that take its pointer: the definition managers before both
// simulations and the model instances, the kinds before the instances, and the four spatial stages
// before the query object. Keep that order when adding a stage.
void v3d_CEngImpClientImage::BuildPipeline(v3d_CDrvResMgr* resMgr, const v3d_CEngDefFactories& factories) {
    v3d_CUtilMsgHandler* handler = m_handler.Get();
    m_entry = new v3d_CEngEmpExecBlock(resMgr);
    // The tail of the chain so far: the entry block, or the time filter if there is one. The first
    // fan-out hangs behind whichever it is.
    v3d_CEngEmpDelegate* beforeFanOut = m_entry.Get();
    if (v3d_EngHasImageFlag(m_flags, v3d_EngImageFlag::SimTimeOnly)) {
        m_simTimeOnly = new v3d_CEngEmpOnlySimTime;
        m_entry->SetTarget(m_simTimeOnly.Get());
        beforeFanOut = m_simTimeOnly.Get();
    }
    m_received = new v3d_CEngEmpDistrib;
    beforeFanOut->SetTarget(m_received.Get());

    v3d_CEngSceneStages& s = m_stages;
    s.posGenDefs = new v3d_CEngEmpPosGenDefMgr(handler, factories.posGen);
    m_received->AddTarget(s.posGenDefs.Get());
    s.modelDefs = new v3d_CEngEmpModelDefMgr(handler, factories.model);
    m_received->AddTarget(s.modelDefs.Get());
    // The received clock drives what physics states arrive; nothing here evaluates final data only.
    m_receivedSim = new v3d_CEngEmpSim(handler, m_memStack.Get(), s.posGenDefs.Get(), s.modelDefs.Get(), nullptr,
                                       {.localFollowsSim = true, .finalData = false});
    m_received->AddTarget(m_receivedSim.Get());

    // Without interpolation the received simulation and the first fan-out also serve as the
    // display ones, so the later stages join `m_received`. `m_interp` then stays null, which is
    // why each use of it below is guarded.
    if (v3d_EngHasImageFlag(m_flags, v3d_EngImageFlag::NoInterp)) {
        s.sim = m_receivedSim;
        s.distrib = m_received;
    } else {
        // The second simulation shares the definition managers but runs behind the interpolation,
        // so the display can lag while `m_receivedSim` still answers for the newest positions.
        m_interp = new v3d_CEngEmpInterp;
        m_received->AddTarget(m_interp.Get());
        s.sim = new v3d_CEngEmpSim(handler, m_memStack.Get(), s.posGenDefs.Get(), s.modelDefs.Get(), nullptr,
                                   {.localFollowsSim = false, .finalData = false});
        m_interp->SetTarget(s.sim.Get());
        s.distrib = new v3d_CEngEmpDistrib;
        s.sim->SetTarget(s.distrib.Get());
    }

    s.store = new v3d_CEngEmpStore;
    s.distrib->AddTarget(s.store.Get());
    s.dep = new v3d_CEngEmpDep;
    s.distrib->AddTarget(s.dep.Get());
    s.modelInsts = new v3d_CEngEmpModelInstMgr(handler, s.modelDefs.Get());
    s.distrib->AddTarget(s.modelInsts.Get());
    s.shaderDefs = new v3d_CEngEmpShaderDefMgr(handler, factories.shader);
    s.distrib->AddTarget(s.shaderDefs.Get());
    // The spatial stages read the scene through this image's access part, which outlives them.
    s.kinds = new v3d_CEngEmpInstKindMgr(*this, m_sceneQueryFlag);
    s.distrib->AddTarget(s.kinds.Get());
    s.texDefs = new v3d_CEngEmpTexDefMgr(handler, factories.tex);
    s.distrib->AddTarget(s.texDefs.Get());
    s.waveDefs = new v3d_CEngEmpWaveDataMgr(handler, factories.wave);
    s.distrib->AddTarget(s.waveDefs.Get());
    s.insts = new v3d_CEngEmpSpaceInst(*this, *s.kinds, m_sceneQueryFlag);
    s.distrib->AddTarget(s.insts.Get());
    s.boxes = new v3d_CEngEmpSpaceBox(*this);
    s.distrib->AddTarget(s.boxes.Get());
    s.sounds = new v3d_CEngEmpSpaceSound(*this);
    s.distrib->AddTarget(s.sounds.Get());
    // Not added to the fan-out: it receives no commands and works from the four stages passed
    // here.
    s.query = new v3d_CEngEmpAccess(*this, s.kinds.Get(), s.insts.Get(), s.boxes.Get(), s.sounds.Get());
    s.watch = new v3d_CEngEmpWatch;
    s.distrib->AddTarget(s.watch.Get());
    TakeStages();
}

// A stage that is null in `m_stages` becomes null here too, so emptying `m_stages` and calling
// this detaches the queries. `posGenDefs` and `distrib` have no query member and are reached
// through `m_stages` alone.
void v3d_CEngImpClientImage::TakeStages() {
    m_store = m_stages.store;
    m_shaderDefs = m_stages.shaderDefs;
    m_modelDefs = m_stages.modelDefs;
    m_modelInsts = m_stages.modelInsts;
    m_texDefs = m_stages.texDefs;
    m_sim = m_stages.sim;
    m_dep = m_stages.dep;
    m_waveDefs = m_stages.waveDefs;
    m_kinds = m_stages.kinds;
    m_insts = m_stages.insts;
    m_boxes = m_stages.boxes;
    m_sounds = m_stages.sounds;
    m_query = m_stages.query;
    m_watch = m_stages.watch;
}

void v3d_CEngImpClientImage::AttachState(v3d_CEngState* state) {
    // Cleared first, so that null or a state of another class leaves the image without stages
    // instead of with the former ones. The cast of a null pointer gives null and needs no check of
    // its own.
    m_state = nullptr;
    m_stages = {};
    if (auto* imp = dynamic_cast<v3d_CEngImpState*>(state)) {
        m_state = state;
        v3d_EngLinkGetStateStages(*imp, m_stages);
    }
    TakeStages();
    // After `TakeStages`, since views and ports that follow the change must find the new stages,
    // not the old.
    TellViews();
}

// Also runs when the image has just lost its state, so `Rebind` and `Connect` are called with
// empty stages as well.
void v3d_CEngImpClientImage::TellViews() {
    for (v3d_CUtilDListNode& node : m_viewCtxs) node.GetOwner<v3d_CEngImpViewCtx>()->Rebind();
    for (v3d_CUtilDListNode& node : m_soundPorts) node.GetOwner<v3d_CEngImpSoundPort>()->Connect();
}

void v3d_CEngImpClientImage::Receive(v3d_CUtilStream& commands) {
    // A direct image has no entry block and leaves the stream unread.
    if (m_entry) EngEmp_ReadAllCommands(m_info, *m_entry, commands);
}

void v3d_CEngImpClientImage::AdvanceLocalTime(float dt) {
    if (m_entry) m_entry->AdvanceLocalTime(dt);
}

void v3d_CEngImpClientImage::Snap() {
    if (m_interp) m_interp->Snap();
}

float v3d_CEngImpClientImage::GetDelay() {
    return m_interp ? m_interp->GetDelay() : 0.0F;
}

v3d_CUtilPtr<v3d_CEngViewCtx> v3d_CEngImpClientImage::CreateViewCtx(const v3d_CUtilStr& /*info*/,
                                                                    v3d_CEngGfxEnv* gfxEnv) {
    // Callers must expect null: no view context is made without a graphics environment that has an
    // engine.
    if (gfxEnv == nullptr || !gfxEnv->gfxEng) return nullptr;
    return v3d_CUtilPtr<v3d_CEngViewCtx>(new v3d_CEngImpViewCtx(*this, m_memStack.Get(), gfxEnv));
}

v3d_CUtilPtr<v3d_CEngSoundPort> v3d_CEngImpClientImage::CreateSoundPort(const v3d_CUtilStr& /*info*/,
                                                                        v3d_CDrvSoundEng* driver, int excludeMask) {
    return v3d_CUtilPtr<v3d_CEngSoundPort>(new v3d_CEngImpSoundPort(*this, driver, excludeMask));
}

v3d_EngTranslQuatf v3d_CEngImpClientImage::GetNewestPosTransf(int posId) {
    // Taken ahead of the interpolation, so it can differ from the displayed position. With
    // `NoInterp` both branches would ask the same simulation; the second one serves direct images
    // with a state.
    if (m_receivedSim) return m_receivedSim->GetPosTotalTransf(posId);
    if (m_stages.sim) return m_stages.sim->GetPosTotalTransf(posId);
    return {};
}

v3d_EngTranslQuatf v3d_CEngImpClientImage::GetPosOffset(int posId) {
    // Offsets and corrections live in the interpolation stage. Without one the offset reads as
    // identity, and the two setters below drop their values.
    return m_interp ? m_interp->GetPosOffset(posId) : v3d_EngTranslQuatf::Identity();
}

void v3d_CEngImpClientImage::SetPosOffset(int posId, const v3d_EngTranslQuatf& offset) {
    if (m_interp) m_interp->SetPosOffset(posId, offset);
}

void v3d_CEngImpClientImage::CorrectPos(int posId, const v3d_EngTranslQuatf& correction) {
    if (m_interp) m_interp->CorrectPos(posId, correction);
}

v3d_CEngEmpSim* v3d_CEngImpClientImage::SteeredSim(int modeId) {
    // The index test comes first because `m_modeMarks` grows only in `SetModeCtrl`; an id never
    // passed there may lie outside it. The mode setters below do nothing when this returns null.
    if (!m_modeMarks.IsValidIdx(modeId) || m_modeMarks[modeId] == 0) return nullptr;
    if (!m_stages.sim || !m_stages.store || m_stages.store->GetMode(modeId) == nullptr) return nullptr;
    return m_stages.sim.Get();
}

void v3d_CEngImpClientImage::SetModeCtrl(int modeId, int flag) {
    // Mode ids start at 1; lower ones are ignored.
    if (modeId <= 0) return;
    if (modeId >= m_modeMarks.GetCount()) m_modeMarks.SetCount(modeId + 1);
    // The flag is inverted: 0 switches client-side steering on, any other value switches it off.
    // `SetModeCtrl(5, 0)` on an empty array grows it to 6 entries and stores 1 at index 5.
    m_modeMarks[modeId] = flag == 0 ? 1 : 0;
}

void v3d_CEngImpClientImage::SetModeEnable(int modeId, bool on) {
    if (v3d_CEngEmpSim* sim = SteeredSim(modeId)) sim->SetModeEnable(modeId, on);
}

void v3d_CEngImpClientImage::SetModePhase(int modeId, float phase) {
    if (v3d_CEngEmpSim* sim = SteeredSim(modeId)) sim->JumpModePhase(modeId, phase);
}

void v3d_CEngImpClientImage::SetModeVel(int modeId, float vel) {
    if (v3d_CEngEmpSim* sim = SteeredSim(modeId)) sim->SetModeVel(modeId, vel);
}

void v3d_CEngImpClientImage::SetModeTarget(int modeId, float target) {
    // The current phase comes from the image's own query and is read only once a steerable
    // simulation is found.
    if (v3d_CEngEmpSim* sim = SteeredSim(modeId)) sim->SetModeTarget(modeId, target, GetModePhase(modeId));
}

void v3d_CEngImpClientImage::SetModeTargetShortest(int modeId, float /*unused*/) {
    // The passed value plays no part: the target the mode already has is set again, together with
    // its current phase.
    if (v3d_CEngEmpSim* sim = SteeredSim(modeId))
        sim->SetModeTarget(modeId, GetModeTarget(modeId), GetModePhase(modeId));
}
