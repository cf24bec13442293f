// The holder actor of the motion tests: one actor that answers the engine state, its response
// registry, the character's position and its box, as the state and position actors would.
#pragma once

#include "comp/core/comp_table.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "mod/core/mod_fixture.h"
#include "mod/engbase/resp_registry.h"

namespace {

/// Answers "get_stateobj", "get_respobj", "get_posobj" and "get_boxobj"; logs as a probe.
class WorldHolder : public Probe {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state.Get();
        if (cmd == "get_respobj") return resp.Get();
        if (cmd == "get_posobj") return pos.Get();
        if (cmd == "get_boxobj") return box.Get();
        return Probe::objCall(info, sender, cmd);
    }

    v3d_CUtilPtr<v3d_CEngState> state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> resp;
    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngBox> box;
};

constexpr v3d_CompTableEntry kMotionTestActors[] = {v3d_CompEntry<WorldHolder>("world")};

v3d_CCompModuleEntry* MotionTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("mtest", kMotionTestActors);
    return module.Admit(buildTag);
}

}  // namespace
