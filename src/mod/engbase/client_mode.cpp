#include "mod/engbase/client_mode.h"

#include "frm/actor/config.h"

namespace {

constexpr float kLargest = 3.4028235e38F;

// A command without argument: the image operation and its value. "set_phase_other" and
// "set_target_other" pick 0 or 1 by the current phase instead.
enum class Op : std::uint8_t { Ctrl, Enable, Phase, Target, Shortest, PhaseOther, TargetOther };

struct CallRow {
    const char* cmd;
    Op op;
    float value;
};

constexpr CallRow kCalls[] = {
    {"set_ctrl_on", Op::Ctrl, 1},
    {"set_ctrl_off", Op::Ctrl, 0},
    {"set_enable_on", Op::Enable, 1},
    {"set_enable_off", Op::Enable, 0},
    {"set_phase_start", Op::Phase, 0},
    {"set_phase_end", Op::Phase, 1},
    {"set_phase_other", Op::PhaseOther, 0},
    {"play_forw", Op::Target, kLargest},
    {"play_back", Op::Target, -kLargest},
    {"set_target_start", Op::Target, 0},
    {"set_target_end", Op::Target, 1},
    {"set_target_back", Op::Target, -1},
    {"set_target_other", Op::TargetOther, 0},
    {"set_target_shortest_start", Op::Shortest, 0},
};

struct FloatRow {
    const char* cmd;
    void (v3d_CEngClientImage::*set)(int, float);
};

constexpr FloatRow kFloats[] = {
    {"set_phase", &v3d_CEngClientImage::SetModePhase},
    {"set_vel", &v3d_CEngClientImage::SetModeVel},
    {"set_target", &v3d_CEngClientImage::SetModeTarget},
    {"set_target_shortest", &v3d_CEngClientImage::SetModeTargetShortest},
};

}  // namespace

void v3d_CModEngBaseClientMode::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
    m_modeId = 0;
}

v3d_CEngClientImage* v3d_CModEngBaseClientMode::Steered() const {
    return m_modeId != 0 ? m_image.Get() : nullptr;
}

void v3d_CModEngBaseClientMode::call(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "reset") return void(m_modeId = 0);
    for (const CallRow& row : kCalls) {
        if (cmd != row.cmd) continue;
        v3d_CEngClientImage* image = Steered();
        if (image == nullptr) return;
        const int id = m_modeId;
        // Past the middle the other end is the start.
        const float other = image->GetModePhase(id) > 0.5F ? 0.0F : 1.0F;
        switch (row.op) {
            case Op::Ctrl: return image->SetModeCtrl(id, static_cast<int>(row.value));
            case Op::Enable: return image->SetModeEnable(id, row.value != 0);
            case Op::Phase: return image->SetModePhase(id, row.value);
            case Op::Target: return image->SetModeTarget(id, row.value);
            case Op::Shortest: return image->SetModeTargetShortest(id, row.value);
            case Op::PhaseOther: return image->SetModePhase(id, other);
            case Op::TargetOther: return image->SetModeTarget(id, other);
        }
        return;
    }
    v3d_CModEngUtilTransfBase::call(info, sender, cmd);
}

void v3d_CModEngBaseClientMode::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    if (cmd == "set_modeid") return void(m_modeId = param);
    if (cmd == "set_modeid_ctrl_on") {
        m_modeId = param;
        if (v3d_CEngClientImage* image = Steered()) image->SetModeCtrl(m_modeId, 1);
        return;
    }
    v3d_CModEngUtilTransfBase::callInt(info, sender, cmd, param);
}

void v3d_CModEngBaseClientMode::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    for (const FloatRow& row : kFloats) {
        if (cmd != row.cmd) continue;
        if (v3d_CEngClientImage* image = Steered()) (image->*row.set)(m_modeId, param);
        return;
    }
    v3d_CModEngUtilTransfBase::callFloat(info, sender, cmd, param);
}

void v3d_CModEngBaseClientMode::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    if (cmd == "set_clientimageobj") return m_image.Set(dynamic_cast<v3d_CEngClientImage*>(param));
    v3d_CModEngUtilTransfBase::callObj(info, sender, cmd, param);
}

v3d_FrmTranslQuatf v3d_CModEngBaseClientMode::GetTransf(v3d_CFrmActor* requester) {
    return GetTransfUnsupported(requester);
}

void v3d_CModEngBaseClientMode::UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) {
    UpdateTransfUnsupported(requester, transf);
}
