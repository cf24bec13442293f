/// The stages of one state pipeline that hold a scene, as an engine state or a client image's own
/// pipeline has them, and the seam through which a client image hands the ones that answer for it to
/// its view contexts and sound ports (`v3d_CEngViewHost`).
///
/// A set holds counted references, so a stage lives while any set names it; a set without a store
/// stands for no scene at all (a client image before a state is attached), and the other members are
/// then null as well. Main thread only, like the pipeline.
#pragma once

#include "eng/emp/def_mgr.h"
#include "eng/emp/fan_out.h"
#include "eng/emp/sim_stage.h"
#include "eng/emp/store.h"
#include "eng/emp/tracker.h"
#include "eng/emp/watch_stage.h"
#include "eng/interf/client_link.h"
#include "eng/space/inst_kind_mgr.h"
#include "eng/space/scene_access.h"
#include "eng/space/space_box.h"
#include "eng/space/space_inst.h"
#include "eng/space/space_sound.h"
#include "util/base/ptr.h"
#include "util/cont/dlist.h"

class v3d_CEngClientImage;

struct v3d_CEngSceneStages {
    /// The fan-out that every command reaches last, after the simulation: where view contexts and
    /// sound ports add their stages.
    v3d_CUtilPtr<v3d_CEngEmpDistrib> distrib;
    v3d_CUtilPtr<v3d_CEngEmpStore> store;
    v3d_CUtilPtr<v3d_CEngEmpPosGenDefMgr> posGenDefs;
    /// The simulation that answers the queries.
    v3d_CUtilPtr<v3d_CEngEmpSim> sim;
    v3d_CUtilPtr<v3d_CEngEmpDep> dep;
    v3d_CUtilPtr<v3d_CEngEmpShaderDefMgr> shaderDefs;
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> modelDefs;
    v3d_CUtilPtr<v3d_CEngEmpTexDefMgr> texDefs;
    v3d_CUtilPtr<v3d_CEngEmpModelInstMgr> modelInsts;
    v3d_CUtilPtr<v3d_CEngEmpWaveDataMgr> waveDefs;
    v3d_CUtilPtr<v3d_CEngEmpInstKindMgr> kinds;
    v3d_CUtilPtr<v3d_CEngEmpSpaceInst> insts;
    v3d_CUtilPtr<v3d_CEngEmpSpaceBox> boxes;
    v3d_CUtilPtr<v3d_CEngEmpSpaceSound> sounds;
    /// The scene query object over the registries, where sound ports find the sounds near a listener.
    v3d_CUtilPtr<v3d_CEngEmpAccess> query;
    v3d_CUtilPtr<v3d_CEngEmpWatch> watch;

    bool HasScene() const noexcept { return static_cast<bool>(store); }
};

/// What view contexts and sound ports need of the client image they are made on. The image lists
/// them through the nodes they embed (each node's owner is the view context or the port) and tells
/// each one whenever its stages change.
class v3d_CEngViewHost {
public:
    virtual ~v3d_CEngViewHost() = default;

    /// The client image itself, which the view context or port holds counted; also its query object.
    virtual v3d_CEngClientImage& GetHostImage() = 0;
    /// The stages now answering for the image; without a scene while no state is attached.
    virtual const v3d_CEngSceneStages& GetHostStages() = 0;
    virtual v3d_EngImageFlag GetHostFlags() = 0;
    virtual v3d_CUtilDList& GetViewCtxList() = 0;
    virtual v3d_CUtilDList& GetSoundPortList() = 0;
};
