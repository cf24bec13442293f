/*
 * Gathers the stages of an engine state into one set, clearing the set first so that nothing of an
 * earlier state stays behind.
 */
#include "eng/link/state_stages.h"

void v3d_EngLinkGetStateStages(v3d_CEngImpState& state, v3d_CEngSceneStages& out) {
    out = {};
    // Null when the simulation's target is not a distributor, so a caller that needs it has to
    // check.
    out.distrib = dynamic_cast<v3d_CEngEmpDistrib*>(state.GetSim().GetTarget());
    out.store = state.m_store;
    out.posGenDefs = &state.GetPosGenDefs();
    out.sim = state.m_sim;
    out.dep = state.m_dep;
    out.shaderDefs = state.m_shaderDefs;
    out.modelDefs = state.m_modelDefs;
    out.texDefs = state.m_texDefs;
    out.modelInsts = state.m_modelInsts;
    out.waveDefs = state.m_waveDefs;
    out.kinds = state.m_kinds;
    out.insts = state.m_insts;
    out.boxes = state.m_boxes;
    out.sounds = state.m_sounds;
    out.query = state.m_query;
    out.watch = state.m_watch;
}
