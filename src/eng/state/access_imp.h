/// The query interface over the stages of a state pipeline: the one implementation of
/// `v3d_CEngAccessInt`, shared by the engine state and the client image, which fill its members with
/// their own stages.
///
/// Every member is a counted reference and may be empty (a client image before a state is attached):
/// an operation whose stage is missing answers its empty result, as every operation does for an id
/// without a record or an index outside a list; without the scene query object the two picks and
/// `TestPoint` answer true (nothing in the way). No operation reports an error or changes the scene;
/// simulated reads bring the mode or position to the clocks.
///
/// The access part is also what the kind stage, the spatial registries and the scene query object read
/// of the scene (`v3d_CEngSpaceSource`): the owner makes them with the access part as their source,
/// which must outlive them, as it does when they are its own members. Single-threaded.
#pragma once

#include "eng/emp/def_mgr.h"
#include "eng/emp/sim_stage.h"
#include "eng/emp/store.h"
#include "eng/emp/tracker.h"
#include "eng/emp/watch_stage.h"
#include "eng/interf/access_int.h"
#include "eng/space/scene_access.h"
#include "eng/space/space_source.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/mem/mem_stack.h"

class v3d_CEngImpAccess : public virtual v3d_CEngAccessInt, public v3d_CEngSpaceSource {
public:
    v3d_CEngImpAccess() = default;
    v3d_CEngImpAccess(const v3d_CEngImpAccess&) = delete;
    v3d_CEngImpAccess& operator=(const v3d_CEngImpAccess&) = delete;
    ~v3d_CEngImpAccess() override;

    V3D_ENG_ACCESS_QUERIES(V3D_ENG_ACCESS_DECLARE_OVERRIDE)

    // What the spatial stages read; the operations of the same name above serve both.
    bool GetInst(int id, v3d_CEngSpaceInstData& out) override;
    bool GetBox(int id, v3d_CEngSpaceBoxData& out) override;
    bool GetSound(int id, v3d_CEngSpaceSoundData& out) override;
    void AddPosNotify(int posId, v3d_CUtilNotify& observer) override;
    void VisitInstChildren(int instId, v3d_CEngSpaceIdVisitor& visitor) override;

    /// Empties every member, from the last to the first.
    void ClearAccess();

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    /// Handed to the scene queries together with the temporary allocator.
    bool m_sceneQueryFlag = false;
    v3d_CUtilPtr<v3d_CEngEmpStore> m_store;
    v3d_CUtilPtr<v3d_CEngEmpShaderDefMgr> m_shaderDefs;
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> m_modelDefs;
    v3d_CUtilPtr<v3d_CEngEmpModelInstMgr> m_modelInsts;
    v3d_CUtilPtr<v3d_CEngEmpTexDefMgr> m_texDefs;
    v3d_CUtilPtr<v3d_CEngEmpSim> m_sim;
    v3d_CUtilPtr<v3d_CEngEmpDep> m_dep;
    v3d_CUtilPtr<v3d_CEngEmpWaveDataMgr> m_waveDefs;
    v3d_CUtilPtr<v3d_CEngEmpInstKindMgr> m_kinds;
    v3d_CUtilPtr<v3d_CEngEmpSpaceInst> m_insts;
    v3d_CUtilPtr<v3d_CEngEmpSpaceBox> m_boxes;
    v3d_CUtilPtr<v3d_CEngEmpSpaceSound> m_sounds;
    v3d_CUtilPtr<v3d_CEngEmpWatch> m_watch;
    v3d_CUtilPtr<v3d_CEngEmpAccess> m_query;
};
