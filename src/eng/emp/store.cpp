/*
 * Keeps the state that a client image's command stream builds up, with one record per id for each
 * kind of object, and can send it out again as commands. Setters look up a record and change it,
 * and throw when there is none. Play times are stored as points on the sim clock, so positions are
 * worked out when read and advancing a clock touches no record. An instance lives both in its full
 * record and in m_instCores, and setters of mirrored fields write both. Replay resets the
 * receiver, sets its clocks, creates every object and only then sends the contents, because
 * setters need existing records.
 */
#include "eng/emp/store.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Kind words that end up only in the arguments of thrown messages; no lookup depends on them.
constexpr const char* kTex = "Tex";
constexpr const char* kMode = "Mode";
constexpr const char* kPos = "Pos";
constexpr const char* kInst = "Inst";
constexpr const char* kBox = "Box";
constexpr const char* kSound = "Sound";

// Gives the record of an id or throws. The index test comes first, so an id outside the array ends
// in the same kIllegalId as an emptied slot: with 4 slots and slot 2 destroyed, the ids -1, 2 and
// 4 all throw. The reference is good only while the record stays in its slot.
template <class Rec>
Rec& Lookup(const v3d_CUtilPtrArrayBase<Rec>& slots, int id, const char* kind) {
    Rec* rec = slots.IsValidIdx(id) ? slots.GetAt(id) : nullptr;
    if (rec == nullptr) v3d_UtilMsgThrow(v3d_CEngEmpStore::kIllegalId, "", kind, id);
    return *rec;
}

// The four sound setters that reach the array through its checked index: an id beyond it is the
// array's out-of-range error.
template <class Rec>
Rec& LookupIndexed(const v3d_CUtilPtrArrayBase<Rec>& slots, int id, const char* kind) {
    // No IsValidIdx test here, unlike Lookup; an empty slot inside the array still gives
    // kIllegalId.
    Rec* rec = slots[id];
    if (rec == nullptr) v3d_UtilMsgThrow(v3d_CEngEmpStore::kIllegalId, "", kind, id);
    return *rec;
}

// Zero passes. Callers run this before they change anything, so a refused command leaves the
// record as it was.
void RequireNotNegative(int value, const char* what, const char* kind, int id) {
    if (value < 0) v3d_UtilMsgThrow(v3d_CEngEmpStore::kIllegalValue, "", kind, id, what, value);
}

// Callers pass the result of a lookup as the array, so a missing record is reported before a bad
// count.
void SetCount(v3d_CUtilArray<int>& array, int n, const char* kind, int id) {
    RequireNotNegative(n, "count", kind, id);
    array.SetCount(n);
}

// Only the lower bound is checked: an index past the end is accepted and grows the array.
// ReplayInsts relies on this, as it sends elements without a count.
void SetElement(v3d_CUtilArray<int>& array, int index, int value, const char* kind, int id) {
    RequireNotNegative(index, "index", kind, id);
    array.SetAtGrow(index, value);
}

// The new record belongs to nobody until the caller puts it into its slot array, so it should be
// handed over at once.
template <class Rec>
Rec* NewNamed(const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    Rec* rec = new Rec;
    rec->context = context;
    rec->name = name;
    return rec;
}

// Keeps the definition object in the record, so that Replay can pass the same object on to the
// receiver.
template <class Rec, class Def>
Rec* NewRes(const v3d_CUtilStr& context, const v3d_CUtilStr& name, Def* object) {
    Rec* rec = NewNamed<Rec>(context, name);
    rec->object = object;
    return rec;
}

// Sends a count and the elements that are not 0, the way positions are replayed.
template <class SetCountCmd, class SetAtCmd>
void ReplayNonZero(const v3d_CUtilArray<int>& values, SetCountCmd setCount, SetAtCmd setAt) {
    // An empty list sends nothing, not even a count of 0: the receiver has just been reset and its
    // record newly created.
    if (values.IsEmpty()) return;
    // The count goes first so that zeros at the end survive. The list 7, 0, 9, 0 becomes a count
    // of 4, then element 0 as 7 and element 2 as 9; without the count the last zero would be lost.
    setCount(values.GetCount());
    for (int i = 0; i < values.GetCount(); ++i)
        if (values.GetAt(i) != 0) setAt(i, values.GetAt(i));
}

}  // namespace

v3d_CEngEmpStore::~v3d_CEngEmpStore() = default;

// ---- clocks and the state as a whole

void v3d_CEngEmpStore::Reset() {
    m_simTime = 0;
    m_localTime = 0;
    m_shaders.Reset();
    m_models.Reset();
    m_waves.Reset();
    m_texs.Reset();
    m_modes.Reset();
    m_posGens.Reset();
    m_positions.Reset();
    m_insts.Reset();
    // Goes together with m_insts, since both are indexed by instance id; CoreOf grows the array
    // again when needed.
    m_instCores.Clear();
    m_boxes.Reset();
    m_sounds.Reset();
}

void v3d_CEngEmpStore::SetResBase(const v3d_CUtilStr& name) {
    m_resBase = name;
}

// Throws on every call; the arguments have no names because none of them is looked at.
void v3d_CEngEmpStore::ExecBlock(const v3d_CUtilStr&, const v3d_CUtilStr&, int) {
    v3d_UtilMsgThrow(kExecBlock);
}

// Moving this clock is all it takes for playing textures and sounds to progress, as their
// positions are differences from it. Modes are caught up later, at their next command or at a
// replay.
void v3d_CEngEmpStore::AdvanceSimTime(float dt) {
    m_simTime += dt;
}

// Apart from Replay and IsEmpty, this clock is only handed to the mode updates; textures and
// sounds do not depend on it.
void v3d_CEngEmpStore::AdvanceLocalTime(float dt) {
    m_localTime += dt;
}

// ---- definitions

void v3d_CEngEmpStore::CreateShader(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                    v3d_CEngShaderDef* object) {
    // An id already in use is not an error: the new record takes the slot of the old one. The
    // other create commands work the same way.
    m_shaders.SetAtGrow(id, NewRes<v3d_CEngEmpStoreShader>(context, name, object));
}

// Writes null without a lookup, so destroying an id whose slot is already empty does not raise
// kIllegalId. The other ids keep their slots.
void v3d_CEngEmpStore::DestroyShader(int id) {
    m_shaders.SetAtGrow(id, nullptr);
}

void v3d_CEngEmpStore::CreateModel(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                   v3d_CEngModelDef* object) {
    m_models.SetAtGrow(id, NewRes<v3d_CEngEmpStoreModel>(context, name, object));
}

void v3d_CEngEmpStore::DestroyModel(int id) {
    m_models.SetAtGrow(id, nullptr);
}

void v3d_CEngEmpStore::CreateWave(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                  v3d_CEngWaveData* object) {
    m_waves.SetAtGrow(id, NewRes<v3d_CEngEmpStoreWave>(context, name, object));
}

void v3d_CEngEmpStore::DestroyWave(int id) {
    m_waves.SetAtGrow(id, nullptr);
}

void v3d_CEngEmpStore::CreatePosGen(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    m_posGens.SetAtGrow(id, NewNamed<v3d_CEngEmpStorePosGen>(context, name));
}

void v3d_CEngEmpStore::DestroyPosGen(int id) {
    m_posGens.SetAtGrow(id, nullptr);
}

// ---- textures

void v3d_CEngEmpStore::CreateTex(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                                 v3d_CEngTexDef* object) {
    m_texs.SetAtGrow(id, NewRes<v3d_CEngEmpStoreTex>(context, name, object));
}

void v3d_CEngEmpStore::DestroyTex(int id) {
    m_texs.SetAtGrow(id, nullptr);
}

// Puts the texture at a fixed position. Clearing start is what marks it as not playing, and
// GetTexPos then returns stopPos.
void v3d_CEngEmpStore::TexGoto(int id, float pos) {
    v3d_CEngEmpStoreTex& tex = Lookup(m_texs, id, kTex);
    tex.stopPos = pos;
    tex.start = v3d_EngEmpNoTime;
}

void v3d_CEngEmpStore::TexPlayFrom(int id, float pos) {
    v3d_CEngEmpStoreTex& tex = Lookup(m_texs, id, kTex);
    tex.stopPos = v3d_EngEmpEndless;
    // Start is set back so that the clock minus start equals pos. At sim time 10 with pos 3, start
    // becomes 7, and at sim time 12 GetTexPos gives 5.
    tex.start = m_simTime - pos;
}

// ---- modes

void v3d_CEngEmpStore::CreateMode(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    m_modes.SetAtGrow(id, NewNamed<v3d_CEngEmpStoreMode>(context, name));
}

void v3d_CEngEmpStore::DestroyMode(int id) {
    m_modes.SetAtGrow(id, nullptr);
}

// Body shared by the mode commands. The state is first brought up to both clocks and only then
// changed, so the time already passed counts under the old settings; with the order turned round,
// a new velocity would also apply to the past. The parameter list must name its first parameter
// id, and the argument list must start with mode, as the body declares them.
#define V3D_ENG_EMP_STORE_MODE_COMMAND(command, operation, params, args) \
    void v3d_CEngEmpStore::command params {                              \
        EngEmp_ModeState& mode = Lookup(m_modes, id, kMode).mode;        \
        EngEmp_ModeState_Update(mode, m_simTime, m_localTime);           \
        operation args;                                                  \
    }
V3D_ENG_EMP_STORE_MODE_COMMAND(SetModeEnable, EngEmp_ModeState_SetEnable, (int id, bool on), (mode, on))
V3D_ENG_EMP_STORE_MODE_COMMAND(SetModeProperty, EngEmp_ModeState_SetProperty, (int id, int bits), (mode, bits))
V3D_ENG_EMP_STORE_MODE_COMMAND(JumpModePhase, EngEmp_ModeState_Jump, (int id, float phase), (mode, phase))
V3D_ENG_EMP_STORE_MODE_COMMAND(MarkModeJump, EngEmp_ModeState_MarkJump, (int id), (mode))
V3D_ENG_EMP_STORE_MODE_COMMAND(SetModeVel, EngEmp_ModeState_SetVel, (int id, float vel), (mode, vel))
V3D_ENG_EMP_STORE_MODE_COMMAND(SetModeTarget, EngEmp_ModeState_SetTarget, (int id, float target, float phase),
                               (mode, target, phase))
#undef V3D_ENG_EMP_STORE_MODE_COMMAND

// ---- positions

void v3d_CEngEmpStore::CreatePos(int id, int incarn, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    // The incarnation arrives only with the create command, so it is set before the record goes
    // into its slot; Replay hands it back in the same command.
    v3d_CEngEmpStorePos* pos = NewNamed<v3d_CEngEmpStorePos>(context, name);
    pos->incarn = incarn;
    m_positions.SetAtGrow(id, pos);
}

void v3d_CEngEmpStore::DestroyPos(int id) {
    m_positions.SetAtGrow(id, nullptr);
}

void v3d_CEngEmpStore::SetPosEnable(int id, bool on) {
    Lookup(m_positions, id, kPos).enable = on;
}

void v3d_CEngEmpStore::IncPosJumpCount(int id) {
    ++Lookup(m_positions, id, kPos).jumpCount;
}

// The reference is stored as a plain id, with no check that such an object exists. This holds for
// the other references between records too, so whoever follows one must expect a missing target.
void v3d_CEngEmpStore::SetPosPosGen(int id, int posGenId) {
    Lookup(m_positions, id, kPos).posGenId = posGenId;
}

void v3d_CEngEmpStore::SetPosTransf(int id, const v3d_EngTranslQuatf& transf) {
    Lookup(m_positions, id, kPos).transf = transf;
}

void v3d_CEngEmpStore::SetPosParentCount(int id, int n) {
    SetCount(Lookup(m_positions, id, kPos).parentIds, n, kPos, id);
}

void v3d_CEngEmpStore::SetPosParentAt(int id, int index, int posId) {
    SetElement(Lookup(m_positions, id, kPos).parentIds, index, posId, kPos, id);
}

void v3d_CEngEmpStore::SetPosModeCount(int id, int n) {
    SetCount(Lookup(m_positions, id, kPos).modeIds, n, kPos, id);
}

void v3d_CEngEmpStore::SetPosModeAt(int id, int index, int modeId) {
    SetElement(Lookup(m_positions, id, kPos).modeIds, index, modeId, kPos, id);
}

void v3d_CEngEmpStore::SetPosSwitchCount(int id, int n) {
    SetCount(Lookup(m_positions, id, kPos).switches, n, kPos, id);
}

void v3d_CEngEmpStore::SetPosSwitchAt(int id, int index, int value) {
    SetElement(Lookup(m_positions, id, kPos).switches, index, value, kPos, id);
}

void v3d_CEngEmpStore::SetPosModel(int id, int modelId) {
    Lookup(m_positions, id, kPos).modelId = modelId;
}

void v3d_CEngEmpStore::SetPosPhys(int id, const v3d_CUtilStr& phys) {
    Lookup(m_positions, id, kPos).phys = phys;
}

void v3d_CEngEmpStore::SetPosPhysState(int id, const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) {
    v3d_CEngEmpStorePos& pos = Lookup(m_positions, id, kPos);
    pos.physA = a;
    pos.physB = b;
}

// ---- instances

v3d_CEngEmpStoreInstCore& v3d_CEngEmpStore::CoreOf(int id) {
    // The array grows to make id a valid index: with 3 entries, id 5 makes it 6. The id must not
    // be negative, which callers ensure by going through m_insts first. A later call may grow the
    // array again, so the returned reference should not be kept across calls.
    if (m_instCores.GetCount() <= id) m_instCores.SetCount(id + 1);
    return m_instCores[id];
}

// Works the flag out afresh from all three lists, so clearing one list does not hide another. With
// parameters and one animation mode present, a mode count of 0 leaves the flag set; only a
// parameter size of 0 after that clears it. Every change to one of these lists must be followed by
// this call.
void v3d_CEngEmpStore::UpdateInstLists(int id, const v3d_CEngEmpStoreInst& inst) {
    CoreOf(id).hasLists = inst.params.GetSize() > 0 || !inst.animModeIds.IsEmpty() || !inst.animPosIds.IsEmpty();
}

void v3d_CEngEmpStore::CreateInst(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    m_insts.SetAtGrow(id, NewNamed<v3d_CEngEmpStoreInst>(context, name));
    v3d_CEngEmpStoreInstCore& core = CoreOf(id);
    // The entry may still hold values of an earlier instance with this id, so it is cleared before
    // it is marked live.
    core = {};
    core.live = true;
}

void v3d_CEngEmpStore::DestroyInst(int id) {
    m_insts.SetAtGrow(id, nullptr);
    CoreOf(id) = {};
}

void v3d_CEngEmpStore::SetInstKindBase(int id, int bits) {
    // The lookup comes before CoreOf, so an unknown id throws before the core array can grow or
    // change. The other mirrored setters keep this order.
    Lookup(m_insts, id, kInst).kindBits = bits;
    CoreOf(id).kindBits = bits;
}

void v3d_CEngEmpStore::SetInstIlkInt(int id, int value) {
    Lookup(m_insts, id, kInst).ilkInt = value;
    CoreOf(id).ilkInt = value;
}

void v3d_CEngEmpStore::SetInstIlkStr(int id, const v3d_CUtilStr& value) {
    // Not mirrored: a reader of the cores has to go to the full record for this string.
    Lookup(m_insts, id, kInst).ilkStr = value;
}

void v3d_CEngEmpStore::SetInstGroup(int id, int group) {
    Lookup(m_insts, id, kInst).group = group;
    CoreOf(id).group = group;
}

void v3d_CEngEmpStore::SetInstParamSize(int id, int size) {
    v3d_CEngEmpStoreInst& inst = Lookup(m_insts, id, kInst);
    RequireNotNegative(size, "size", kInst, id);
    EngEmp_ParamBlock_Resize(inst.params, size);
    UpdateInstLists(id, inst);
}

// Both checks run before the write, so a refused block leaves the parameters untouched. The end is
// summed in 64 bits because an int would overflow: offset 2147483600 with 100 bytes gives
// 2147483700, above the int limit of 2147483647, and throws.
void v3d_CEngEmpStore::SetInstParamData(int id, int offset, std::span<const std::byte> data) {
    v3d_CEngEmpStoreInst& inst = Lookup(m_insts, id, kInst);
    RequireNotNegative(offset, "offset", kInst, id);
    // The block's end must still be an int.
    if (std::int64_t{offset} + static_cast<std::int64_t>(data.size()) > std::numeric_limits<int>::max())
        v3d_UtilMsgThrow(kIllegalValue, "", kInst, id, "offset", offset);
    // ReplayInsts sends the data with no size command before it, so a store on the receiving side
    // depends on this write to grow the block.
    EngEmp_ParamBlock_Write(inst.params, offset, data);
    // The write may have given an empty block its first bytes, so the flag has to be worked out
    // again.
    UpdateInstLists(id, inst);
}

void v3d_CEngEmpStore::SetInstPos(int id, int posId) {
    Lookup(m_insts, id, kInst).posId = posId;
    CoreOf(id).posId = posId;
}

void v3d_CEngEmpStore::SetInstParent(int id, int instId) {
    Lookup(m_insts, id, kInst).parentId = instId;
    CoreOf(id).parentId = instId;
}

void v3d_CEngEmpStore::SetInstProperty(int id, int bits) {
    Lookup(m_insts, id, kInst).propBits = bits;
    CoreOf(id).propBits = bits;
}

void v3d_CEngEmpStore::SetInstModel(int id, int modelId) {
    Lookup(m_insts, id, kInst).modelId = modelId;
    CoreOf(id).modelId = modelId;
}

void v3d_CEngEmpStore::SetInstShader(int id, int shaderId) {
    Lookup(m_insts, id, kInst).shaderId = shaderId;
    CoreOf(id).shaderId = shaderId;
}

// The texture and texture mode lists do not count for hasLists, so these four setters have no
// UpdateInstLists call.
void v3d_CEngEmpStore::SetInstTexCount(int id, int n) {
    SetCount(Lookup(m_insts, id, kInst).texIds, n, kInst, id);
}

void v3d_CEngEmpStore::SetInstTexAt(int id, int index, int texId) {
    SetElement(Lookup(m_insts, id, kInst).texIds, index, texId, kInst, id);
}

void v3d_CEngEmpStore::SetInstTexModeCount(int id, int n) {
    SetCount(Lookup(m_insts, id, kInst).texModeIds, n, kInst, id);
}

void v3d_CEngEmpStore::SetInstTexModeAt(int id, int index, int modeId) {
    SetElement(Lookup(m_insts, id, kInst).texModeIds, index, modeId, kInst, id);
}

void v3d_CEngEmpStore::SetInstAnimModeCount(int id, int n) {
    v3d_CEngEmpStoreInst& inst = Lookup(m_insts, id, kInst);
    SetCount(inst.animModeIds, n, kInst, id);
    UpdateInstLists(id, inst);
}

void v3d_CEngEmpStore::SetInstAnimModeAt(int id, int index, int modeId) {
    v3d_CEngEmpStoreInst& inst = Lookup(m_insts, id, kInst);
    SetElement(inst.animModeIds, index, modeId, kInst, id);
    UpdateInstLists(id, inst);
}

void v3d_CEngEmpStore::SetInstAnimPosCount(int id, int n) {
    v3d_CEngEmpStoreInst& inst = Lookup(m_insts, id, kInst);
    SetCount(inst.animPosIds, n, kInst, id);
    UpdateInstLists(id, inst);
}

void v3d_CEngEmpStore::SetInstAnimPosAt(int id, int index, int posId) {
    v3d_CEngEmpStoreInst& inst = Lookup(m_insts, id, kInst);
    SetElement(inst.animPosIds, index, posId, kInst, id);
    UpdateInstLists(id, inst);
}

void v3d_CEngEmpStore::NotifyInstShader(int id) {
    // A running count rather than a flag, so a reader that remembers the last value can tell that
    // notices came in between. Replay does not send it.
    ++Lookup(m_insts, id, kInst).shaderNotices;
}

// ---- boxes

void v3d_CEngEmpStore::CreateBox(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    m_boxes.SetAtGrow(id, NewNamed<v3d_CEngEmpStoreBox>(context, name));
}

void v3d_CEngEmpStore::DestroyBox(int id) {
    m_boxes.SetAtGrow(id, nullptr);
}

void v3d_CEngEmpStore::SetBoxIlkInt(int id, int value) {
    Lookup(m_boxes, id, kBox).ilkInt = value;
}

void v3d_CEngEmpStore::SetBoxIlkStr(int id, const v3d_CUtilStr& value) {
    Lookup(m_boxes, id, kBox).ilkStr = value;
}

void v3d_CEngEmpStore::SetBoxPos(int id, int posId) {
    Lookup(m_boxes, id, kBox).posId = posId;
}

void v3d_CEngEmpStore::SetBoxBounds(int id, const v3d_EngVec3f& center, const v3d_EngVec3f& halfExtents) {
    v3d_CEngEmpStoreBox& box = Lookup(m_boxes, id, kBox);
    box.center = center;
    box.halfExtents = halfExtents;
}

// ---- sounds

void v3d_CEngEmpStore::CreateSound(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) {
    m_sounds.SetAtGrow(id, NewNamed<v3d_CEngEmpStoreSound>(context, name));
}

void v3d_CEngEmpStore::DestroySound(int id) {
    m_sounds.SetAtGrow(id, nullptr);
}

void v3d_CEngEmpStore::SetSoundPos(int id, int posId) {
    Lookup(m_sounds, id, kSound).posId = posId;
}

void v3d_CEngEmpStore::SetSoundWave(int id, int waveId) {
    v3d_CEngEmpStoreSound& sound = Lookup(m_sounds, id, kSound);
    sound.waveId = waveId;
    // A new wave ends the playing state, even when the id is the one already set. SetSoundProperty
    // does the same, whereas group, effect, modes, position and range leave a playing sound
    // running.
    sound.start = sound.end = v3d_EngEmpNoTime;
}

void v3d_CEngEmpStore::SetSoundProperty(int id, int bits) {
    v3d_CEngEmpStoreSound& sound = LookupIndexed(m_sounds, id, kSound);
    sound.propBits = bits;
    sound.start = sound.end = v3d_EngEmpNoTime;
}

void v3d_CEngEmpStore::SetSoundGroup(int id, int group) {
    LookupIndexed(m_sounds, id, kSound).group = group;
}

void v3d_CEngEmpStore::SetSoundEffect(int id, const v3d_CUtilStr& effect) {
    LookupIndexed(m_sounds, id, kSound).effect = effect;
}

void v3d_CEngEmpStore::SetSoundModeCount(int id, int n) {
    SetCount(LookupIndexed(m_sounds, id, kSound).modeIds, n, kSound, id);
}

void v3d_CEngEmpStore::SetSoundModeAt(int id, int index, int modeId) {
    SetElement(Lookup(m_sounds, id, kSound).modeIds, index, modeId, kSound, id);
}

void v3d_CEngEmpStore::SetSoundRangeSizeVolume(int id, float range, float size, float volume) {
    v3d_CEngEmpStoreSound& sound = Lookup(m_sounds, id, kSound);
    sound.range = range;
    sound.size = size;
    sound.volume = volume;
}

void v3d_CEngEmpStore::PlaySound(int id, float elapsed, float remaining) {
    v3d_CEngEmpStoreSound& sound = Lookup(m_sounds, id, kSound);
    // At sim time 20, an elapsed time of 3 and a remaining time of 5 give start 17 and end 25.
    sound.start = m_simTime - elapsed;
    // An endless sound gets no end time. The missing end therefore means endless while start is
    // set, and stopped when start is missing too, which is why IsSoundPlaying looks at start
    // alone.
    sound.end = remaining == v3d_EngEmpEndless ? v3d_EngEmpNoTime : m_simTime + remaining;
}

void v3d_CEngEmpStore::StopSound(int id) {
    v3d_CEngEmpStoreSound& sound = Lookup(m_sounds, id, kSound);
    sound.start = sound.end = v3d_EngEmpNoTime;
}

// ---- reading

bool v3d_CEngEmpStore::IsTexPlaying(const v3d_CEngEmpStoreTex* tex) const {
    return tex != nullptr && tex->start != v3d_EngEmpNoTime;
}

double v3d_CEngEmpStore::GetTexPos(const v3d_CEngEmpStoreTex* tex) const {
    if (tex == nullptr) return 0;
    // While the texture plays, stopPos holds only the endless mark and must not be read as a
    // position.
    return IsTexPlaying(tex) ? m_simTime - tex->start : tex->stopPos;
}

bool v3d_CEngEmpStore::IsSoundPlaying(const v3d_CEngEmpStoreSound* sound) const {
    return sound != nullptr && sound->start != v3d_EngEmpNoTime;
}

float v3d_CEngEmpStore::GetSoundPlayPos(const v3d_CEngEmpStoreSound* sound) const {
    // A sound that is not playing gives the endless value, not 0, so callers need IsSoundPlaying
    // to tell the cases apart.
    if (!IsSoundPlaying(sound)) return v3d_EngEmpEndless;
    return static_cast<float>(m_simTime - sound->start);
}

// This is the time left from now, not the full length. With start 17 and end 25 it gives 3 at sim
// time 22 and -2 at 27: passing the end does not clear start, so the sound still counts as playing
// until a command stops it.
float v3d_CEngEmpStore::GetSoundPlayDuration(const v3d_CEngEmpStoreSound* sound) const {
    if (!IsSoundPlaying(sound)) return 0;
    if (sound->end == v3d_EngEmpNoTime) return v3d_EngEmpEndless;
    return static_cast<float>(sound->end - m_simTime);
}

bool v3d_CEngEmpStore::IsEmpty() const {
    // Both clocks must be exactly 0 as well, so a store that has only seen time pass is not empty.
    // The resource base is not looked at.
    return m_simTime == 0 && m_localTime == 0 && m_shaders.IsEmpty() && m_models.IsEmpty() && m_waves.IsEmpty() &&
           m_texs.IsEmpty() && m_modes.IsEmpty() && m_posGens.IsEmpty() && m_positions.IsEmpty() && m_insts.IsEmpty() &&
           m_boxes.IsEmpty() && m_sounds.IsEmpty();
}

// Walks from a up through all its parents until it meets b. If 5 has the parents 3 and 4, and 3
// has the parent 1, then 5 depends on 1 but 1 does not depend on 5. An existing position depends
// on itself; a missing one gives false.
bool v3d_CEngEmpStore::PosDependsOn(int a, int b) const {
    if (GetPos(a) == nullptr || GetPos(b) == nullptr) return false;
    // A stream may have closed a circle of parents: each position is visited once. The marks outlive
    // the call and only those set are cleared, also when a push throws, so that a walk costs what it
    // visits and not the number of positions.
    const auto count = static_cast<std::size_t>(m_positions.GetCount());
    // The marks only ever grow, and between calls they are all false, so no clearing is needed
    // here.
    if (m_posSeen.size() < count) m_posSeen.resize(count, false);
    struct ClearMarks {
        std::vector<bool>& seen;
        std::vector<int>& visited;
        ~ClearMarks() {
            for (int id : visited) seen[static_cast<std::size_t>(id)] = false;
            visited.clear();
        }
    } marks{m_posSeen, m_posVisited};
    // The open list, the visited list and the marks are members reused by each call, so only one
    // walk may run at a time even though the method is const.
    m_posOpen.assign(1, a);
    while (!m_posOpen.empty()) {
        const int id = m_posOpen.back();
        m_posOpen.pop_back();
        const v3d_CEngEmpStorePos* pos = GetPos(id);
        // The record is tested first, so only ids of existing positions are used as an index into
        // the marks. Parents are pushed without a check, and repeated or missing ones are dropped
        // here.
        if (pos == nullptr || m_posSeen[static_cast<std::size_t>(id)]) continue;
        if (id == b) return true;
        // Listed before it is marked: if the push throws, no mark is left that the cleanup would
        // not know about.
        m_posVisited.push_back(id);
        m_posSeen[static_cast<std::size_t>(id)] = true;
        for (int parent : pos->parentIds) m_posOpen.push_back(parent);
    }
    return false;
}

bool v3d_CEngEmpStore::InstDependsOn(int a, int b) const {
    if (GetInst(a) == nullptr || GetInst(b) == nullptr) return false;
    // An instance has a single parent, so a step limit is enough and no marks are needed. With 4
    // slots, where 1 and 2 are each other's parent, a search from 1 for 3 visits 1, 2, 1, 2 and
    // then gives false.
    int steps = m_insts.GetCount();  // a longer chain has gone round a circle
    for (const v3d_CEngEmpStoreInst* inst = GetInst(a); inst != nullptr && steps-- > 0; inst = GetInst(inst->parentId))
        if (inst == GetInst(b)) return true;
    return false;
}

// ---- replay

void v3d_CEngEmpStore::Replay(v3d_CEngEmpBase& target) {
    // The clocks are set before any content, because the play commands carry elapsed times that
    // the receiver turns into start times with its own clock. After the reset both clocks are
    // taken to be at 0, so one advance by the full time sets each.
    target.Reset();
    target.SetResBase(m_resBase);
    target.AdvanceSimTime(static_cast<float>(m_simTime));
    target.AdvanceLocalTime(static_cast<float>(m_localTime));

    // Visits ids in rising order and skips empty slots, so objects keep their ids and gaps stay
    // gaps.
    const auto createAll = [](const auto& slots, auto create) {
        for (int id = 0; id < slots.GetCount(); ++id)
            if (const auto* rec = slots.GetAt(id)) create(id, *rec);
    };
    createAll(m_shaders, [&](int id, const auto& r) { target.CreateShader(id, r.context, r.name, r.object.Get()); });
    createAll(m_models, [&](int id, const auto& r) { target.CreateModel(id, r.context, r.name, r.object.Get()); });
    createAll(m_waves, [&](int id, const auto& r) { target.CreateWave(id, r.context, r.name, r.object.Get()); });
    createAll(m_texs, [&](int id, const auto& r) { target.CreateTex(id, r.context, r.name, r.object.Get()); });
    createAll(m_modes, [&](int id, const auto& r) { target.CreateMode(id, r.context, r.name); });
    createAll(m_posGens, [&](int id, const auto& r) { target.CreatePosGen(id, r.context, r.name); });
    createAll(m_positions, [&](int id, const auto& r) { target.CreatePos(id, r.incarn, r.context, r.name); });
    createAll(m_insts, [&](int id, const auto& r) { target.CreateInst(id, r.context, r.name); });
    createAll(m_boxes, [&](int id, const auto& r) { target.CreateBox(id, r.context, r.name); });
    createAll(m_sounds, [&](int id, const auto& r) { target.CreateSound(id, r.context, r.name); });

    ReplayTexs(target);
    ReplayModes(target);
    ReplayPositions(target);
    ReplayInsts(target);
    ReplayBoxes(target);
    ReplaySounds(target);
}

void v3d_CEngEmpStore::ReplayTexs(v3d_CEngEmpBase& target) const {
    for (int id = 0; id < m_texs.GetCount(); ++id) {
        const v3d_CEngEmpStoreTex* tex = m_texs.GetAt(id);
        if (tex == nullptr) continue;
        if (IsTexPlaying(tex)) {
            // Sends the position reached, not the start time: at sim time 12 with start 7 it is 5,
            // from which a receiver at time 12 gets back start 7.
            target.TexPlayFrom(id, static_cast<float>(m_simTime - tex->start));
        } else if (tex->stopPos != 0) {
            target.TexGoto(id, tex->stopPos);
        }
    }
}

void v3d_CEngEmpStore::ReplayModes(v3d_CEngEmpBase& target) {
    for (int id = 0; id < m_modes.GetCount(); ++id) {
        v3d_CEngEmpStoreMode* rec = m_modes.GetAt(id);
        if (rec == nullptr) continue;
        EngEmp_ModeState& mode = rec->mode;
        // Has to come before the comparisons below, which would otherwise see the phase of the
        // mode's last command. It changes the record, so this replay method is not const.
        EngEmp_ModeState_Update(mode, m_simTime, m_localTime);
        if (mode.enable) target.SetModeEnable(id, true);
        if (mode.bits != 0) target.SetModeProperty(id, mode.bits);
        if (mode.phase != 0) target.JumpModePhase(id, mode.phase);
        target.MarkModeJump(id);
        if (mode.velocity != 0) target.SetModeVel(id, mode.velocity);
        // Sent last and with the current phase; a mode that has already reached its target needs
        // no command.
        if (mode.target != mode.phase) target.SetModeTarget(id, mode.target, mode.phase);
    }
}

void v3d_CEngEmpStore::ReplayPositions(v3d_CEngEmpBase& target) const {
    for (int id = 0; id < m_positions.GetCount(); ++id) {
        const v3d_CEngEmpStorePos* pos = m_positions.GetAt(id);
        if (pos == nullptr) continue;
        if (pos->enable) target.SetPosEnable(id, true);
        if (!pos->transf.IsAllZero()) target.SetPosTransf(id, pos->transf);
        if (pos->posGenId != 0) target.SetPosPosGen(id, pos->posGenId);
        ReplayNonZero(
            pos->parentIds, [&](int n) { target.SetPosParentCount(id, n); },
            [&](int i, int v) { target.SetPosParentAt(id, i, v); });
        ReplayNonZero(
            pos->modeIds, [&](int n) { target.SetPosModeCount(id, n); },
            [&](int i, int v) { target.SetPosModeAt(id, i, v); });
        ReplayNonZero(
            pos->switches, [&](int n) { target.SetPosSwitchCount(id, n); },
            [&](int i, int v) { target.SetPosSwitchAt(id, i, v); });
        if (pos->modelId != 0) target.SetPosModel(id, pos->modelId);
        if (!pos->phys.IsEmpty()) target.SetPosPhys(id, pos->phys);
        // The two states travel in one command, so one that is not zero is enough to send both.
        if (!pos->physA.IsAllZero() || !pos->physB.IsAllZero()) target.SetPosPhysState(id, pos->physA, pos->physB);
        // Sent once for each position, whatever its stored count, so the count itself is not
        // carried over.
        target.IncPosJumpCount(id);
    }
}

void v3d_CEngEmpStore::ReplayInsts(v3d_CEngEmpBase& target) const {
    for (int id = 0; id < m_insts.GetCount(); ++id) {
        const v3d_CEngEmpStoreInst* inst = m_insts.GetAt(id);
        if (inst == nullptr) continue;
        if (inst->kindBits != 0) target.SetInstKindBase(id, inst->kindBits);
        if (inst->ilkInt != 0) target.SetInstIlkInt(id, inst->ilkInt);
        if (!inst->ilkStr.IsEmpty()) target.SetInstIlkStr(id, inst->ilkStr);
        // The value left out is the all-groups constant, not necessarily 0, so this test must not
        // be turned into a comparison with 0 like its neighbours.
        if (inst->group != v3d_EngEmpAllGroups) target.SetInstGroup(id, inst->group);
        if (inst->params.GetSize() > 0) target.SetInstParamData(id, 0, std::as_bytes(inst->params.View()));
        if (inst->posId != 0) target.SetInstPos(id, inst->posId);
        if (inst->parentId != 0) target.SetInstParent(id, inst->parentId);
        if (inst->propBits != 0) target.SetInstProperty(id, inst->propBits);
        if (inst->modelId != 0) target.SetInstModel(id, inst->modelId);
        if (inst->shaderId != 0) target.SetInstShader(id, inst->shaderId);
        // The receiver grows its arrays on each element; zeros are sent too.
        for (int i = 0; i < inst->texIds.GetCount(); ++i) target.SetInstTexAt(id, i, inst->texIds.GetAt(i));
        for (int i = 0; i < inst->texModeIds.GetCount(); ++i) target.SetInstTexModeAt(id, i, inst->texModeIds.GetAt(i));
        for (int i = 0; i < inst->animModeIds.GetCount(); ++i)
            target.SetInstAnimModeAt(id, i, inst->animModeIds.GetAt(i));
        for (int i = 0; i < inst->animPosIds.GetCount(); ++i) target.SetInstAnimPosAt(id, i, inst->animPosIds.GetAt(i));
    }
}

void v3d_CEngEmpStore::ReplayBoxes(v3d_CEngEmpBase& target) const {
    for (int id = 0; id < m_boxes.GetCount(); ++id) {
        const v3d_CEngEmpStoreBox* box = m_boxes.GetAt(id);
        if (box == nullptr) continue;
        if (box->ilkInt != 0) target.SetBoxIlkInt(id, box->ilkInt);
        if (!box->ilkStr.IsEmpty()) target.SetBoxIlkStr(id, box->ilkStr);
        if (box->posId != 0) target.SetBoxPos(id, box->posId);
        if (!box->center.IsZero() || !box->halfExtents.IsZero()) target.SetBoxBounds(id, box->center, box->halfExtents);
    }
}

void v3d_CEngEmpStore::ReplaySounds(v3d_CEngEmpBase& target) const {
    for (int id = 0; id < m_sounds.GetCount(); ++id) {
        const v3d_CEngEmpStoreSound* sound = m_sounds.GetAt(id);
        if (sound == nullptr) continue;
        if (sound->posId != 0) target.SetSoundPos(id, sound->posId);
        if (sound->waveId != 0) target.SetSoundWave(id, sound->waveId);
        if (sound->propBits != 0) target.SetSoundProperty(id, sound->propBits);
        if (sound->group != v3d_EngEmpAllGroups) target.SetSoundGroup(id, sound->group);
        if (!sound->effect.IsEmpty()) target.SetSoundEffect(id, sound->effect);
        if (!sound->modeIds.IsEmpty()) {
            // Unlike ReplayNonZero, the loop after this count sends zeros too.
            target.SetSoundModeCount(id, sound->modeIds.GetCount());
            for (int i = 0; i < sound->modeIds.GetCount(); ++i) target.SetSoundModeAt(id, i, sound->modeIds.GetAt(i));
        }
        if (sound->range != 0 || sound->size != 0 || sound->volume != 0)
            target.SetSoundRangeSizeVolume(id, sound->range, sound->size, sound->volume);
        // Playing has to come last: in a receiving store, SetSoundWave and SetSoundProperty clear
        // start and end, so a play sent before them would be lost.
        if (IsSoundPlaying(sound)) {
            // With start 17 and end 25 at sim time 22, the command carries 5 elapsed and 3
            // remaining. A missing end is turned back into the endless value, the reverse of what
            // PlaySound does.
            const float remaining =
                sound->end == v3d_EngEmpNoTime ? v3d_EngEmpEndless : static_cast<float>(sound->end - m_simTime);
            target.PlaySound(id, static_cast<float>(m_simTime - sound->start), remaining);
        }
    }
}
