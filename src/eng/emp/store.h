/// The store: the stage of the state pipeline that keeps the current value of every object of the
/// scene state, by kind and id, and the two clocks.
///
/// It sits behind the simulation of the engine state and of every client image. The user-side
/// handles compare new values with it before they send a command, the query interface and the
/// spatial registries read it, the change delta diffs it against a last-sent copy, and `Replay` sends
/// its whole content as commands into any stage to bring a new receiver up to date. It passes no
/// command on.
///
/// Records are counted and owned by the store; readers get borrowed pointers, valid until the next
/// command. Ten arrays are indexed by object id; a destroyed object leaves an empty slot and arrays
/// only grow (also on a destroy beyond the end). Ready definition objects are held by counted
/// reference. Clocks and per-object times are doubles; "no time" is `v3d_EngEmpNoTime`. Beside
/// the instance records, the fields that a frame reads for every instance it draws are copied into
/// one dense array by id (`GetInstCore`), equal to the records after every command.
///
/// Failure: a command that would read a record that does not exist, or that carries a negative
/// index, count, offset or size, throws before anything changes: `kIllegalId` for an id outside the
/// array or with an empty slot, `kIllegalValue` for a bad number, the pointer array's out-of-range
/// error for a negative id in a create or destroy command and for an id beyond the sounds array in
/// `SetSoundProperty`, `SetSoundGroup`, `SetSoundEffect` and `SetSoundModeCount`. `ExecBlock` always
/// throws `kExecBlock`: a reference-state checker must take it out before any store. Single-threaded.
#pragma once

#include <span>
#include <vector>

#include "eng/emp/mode_phase.h"
#include "eng/emp/param_block.h"
#include "eng/interf/emp_base.h"
#include "eng/interf/emp_values.h"
#include "eng/interf/model.h"
#include "eng/interf/shader.h"
#include "eng/interf/tex.h"
#include "eng/interf/wave_data.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/ptr_array.h"

/// A shader, model or wave: where it comes from, its name and the ready definition it came with.
template <class Def>
struct v3d_CEngEmpStoreRes : v3d_CUtilPtrBase {
    v3d_CUtilStr context;
    v3d_CUtilStr name;
    v3d_CUtilPtr<Def> object;
};
using v3d_CEngEmpStoreShader = v3d_CEngEmpStoreRes<v3d_CEngShaderDef>;
using v3d_CEngEmpStoreModel = v3d_CEngEmpStoreRes<v3d_CEngModelDef>;
using v3d_CEngEmpStoreWave = v3d_CEngEmpStoreRes<v3d_CEngWaveData>;

struct v3d_CEngEmpStorePosGen : v3d_CUtilPtrBase {
    v3d_CUtilStr context;
    v3d_CUtilStr name;
};

struct v3d_CEngEmpStoreTex : v3d_CEngEmpStoreRes<v3d_CEngTexDef> {
    /// The largest float while playing.
    float stopPos = 0;
    /// Simulation time at which the animation was at 0; no time while stopped.
    double start = v3d_EngEmpNoTime;
};

struct v3d_CEngEmpStoreMode : v3d_CUtilPtrBase {
    v3d_CUtilStr context;
    v3d_CUtilStr name;
    EngEmp_ModeState mode;
};

struct v3d_CEngEmpStorePos : v3d_CUtilPtrBase {
    int incarn = 0;
    v3d_CUtilStr context;
    v3d_CUtilStr name;
    bool enable = false;
    /// Relative to the first parent.
    v3d_EngTranslQuatf transf{};
    int posGenId = 0;
    int jumpCount = 0;
    v3d_CUtilArray<int> parentIds;
    v3d_CUtilArray<int> modeIds;
    v3d_CUtilArray<int> switches;
    int modelId = 0;
    v3d_CUtilStr phys;
    v3d_EngTranslQuatf physA{};
    v3d_EngTranslQuatf physB{};
};

struct v3d_CEngEmpStoreInst : v3d_CUtilPtrBase {
    v3d_CUtilStr context;
    v3d_CUtilStr name;
    int kindBits = 0;
    int ilkInt = 0;
    v3d_CUtilStr ilkStr;
    int group = v3d_EngEmpAllGroups;
    EngEmp_ParamBlock params;
    int posId = 0;
    int parentId = 0;
    int propBits = 0;
    int modelId = 0;
    int shaderId = 0;
    v3d_CUtilArray<int> texIds;
    v3d_CUtilArray<int> texModeIds;
    v3d_CUtilArray<int> animModeIds;
    v3d_CUtilArray<int> animPosIds;
    /// `NotifyInstShader` commands received; never replayed.
    int shaderNotices = 0;
};

/// The fields of an instance that a frame reads for every instance it draws, copied from its record
/// into one dense array by id, so that the render's walks read contiguous memory and no record.
struct v3d_CEngEmpStoreInstCore {
    int posId = 0;
    int parentId = 0;
    int modelId = 0;
    int shaderId = 0;
    int kindBits = 0;
    int ilkInt = 0;
    int group = v3d_EngEmpAllGroups;
    int propBits = 0;
    /// The slot holds an instance.
    bool live = false;
    /// The record has parameter bytes, animation modes or animation positions.
    bool hasLists = false;
};

struct v3d_CEngEmpStoreBox : v3d_CUtilPtrBase {
    v3d_CUtilStr context;
    v3d_CUtilStr name;
    int ilkInt = 0;
    v3d_CUtilStr ilkStr;
    int posId = 0;
    /// In the frame of the box's position.
    v3d_EngVec3f center{};
    v3d_EngVec3f halfExtents{};
};

struct v3d_CEngEmpStoreSound : v3d_CUtilPtrBase {
    v3d_CUtilStr context;
    v3d_CUtilStr name;
    int posId = 0;
    int waveId = 0;
    v3d_CUtilArray<int> modeIds;
    float range = 0;
    float size = 0;
    float volume = 0;
    int propBits = 0;
    int group = v3d_EngEmpAllGroups;
    v3d_CUtilStr effect;
    /// Simulation times; no time while stopped, and an end of no time never ends.
    double start = v3d_EngEmpNoTime;
    double end = v3d_EngEmpNoTime;
};

class v3d_CEngEmpStore : public v3d_CEngEmpBase {
public:
    static constexpr v3d_UtilMsgDef kIllegalId{"eng/emp/eng_emp_store.illegal_id",
                                               "Fatal internal error: Illegal object ID [2] for \"[1]\"."};
    static constexpr v3d_UtilMsgDef kIllegalValue{
        "eng/emp/eng_emp_store.illegal_value", "Fatal internal error: Illegal [3] [4] on object ID [2] for \"[1]\"."};
    static constexpr v3d_UtilMsgDef kExecBlock{"eng/emp/eng_emp_store.exec_block",
                                               "Fatal internal error: Cannot execute block. "};

    v3d_CEngEmpStore() = default;
    ~v3d_CEngEmpStore() override;

    V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_DECLARE_OVERRIDE, V3D_ENG_EMP_SKIP)
    void AdvanceLocalTime(float dt) override;

    const v3d_CUtilStr& GetResBase() const noexcept { return m_resBase; }
    double GetSimTime() const noexcept { return m_simTime; }
    double GetLocalTime() const noexcept { return m_localTime; }

    /// The record of an id, null outside the array or for an empty slot.
    const v3d_CEngEmpStoreShader* GetShader(int id) const { return Find(m_shaders, id); }
    const v3d_CEngEmpStoreModel* GetModel(int id) const { return Find(m_models, id); }
    const v3d_CEngEmpStoreWave* GetWave(int id) const { return Find(m_waves, id); }
    const v3d_CEngEmpStoreTex* GetTex(int id) const { return Find(m_texs, id); }
    const v3d_CEngEmpStoreMode* GetMode(int id) const { return Find(m_modes, id); }
    const v3d_CEngEmpStorePosGen* GetPosGen(int id) const { return Find(m_posGens, id); }
    const v3d_CEngEmpStorePos* GetPos(int id) const { return Find(m_positions, id); }
    const v3d_CEngEmpStoreInst* GetInst(int id) const { return Find(m_insts, id); }
    const v3d_CEngEmpStoreBox* GetBox(int id) const { return Find(m_boxes, id); }
    const v3d_CEngEmpStoreSound* GetSound(int id) const { return Find(m_sounds, id); }

    /// The core fields of an instance, equal to those of its record; null where `GetInst` is null.
    const v3d_CEngEmpStoreInstCore* GetInstCore(int id) const {
        return id >= 0 && id < m_instCores.GetCount() && m_instCores.GetData()[id].live ? m_instCores.GetData() + id
                                                                                        : nullptr;
    }

    /// Every slot of a kind, by id; empty slots are null.
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreShader>> GetShaders() const { return m_shaders; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreModel>> GetModels() const { return m_models; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreWave>> GetWaves() const { return m_waves; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreTex>> GetTexs() const { return m_texs; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreMode>> GetModes() const { return m_modes; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStorePosGen>> GetPosGens() const { return m_posGens; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStorePos>> GetPositions() const { return m_positions; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreInst>> GetInsts() const { return m_insts; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreBox>> GetBoxes() const { return m_boxes; }
    std::span<const v3d_CUtilPtr<v3d_CEngEmpStoreSound>> GetSounds() const { return m_sounds; }

    /// The texture exists and plays.
    bool IsTexPlaying(const v3d_CEngEmpStoreTex* tex) const;
    /// Seconds into the animation: 0 without a record, the stop position while stopped.
    double GetTexPos(const v3d_CEngEmpStoreTex* tex) const;
    bool IsSoundPlaying(const v3d_CEngEmpStoreSound* sound) const;
    /// Seconds since the sound started; the largest float without a record or while stopped.
    float GetSoundPlayPos(const v3d_CEngEmpStoreSound* sound) const;
    /// Seconds left to play: 0 without a record or while stopped, the largest float without end.
    float GetSoundPlayDuration(const v3d_CEngEmpStoreSound* sound) const;

    /// Both clocks exactly 0 and no slot in any array (empty slots count as filled).
    bool IsEmpty() const;
    /// Both positions exist and a is b or depends on b through its parents, at any depth. The
    /// position handles refuse a parent that would close a circle this way.
    bool PosDependsOn(int a, int b) const;
    /// The same through the single parent instance of each instance.
    bool InstDependsOn(int a, int b) const;

    /// Sends the whole content into target, starting with `Reset`, so that a receiver that applies the
    /// commands holds the same values (clocks and the times made from them pass through floats; every
    /// position and mode arrives with one jump, and shader notices are not sent). Brings the store's
    /// own modes to the clocks first.
    void Replay(v3d_CEngEmpBase& target);

private:
    template <class Rec>
    using Slots = v3d_CUtilPtrArrayBase<Rec>;

    template <class Rec>
    static Rec* Find(const Slots<Rec>& slots, int id) {
        return slots.IsValidIdx(id) ? slots.GetAt(id) : nullptr;
    }

    /// The core slot of an instance id that exists, the array grown to it.
    v3d_CEngEmpStoreInstCore& CoreOf(int id);
    /// Copies the record's list state into the core slot.
    void UpdateInstLists(int id, const v3d_CEngEmpStoreInst& inst);

    void ReplayTexs(v3d_CEngEmpBase& target) const;
    void ReplayModes(v3d_CEngEmpBase& target);
    void ReplayPositions(v3d_CEngEmpBase& target) const;
    void ReplayInsts(v3d_CEngEmpBase& target) const;
    void ReplayBoxes(v3d_CEngEmpBase& target) const;
    void ReplaySounds(v3d_CEngEmpBase& target) const;

    v3d_CUtilStr m_resBase;
    double m_simTime = 0;
    double m_localTime = 0;
    Slots<v3d_CEngEmpStoreShader> m_shaders;
    Slots<v3d_CEngEmpStoreModel> m_models;
    Slots<v3d_CEngEmpStoreWave> m_waves;
    Slots<v3d_CEngEmpStoreTex> m_texs;
    Slots<v3d_CEngEmpStoreMode> m_modes;
    Slots<v3d_CEngEmpStorePosGen> m_posGens;
    Slots<v3d_CEngEmpStorePos> m_positions;
    Slots<v3d_CEngEmpStoreInst> m_insts;
    Slots<v3d_CEngEmpStoreBox> m_boxes;
    Slots<v3d_CEngEmpStoreSound> m_sounds;
    /// By instance id, beside `m_insts`; slots without an instance are not live.
    v3d_CUtilArray<v3d_CEngEmpStoreInstCore> m_instCores;
    /// The walk of `PosDependsOn`: marks by position id, all clear between calls, the ids marked and
    /// the ids still to visit.
    mutable std::vector<bool> m_posSeen;
    mutable std::vector<int> m_posVisited;
    mutable std::vector<int> m_posOpen;
};
