/// The ten kinds of object of the scene state and which object each state command concerns: the
/// object it creates, destroys or changes, named by kind and by the command's first argument, the id.
///
/// Stages that treat every kind alike (the watch stage, the dependency tracker, the change delta)
/// derive their handling from this one classification instead of listing commands again. Commands
/// that name no object (the clocks, `Reset`, `SetResBase`, `ExecBlock`, the alias operations) are
/// `v3d_EngEmpRole::None`. Pure values; nothing here fails.
#pragma once

#include <array>
#include <string_view>

#include "eng/interf/emp_commands.h"

/// The kinds in the order in which the state lists them: definitions first, then what refers to them.
enum class v3d_EngEmpKind : int { Shader, Model, Wave, PosGen, Tex, Mode, Pos, Inst, Box, Sound };

inline constexpr int v3d_EngEmpKindCount = 10;

/// Every kind, in the order above, for range-for.
inline constexpr std::array<v3d_EngEmpKind, v3d_EngEmpKindCount> v3d_EngEmpKinds = {
    v3d_EngEmpKind::Shader, v3d_EngEmpKind::Model, v3d_EngEmpKind::Wave, v3d_EngEmpKind::PosGen, v3d_EngEmpKind::Tex,
    v3d_EngEmpKind::Mode,   v3d_EngEmpKind::Pos,   v3d_EngEmpKind::Inst, v3d_EngEmpKind::Box,    v3d_EngEmpKind::Sound};

constexpr int v3d_EngEmpKindIndex(v3d_EngEmpKind kind) noexcept {
    return static_cast<int>(kind);
}

/// The kind's name as the store's reports spell it ("Tex", "Mode", "Pos", ...).
constexpr std::string_view v3d_EngEmpKindName(v3d_EngEmpKind kind) noexcept {
    constexpr std::array<std::string_view, v3d_EngEmpKindCount> names = {"Shader", "Model", "Wave", "PosGen", "Tex",
                                                                         "Mode",   "Pos",   "Inst", "Box",    "Sound"};
    return names[static_cast<std::size_t>(kind)];
}

enum class v3d_EngEmpRole : int { None, Create, Destroy, Change };

/// What a command does to which kind of object; the kind means nothing for `None`.
struct v3d_CEngEmpCmdObject {
    v3d_EngEmpRole role = v3d_EngEmpRole::None;
    v3d_EngEmpKind kind = v3d_EngEmpKind::Shader;
};

/// The object of a command that travels in a stream; the three local operations name none.
constexpr v3d_CEngEmpCmdObject v3d_EngEmpCommandObject(v3d_EngEmpCode code) noexcept {
    using enum v3d_EngEmpCode;
    using K = v3d_EngEmpKind;
    constexpr auto create = [](K k) { return v3d_CEngEmpCmdObject{v3d_EngEmpRole::Create, k}; };
    constexpr auto destroy = [](K k) { return v3d_CEngEmpCmdObject{v3d_EngEmpRole::Destroy, k}; };
    constexpr auto change = [](K k) { return v3d_CEngEmpCmdObject{v3d_EngEmpRole::Change, k}; };
    // No default: the compiler insists that every command byte is placed here.
    switch (code) {
        case Reset:
        case SetResBase:
        case ExecBlock:
        case AdvanceSimTime: return {};
        case CreateShader: return create(K::Shader);
        case DestroyShader: return destroy(K::Shader);
        case CreateModel: return create(K::Model);
        case DestroyModel: return destroy(K::Model);
        case CreateWave: return create(K::Wave);
        case DestroyWave: return destroy(K::Wave);
        case CreatePosGen: return create(K::PosGen);
        case DestroyPosGen: return destroy(K::PosGen);
        case CreateTex: return create(K::Tex);
        case DestroyTex: return destroy(K::Tex);
        case TexGoto:
        case TexPlayFrom: return change(K::Tex);
        case CreateMode: return create(K::Mode);
        case DestroyMode: return destroy(K::Mode);
        case SetModeEnable:
        case SetModeProperty:
        case JumpModePhase:
        case MarkModeJump:
        case SetModeVel:
        case SetModeTarget: return change(K::Mode);
        case CreatePos: return create(K::Pos);
        case DestroyPos: return destroy(K::Pos);
        case SetPosEnable:
        case IncPosJumpCount:
        case SetPosPosGen:
        case SetPosTransf:
        case SetPosParentCount:
        case SetPosParentAt:
        case SetPosModeCount:
        case SetPosModeAt:
        case SetPosSwitchCount:
        case SetPosSwitchAt:
        case SetPosModel:
        case SetPosPhys:
        case SetPosPhysState: return change(K::Pos);
        case CreateInst: return create(K::Inst);
        case DestroyInst: return destroy(K::Inst);
        case SetInstKindBase:
        case SetInstIlkInt:
        case SetInstIlkStr:
        case SetInstGroup:
        case SetInstParamSize:
        case SetInstParamData:
        case SetInstPos:
        case SetInstParent:
        case SetInstProperty:
        case SetInstModel:
        case SetInstShader:
        case SetInstTexCount:
        case SetInstTexAt:
        case SetInstTexModeCount:
        case SetInstTexModeAt:
        case SetInstAnimModeCount:
        case SetInstAnimModeAt:
        case SetInstAnimPosCount:
        case SetInstAnimPosAt:
        case NotifyInstShader: return change(K::Inst);
        case CreateBox: return create(K::Box);
        case DestroyBox: return destroy(K::Box);
        case SetBoxIlkInt:
        case SetBoxIlkStr:
        case SetBoxPos:
        case SetBoxBounds: return change(K::Box);
        case CreateSound: return create(K::Sound);
        case DestroySound: return destroy(K::Sound);
        case SetSoundPos:
        case SetSoundWave:
        case SetSoundProperty:
        case SetSoundGroup:
        case SetSoundEffect:
        case SetSoundModeCount:
        case SetSoundModeAt:
        case SetSoundRangeSizeVolume:
        case PlaySound:
        case StopSound: return change(K::Sound);
    }
    return {};
}

/// The id argument of a command that names an object: always its first.
template <class... A>
constexpr int v3d_EngEmpCommandId(int id, const A&...) noexcept {
    return id;
}
