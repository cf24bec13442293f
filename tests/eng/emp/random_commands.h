// A seeded source of random legal state command sequences, for round trips and damaged streams.
//
// Legal means legal for every stage: commands on an object are sent only while it exists, destroys
// only for live objects, indexes and counts are small and not negative, and no `ExecBlock` is sent.
// References (parents, models, modes ...) may name objects that do not exist, as a sender may. Times
// are multiples of 1/8 so that clocks summed in doubles stay exact as floats. Ids stay in 1..12 and
// are reused after a destroy. Contexts are always `kRandomContext` and ready objects null, as a
// command reader produces them.
#pragma once

#include <array>
#include <cfloat>
#include <cstddef>
#include <random>
#include <vector>

#include "eng/interf/emp_base.h"

namespace {

constexpr const char* kRandomContext = "ctx";

// One generator should feed one target: m_live records what was created through it, so commands
// sent to a second target could name objects that target never received. Equal seeds and equal
// calls give equal sequences, which lets a test fill two stores alike.
class RandomCommands {
public:
    // The values index m_live and CreateAll loops over them, so KindCount must stay last.
    enum Kind { Shader, Model, Wave, PosGen, Tex, Mode, Pos, Inst, Box, Sound, KindCount };

    explicit RandomCommands(std::uint32_t seed) : m_rng(seed) {}

    /// Sends count commands to target.
    void Send(v3d_CEngEmpBase& target, int count) {
        for (int i = 0; i < count; ++i) SendOne(target);
    }

    /// Creates one object of every kind first, so that short sequences touch every command.
    void CreateAll(v3d_CEngEmpBase& t) {
        // Kind k gets id 1 + k, so the shader is 1, the position 7 and the sound 10, all within
        // the 12 usable ids.
        for (int k = 0; k < KindCount; ++k) Create(t, static_cast<Kind>(k), 1 + k);
    }

private:
    // Draws 0 to n - 1, and n must be at least 1. The standard leaves the method of
    // uniform_int_distribution open, so a seed may give another sequence with another standard
    // library.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    // For 30 percent, the draws 0 to 29 out of 0 to 99 count as true.
    bool Chance(int percent) { return Below(100) < percent; }
    // Eighths from 0 to 1, so a clock never runs backwards.
    float Step() { return 0.125f * static_cast<float>(Below(9)); }
    // Eighths from -2 to 2: a draw of 0 gives -16 / 8 and a draw of 32 gives 16 / 8.
    float Value() { return 0.125f * static_cast<float>(Below(33) - 16); }
    // 0 stands for no object, and 1 to 12 may be live or not. The bound has to match kIdCount.
    int Ref() { return Below(13); }
    int Small() { return Below(8); }
    // In 30 percent of the draws all bits are set; otherwise just the low 20 bits can be.
    int Bits() { return Chance(30) ? -1 : Below(1 << 20); }
    v3d_CUtilStr Text() {
        static const char* const kTexts[] = {"", "a", "name", "x y", "long text with spaces"};
        // The bound is the number of texts above and must change with them.
        return kTexts[Below(5)];
    }
    // Elements of a braced list are evaluated from left to right, so x, y and z take their draws
    // in that order.
    v3d_EngVec3f Vec() { return {Value(), Value(), Value()}; }
    v3d_EngTranslQuatf Transf() {
        // One in ten is all zero, the value the simulation answers for an invalid position.
        if (Chance(10)) return {};
        // The four quaternion parts are drawn freely and not brought to length 1.
        return {Vec(), {Value(), Value(), Value(), Value()}};
    }

    // Picks evenly among the live ids of a kind, or returns 0 when there are none; 0 is free for
    // this because ids start at 1.
    int LiveId(Kind kind) {
        std::vector<int> ids;
        for (int id = 1; id < kIdCount; ++id)
            if (m_live[kind][static_cast<std::size_t>(id)]) ids.push_back(id);
        return ids.empty() ? 0 : ids[static_cast<std::size_t>(Below(static_cast<int>(ids.size())))];
    }

    // Also runs for an id that is live already, so a target must accept a create over an existing
    // object. The id has to be below kIdCount, the length of a row in m_live.
    void Create(v3d_CEngEmpBase& t, Kind kind, int id) {
        const v3d_CUtilStr ctx = kRandomContext;
        const v3d_CUtilStr name = Text();
        switch (kind) {
            case Shader: t.CreateShader(id, ctx, name, nullptr); break;
            case Model: t.CreateModel(id, ctx, name, nullptr); break;
            case Wave: t.CreateWave(id, ctx, name, nullptr); break;
            case PosGen: t.CreatePosGen(id, ctx, name); break;
            case Tex: t.CreateTex(id, ctx, name, nullptr); break;
            case Mode: t.CreateMode(id, ctx, name); break;
            case Pos: t.CreatePos(id, Below(1000), ctx, name); break;
            case Inst: t.CreateInst(id, ctx, name); break;
            case Box: t.CreateBox(id, ctx, name); break;
            case Sound: t.CreateSound(id, ctx, name); break;
            default: break;
        }
        m_live[kind][static_cast<std::size_t>(id)] = true;
    }

    // SendOne passes an id from LiveId, so the object exists. Clearing the flag keeps later
    // commands off it until the id is created again.
    void Destroy(v3d_CEngEmpBase& t, Kind kind, int id) {
        switch (kind) {
            case Shader: t.DestroyShader(id); break;
            case Model: t.DestroyModel(id); break;
            case Wave: t.DestroyWave(id); break;
            case PosGen: t.DestroyPosGen(id); break;
            case Tex: t.DestroyTex(id); break;
            case Mode: t.DestroyMode(id); break;
            case Pos: t.DestroyPos(id); break;
            case Inst: t.DestroyInst(id); break;
            case Box: t.DestroyBox(id); break;
            case Sound: t.DestroySound(id); break;
            default: break;
        }
        m_live[kind][static_cast<std::size_t>(id)] = false;
    }

    // One roll from 0 to 99 picks the sort of command: 6 percent simulation time, 3 percent local
    // time, 1 percent resource base, 10 percent creates, 5 percent destroys, and 75 percent for
    // changes to a live object. Destroys and changes turn into a create when no object of the kind
    // is live: a roll of 22 for boxes with none alive creates a box.
    void SendOne(v3d_CEngEmpBase& t) {
        const int roll = Below(100);
        if (roll < 6) return t.AdvanceSimTime(Step());
        if (roll < 9) return t.AdvanceLocalTime(Step());
        if (roll < 10) return t.SetResBase(Text());
        const Kind kind = static_cast<Kind>(Below(KindCount));
        if (roll < 20) return Create(t, kind, 1 + Below(kIdCount - 1));
        const int id = LiveId(kind);
        if (id == 0) return Create(t, kind, 1 + Below(kIdCount - 1));
        if (roll < 25) return Destroy(t, kind, id);
        switch (kind) {
            case Tex: return Texture(t, id);
            case Mode: return ModeCommand(t, id);
            case Pos: return Position(t, id);
            case Inst: return Instance(t, id);
            case Box: return BoxCommand(t, id);
            case Sound: return SoundCommand(t, id);
            // Shaders, models, waves and position generators get no setter here, so a live one is
            // created again under a newly drawn name.
            default: return Create(t, kind, id);
        }
    }

    void Texture(v3d_CEngEmpBase& t, int id) {
        if (Chance(50)) return t.TexGoto(id, Value());
        t.TexPlayFrom(id, Value());
    }

    void ModeCommand(v3d_CEngEmpBase& t, int id) {
        switch (Below(6)) {
            case 0: return t.SetModeEnable(id, Chance(70));
            case 1: return t.SetModeProperty(id, Below(4));
            case 2: return t.JumpModePhase(id, Value());
            case 3: return t.MarkModeJump(id);
            case 4: return t.SetModeVel(id, Value());
            default: {
                // Ten percent each go to FLT_MAX and -FLT_MAX, targets that a mode cannot reach in
                // a short run; the rest lie within -2 to 2.
                const float target = Chance(20) ? (Chance(50) ? FLT_MAX : -FLT_MAX) : Value();
                return t.SetModeTarget(id, target, Value());
            }
        }
    }

    // The bound equals the number of cases with default counted, so each is equally likely; a new
    // command needs both a case and a larger bound. ModeCommand, Instance, BoxCommand and
    // SoundCommand follow the same pattern.
    void Position(v3d_CEngEmpBase& t, int id) {
        switch (Below(13)) {
            case 0: return t.SetPosEnable(id, Chance(70));
            case 1: return t.IncPosJumpCount(id);
            case 2: return t.SetPosPosGen(id, Ref());
            case 3: return t.SetPosTransf(id, Transf());
            case 4: return t.SetPosParentCount(id, Small());
            case 5: return t.SetPosParentAt(id, Small(), Ref());
            case 6: return t.SetPosModeCount(id, Small());
            case 7: return t.SetPosModeAt(id, Small(), Ref());
            case 8: return t.SetPosSwitchCount(id, Small());
            case 9: return t.SetPosSwitchAt(id, Small(), Bits());
            case 10: return t.SetPosModel(id, Ref());
            case 11: return t.SetPosPhys(id, Text());
            default: return t.SetPosPhysState(id, Transf(), Transf());
        }
    }

    void Instance(v3d_CEngEmpBase& t, int id) {
        switch (Below(20)) {
            case 0: return t.SetInstKindBase(id, Bits());
            case 1: return t.SetInstIlkInt(id, Bits());
            case 2: return t.SetInstIlkStr(id, Text());
            case 3: return t.SetInstGroup(id, Bits());
            case 4: return t.SetInstParamSize(id, Below(48));
            case 5: {
                // One to 24 bytes go to an offset of 0 to 39, so a write can end as late as byte
                // 63, past any size that case 4 sets (47 at most).
                std::vector<std::byte> data(static_cast<std::size_t>(1 + Below(24)));
                for (std::byte& b : data) b = static_cast<std::byte>(Below(256));
                return t.SetInstParamData(id, Below(40), data);
            }
            case 6: return t.SetInstPos(id, Ref());
            case 7: return t.SetInstParent(id, Ref());
            case 8: return t.SetInstProperty(id, Bits());
            case 9: return t.SetInstModel(id, Ref());
            case 10: return t.SetInstShader(id, Ref());
            case 11: return t.SetInstTexCount(id, Small());
            case 12: return t.SetInstTexAt(id, Small(), Ref());
            case 13: return t.SetInstTexModeCount(id, Small());
            case 14: return t.SetInstTexModeAt(id, Small(), Ref());
            case 15: return t.SetInstAnimModeCount(id, Small());
            case 16: return t.SetInstAnimModeAt(id, Small(), Ref());
            case 17: return t.SetInstAnimPosCount(id, Small());
            case 18: return t.SetInstAnimPosAt(id, Small(), Ref());
            default: return t.NotifyInstShader(id);
        }
    }

    void BoxCommand(v3d_CEngEmpBase& t, int id) {
        switch (Below(4)) {
            case 0: return t.SetBoxIlkInt(id, Bits());
            case 1: return t.SetBoxIlkStr(id, Text());
            case 2: return t.SetBoxPos(id, Ref());
            default: return t.SetBoxBounds(id, Vec(), Vec());
        }
    }

    void SoundCommand(v3d_CEngEmpBase& t, int id) {
        switch (Below(10)) {
            case 0: return t.SetSoundPos(id, Ref());
            case 1: return t.SetSoundWave(id, Ref());
            case 2: return t.SetSoundProperty(id, Below(2));
            case 3: return t.SetSoundGroup(id, Bits());
            case 4: return t.SetSoundEffect(id, Text());
            case 5: return t.SetSoundModeCount(id, Small());
            case 6: return t.SetSoundModeAt(id, Small(), Ref());
            case 7: return t.SetSoundRangeSizeVolume(id, Value(), Value(), Value());
            // The last argument is FLT_MAX in 30 percent of the plays and otherwise 0 to 1.
            case 8: return t.PlaySound(id, Step(), Chance(30) ? FLT_MAX : Step());
            default: return t.StopSound(id);
        }
    }

    // Row length of m_live. Slot 0 stays false, which leaves ids 1 to 12.
    static constexpr int kIdCount = 13;
    std::mt19937 m_rng;
    // The braces start every flag as false, so nothing is live before the first create.
    std::array<std::array<bool, kIdCount>, KindCount> m_live{};
};

}  // namespace
