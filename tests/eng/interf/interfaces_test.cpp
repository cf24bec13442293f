// Do-nothing implementations of every scene-state interface: each must be complete enough to be
// instantiated, so a pure operation left without a declared override fails to compile here. Then the
// few bodies that the interfaces carry themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <type_traits>
#include <vector>

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/client_image.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_sound.h"
#include "eng/interf/eng_state.h"

namespace {

// Takes the named parameters of a generated query so that they count as used. The caller supplies
// the parentheses along with the arguments, and an empty pair is fine because the pack may be
// empty.
template <class... A>
void Unused(const A&...) {}

// Gives the neutral answer for a result type: 0, false, a null pointer or a default-constructed
// object. R must be default-constructible, which holds for the query results generated below.
template <class R>
R Nothing() {
    // For void the statement is discarded at compile time and the function simply ends, so one
    // template serves queries with and without a result.
    if constexpr (!std::is_void_v<R>) return R{};
}

// Defines one query override. The params and args each arrive in their own parentheses, which
// keeps their commas from splitting the macro arguments and lets "Unused args" expand to a call.
// Since the definition says override, an entry whose signature differs from the interface stops
// the build instead of adding an unrelated method.
#define NULL_QUERY(name, R, params, args) \
    R name params override {              \
        Unused args;                      \
        return Nothing<R>();              \
    }

// Defines the four serialization overrides of one handle kind by pasting its name into theirs: a
// kind Foo yields WriteFoo, ReadFoo, SerializeFooPtr and SerializeFooEye. Reading returns null,
// and the two Serialize forms leave the referenced pointer as the caller passed it. Both names and
// signatures must match the state interface, or override rejects them.
#define NULL_SER(kind, H)                                                                          \
    void Write##kind(v3d_CCompSerCtx&, const v3d_CUtilStr&, H*, bool) override {}                  \
    H* Read##kind(v3d_CCompSerCtx&, const v3d_CUtilStr&) override {                                \
        return nullptr;                                                                            \
    }                                                                                              \
    void Serialize##kind##Ptr(v3d_CCompSerCtx&, const v3d_CUtilStr&, v3d_CUtilPtr<H>&) override {} \
    void Serialize##kind##Eye(v3d_CCompSerCtx&, const v3d_CUtilStr&, v3d_CUtilEye<H>&) override {}

// The common head of the handles.
template <class I>
class Head : public I {
public:
    // Every handle built on this head reports no owning state and id 0, so ids cannot tell two of
    // them apart. The serial number is left to the interface, which is why the serial test can use
    // NullPos to exercise the real body.
    v3d_CEngState* GetState() override { return nullptr; }
    int GetId() const override { return 0; }
    v3d_CUtilStr GetSource() const override { return {}; }
    v3d_CUtilStr GetName() const override { return {}; }
};

// Fills in the whole query interface for whichever class derives from it. The base is a parameter
// because the state, the client image and the bare query object all need the same answers. A
// subclass can still override single queries again, as PhaseAccess does for two of them.
template <class I>
class Access : public I {
public:
    // The list macro receives the name of another macro and applies it to its entries, so a query
    // added to the list gets its neutral body here without an edit.
    V3D_ENG_ACCESS_QUERIES(NULL_QUERY)
};

// Does for the graphics access interface what Access does for the queries, but with the methods
// written out by hand. A new pure operation there therefore has to be added here too, or
// NullViewCtx stays abstract.
template <class I>
class Gfx : public I {
public:
    v3d_CEngAccessBase* GetAccess() override { return nullptr; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return nullptr; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    v3d_CEngTexGfx* GetTexGfx(int) override { return nullptr; }
    v3d_CEngShaderInst* GetShaderInst(int) override { return nullptr; }
    void UpdateInstQueries(int) override {}
    int GetWhiteTex() override { return 0; }
    int GetTexGfxCount() override { return 0; }
};

// Setters drop their argument and getters answer zero or false, so a value set here is not read
// back. The same pattern holds for the other handle classes; what matters is that each one can be
// created with new.
class NullMode final : public Head<v3d_CEngMode> {
public:
    void SetEnable(bool) override {}
    bool GetEnable() const override { return {}; }
    void SetProperty(int) override {}
    int GetProperty() const override { return {}; }
    void JumpPhase(float) override {}
    float GetPhase() override { return {}; }
    void MarkJump() override {}
    int GetJumpCount() const override { return {}; }
    void SetVel(float) override {}
    float GetVel() const override { return {}; }
    void SetTarget(float) override {}
    void SetTargetShortest(float) override {}
    float GetTarget() override { return {}; }
    void Stop() override {}
    // Stays false even after a target has been set, since no call changes any state.
    bool IsActive() override { return {}; }
    float GetDist() override { return {}; }
    float GetDuration() override { return {}; }
};

// Besides proving the interface complete, this class supplies the handles for the serial test,
// which needs many objects that are cheap to create and free.
class NullPos final : public Head<v3d_CEngPos> {
public:
    int GetIncarn() const override { return {}; }
    bool IsValid() override { return {}; }
    v3d_EngTranslQuatf GetTotalTransf() override { return {}; }
    v3d_EngTranslQuatf GetLastTotalTransf() override { return {}; }
    v3d_EngTranslQuatf GetAliasTotalTransf() override { return {}; }
    v3d_EngTranslQuatf GetAliasLastTotalTransf() override { return {}; }
    void SetAlias(int) override {}
    // Both bulk getters leave the container untouched: they neither clear nor extend it, so the
    // caller still sees its old contents.
    void GetTotalTransfArray(v3d_CUtilMemStack&, v3d_CUtilMemStackArray<v3d_EngTranslQuatf>&) override {}
    void GetTotalTransfList(v3d_CUtilArray<v3d_EngTranslQuatf>&) override {}
    void SetEnable(bool) override {}
    bool GetEnable() override { return {}; }
    void IncJumpCount() override {}
    int GetJumpCount() const override { return {}; }
    void SetPosGen(v3d_CEngPosGen*) override {}
    v3d_CEngPosGen* GetPosGen() const override { return {}; }
    void SetTransf(const v3d_EngTranslQuatf&) override {}
    v3d_EngTranslQuatf GetTransf() override { return {}; }
    bool DependsOn(v3d_CEngPos*) override { return {}; }
    // The count stays 0 whatever is set, so a loop bounded by GetParentCount never reaches the
    // indexed getter. The mode and switch lists below behave the same way.
    void SetParentCount(int) override {}
    int GetParentCount() const override { return {}; }
    void SetParentAt(int, v3d_CEngPos*) override {}
    v3d_CEngPos* GetParentAt(int) const override { return {}; }
    void SetModeCount(int) override {}
    int GetModeCount() const override { return {}; }
    void SetModeAt(int, v3d_CEngMode*) override {}
    v3d_CEngMode* GetModeAt(int) const override { return {}; }
    void SetSwitchCount(int) override {}
    int GetSwitchCount() const override { return {}; }
    void SetSwitchAt(int, int) override {}
    int GetSwitchAt(int) const override { return {}; }
    void SetModel(v3d_CEngModel*) override {}
    v3d_CEngModel* GetModel() const override { return {}; }
    void SetPhys(const v3d_CUtilStr&) override {}
    v3d_CUtilStr GetPhys() const override { return {}; }
    void SetPhysStateLocal(const v3d_EngTranslQuatf&, const v3d_EngTranslQuatf&) override {}
    // Returns false without writing either transform, so a caller has to test the result before it
    // reads them.
    bool GetPhysState(v3d_EngTranslQuatf&, v3d_EngTranslQuatf&) override { return {}; }
};

// Pointers handed to the setters are neither stored nor counted. An instance therefore keeps no
// position, model, texture or mode alive, and their getters return null.
class NullInst final : public Head<v3d_CEngInst> {
public:
    void SetKindBase(int) override {}
    int GetKindBase() const override { return {}; }
    void AddKindBaseBits(int) override {}
    void RemoveKindBaseBits(int) override {}
    void SetIlkInt(int) override {}
    int GetIlkInt() const override { return {}; }
    void SetIlkStr(const v3d_CUtilStr&) override {}
    v3d_CUtilStr GetIlkStr() const override { return {}; }
    void SetGroup(int) override {}
    int GetGroup() const override { return {}; }
    void SetParamSize(int) override {}
    int GetParamSize() const override { return {}; }
    // The bytes are not copied, so the parameter block keeps size 0 and nothing can be read back
    // from it.
    void SetParamData(int, std::span<const std::byte>) override {}
    // Reports 0 and leaves the destination span unwritten, so its bytes keep the values they had
    // before the call.
    int GetParamData(int, std::span<std::byte>) const override { return {}; }
    void SetPos(v3d_CEngPos*) override {}
    v3d_CEngPos* GetPos() const override { return {}; }
    void SetParent(v3d_CEngInst*) override {}
    v3d_CEngInst* GetParent() const override { return {}; }
    void SetProperty(int) override {}
    int GetProperty() const override { return {}; }
    void SetModel(v3d_CEngModel*) override {}
    v3d_CEngModel* GetModel() const override { return {}; }
    void SetModelTex(v3d_CEngModel*, const v3d_CUtilStr&) override {}
    void SetShader(v3d_CEngShader*) override {}
    v3d_CEngShader* GetShader() const override { return {}; }
    // As with parents on a position, the texture, texture-mode, animation-mode and
    // animation-position counts all stay 0.
    void SetTexCount(int) override {}
    int GetTexCount() const override { return {}; }
    void SetTexAt(int, v3d_CEngTex*) override {}
    v3d_CEngTex* GetTexAt(int) const override { return {}; }
    void SetTexModeCount(int) override {}
    int GetTexModeCount() const override { return {}; }
    void SetTexModeAt(int, v3d_CEngMode*) override {}
    v3d_CEngMode* GetTexModeAt(int) const override { return {}; }
    void SetAnimModeCount(int) override {}
    int GetAnimModeCount() const override { return {}; }
    void SetAnimModeAt(int, v3d_CEngMode*) override {}
    v3d_CEngMode* GetAnimModeAt(int) const override { return {}; }
    void SetAnimPosCount(int) override {}
    int GetAnimPosCount() const override { return {}; }
    void SetAnimPosAt(int, v3d_CEngPos*) override {}
    v3d_CEngPos* GetAnimPosAt(int) const override { return {}; }
    void NotifyShader() override {}
};

// Playback calls have no effect: after PlayFrom the sound still reports that it is not playing, at
// position 0 and with duration 0.
class NullSound final : public Head<v3d_CEngSound> {
public:
    void SetPos(v3d_CEngPos*) override {}
    v3d_CEngPos* GetPos() const override { return {}; }
    void SetWave(v3d_CEngWave*) override {}
    v3d_CEngWave* GetWave() const override { return {}; }
    void SetProperty(int) override {}
    int GetProperty() const override { return {}; }
    void SetGroup(int) override {}
    int GetGroup() const override { return {}; }
    void SetEffect(const v3d_CUtilStr&) override {}
    v3d_CUtilStr GetEffect() const override { return {}; }
    void SetModeCount(int) override {}
    int GetModeCount() const override { return {}; }
    void SetModeAt(int, v3d_CEngMode*) override {}
    v3d_CEngMode* GetModeAt(int) const override { return {}; }
    void SetRangeSizeVolume(float, float, float) override {}
    // The three outputs are not assigned, so a caller that passes uninitialised floats must not
    // read them afterwards.
    void GetRangeSizeVolume(float&, float&, float&) const override {}
    void PlayFrom(float) override {}
    void Stop() override {}
    bool IsPlaying() const override { return {}; }
    float GetPlayPos() const override { return {}; }
    float GetPlayDuration() const override { return {}; }
};

class NullBox final : public Head<v3d_CEngBox> {
public:
    void SetIlkInt(int) override {}
    int GetIlkInt() const override { return {}; }
    void SetIlkStr(const v3d_CUtilStr&) override {}
    v3d_CUtilStr GetIlkStr() const override { return {}; }
    void SetPos(v3d_CEngPos*) override {}
    v3d_CEngPos* GetPos() const override { return {}; }
    void SetBounds(const v3d_EngVec3f&, const v3d_EngVec3f&) override {}
    // Leaves both corners as they were, even after SetBounds, because no bounds are stored.
    void GetBounds(v3d_EngVec3f&, v3d_EngVec3f&) const override {}
};

// Length and position stay 0 after Goto or PlayFrom, and the texture does not report that it is
// playing.
class NullTex final : public Head<v3d_CEngTex> {
public:
    float GetLen() override { return {}; }
    void Goto(float) override {}
    void PlayFrom(float) override {}
    float GetPos() override { return {}; }
    bool IsPlaying() override { return {}; }
};

// The shared head is enough to complete this interface, so the body is empty. A pure operation
// added to the shader interface would leave the class abstract and break the line in the test that
// creates it.
class NullShader final : public Head<v3d_CEngShader> {};

class NullModel final : public Head<v3d_CEngModel> {
public:
    int GetPosCount() override { return {}; }
    v3d_CUtilStr GetPosName(int) override { return {}; }
    // The searches answer 0 for any name although the counts are 0 as well, so the result says
    // nothing about whether a name exists.
    int FindPos(const v3d_CUtilStr&) override { return {}; }
    int GetModeCount() override { return {}; }
    v3d_CUtilStr GetModeName(int) override { return {}; }
    int FindMode(const v3d_CUtilStr&) override { return {}; }
    float GetModeDuration(int) override { return {}; }
    int GetTexCount() override { return {}; }
    v3d_CUtilStr GetTexName(int) override { return {}; }
    int FindTex(const v3d_CUtilStr&) override { return {}; }
    // Writes neither corner, whatever the two integers are.
    void GetBound(v3d_EngVec3f&, v3d_EngVec3f&, int, int) override {}
    void AllowSourceRelease() override {}
};

class NullWave final : public Head<v3d_CEngWave> {
public:
    float GetLen() override { return {}; }
};

// Repeats the name, search and duration queries of NullModel, because the two interfaces each
// declare them and the shared head covers only state, id, source and name.
class NullPosGen final : public Head<v3d_CEngPosGen> {
public:
    int GetPosCount() override { return {}; }
    v3d_CUtilStr GetPosName(int) override { return {}; }
    int FindPos(const v3d_CUtilStr&) override { return {}; }
    int GetModeCount() override { return {}; }
    v3d_CUtilStr GetModeName(int) override { return {}; }
    int FindMode(const v3d_CUtilStr&) override { return {}; }
    float GetModeDuration(int) override { return {}; }
    v3d_CEngPosGenDef* GetDef() override { return {}; }
};

// Three sources together complete this class: Access supplies the queries, the kinds macro
// supplies the serialization calls, and the methods below supply the rest. If one source falls
// behind its interface, the class stays abstract and the test that creates it no longer compiles.
class NullState final : public Access<v3d_CEngState> {
public:
    // No semicolon follows, since the expansion is a run of complete function definitions.
    V3D_ENG_STATE_HANDLE_KINDS(NULL_SER)
    void SetOwnerEye(v3d_CEngStatePreSer*) override {}
    v3d_CEngStatePreSer* GetOwner() override { return {}; }
    // Answers false for every pair, including a state compared with itself.
    bool CheckSameState(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, const v3d_CEngState*) override { return {}; }
    v3d_CDrvResMgr* GetResMgr() override { return {}; }
    void AdvanceTime(float) override {}
    // Puts nothing into the stream, so its contents are unaffected.
    void WriteStateBlock(v3d_CUtilStream&) override {}
    void SetRefStateRes(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
    // The two strings keep the caller's values, because SetRefStateRes stores nothing.
    void GetRefStateRes(v3d_CUtilStr&, v3d_CUtilStr&) const override {}
    // From here on, each call that gets or creates an object returns a null counted pointer.
    // Nothing is allocated or registered, and the definition or data passed in is left alone.
    v3d_CUtilPtr<v3d_CEngTex> GetTex(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngTex> GetTexWithDef(const v3d_CUtilStr&, const v3d_CUtilStr&, v3d_CEngTexDef*) override {
        return {};
    }
    v3d_CUtilPtr<v3d_CEngTex> NewTexFromDef(const v3d_CUtilStr&, v3d_CEngTexDef*) override { return {}; }
    v3d_CUtilPtr<v3d_CEngShader> GetShader(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngShader> NewShaderFromDef(const v3d_CUtilStr&, v3d_CEngShaderDef*) override { return {}; }
    v3d_CUtilPtr<v3d_CEngModel> GetModel(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngModel> NewModelFromDef(const v3d_CUtilStr&, v3d_CEngModelDef*) override { return {}; }
    v3d_CUtilPtr<v3d_CEngWave> GetWave(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngWave> NewWaveFromData(const v3d_CUtilStr&, v3d_CEngWaveData*) override { return {}; }
    v3d_CUtilPtr<v3d_CEngPosGen> GetPosGen(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngMode> NewMode(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngPos> NewPos(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngInst> NewInst(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngBox> NewBox(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    v3d_CUtilPtr<v3d_CEngSound> NewSound(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return {}; }
    // The lookups by id find nothing, which agrees with the creation calls above: this state never
    // holds an object.
    v3d_CEngPos* FindPos(int) override { return {}; }
    v3d_CEngPos* FindPosIncarn(int, int) override { return {}; }
    v3d_CEngInst* FindInst(int) override { return {}; }
    v3d_CEngBox* FindBox(int) override { return {}; }
    int GetAnswer() override { return {}; }
    void FreeSpareNodes() override {}
};

// Only the image getter is left to define, since Gfx covers the rest. It returns null, so this
// view context is not tied to a client image.
class NullViewCtx final : public Gfx<v3d_CEngViewCtx> {
public:
    v3d_CEngClientImage* GetImage() override { return {}; }
};

// Shares the query bodies with NullState through Access and adds only the operations of a client
// image. Offsets, corrections and mode values are dropped.
class NullClientImage final : public Access<v3d_CEngClientImage> {
public:
    void AdvanceLocalTime(float) override {}
    void Snap() override {}
    float GetDelay() override { return {}; }
    // Both creation calls return null, so a caller has to check the result before using it.
    v3d_CUtilPtr<v3d_CEngViewCtx> CreateViewCtx(const v3d_CUtilStr&, v3d_CEngGfxEnv*) override { return {}; }
    v3d_CUtilPtr<v3d_CEngSoundPort> CreateSoundPort(const v3d_CUtilStr&, v3d_CDrvSoundEng*, int) override { return {}; }
    v3d_EngTranslQuatf GetNewestPosTransf(int) override { return {}; }
    v3d_EngTranslQuatf GetPosOffset(int) override { return {}; }
    void SetPosOffset(int, const v3d_EngTranslQuatf&) override {}
    void CorrectPos(int, const v3d_EngTranslQuatf&) override {}
    void SetModeCtrl(int, int) override {}
    void SetModeEnable(int, bool) override {}
    void SetModePhase(int, float) override {}
    void SetModeVel(int, float) override {}
    void SetModeTarget(int, float) override {}
    void SetModeTargetShortest(int, float) override {}
};

// Slots 1 to 113 of the query interface; the animation-mode phase is a body of the interface itself.
static_assert(v3d_EngAccessQueryCount + 1 == 113);

// A query object on its own, as a client image is one.
class NullAccess final : public Access<v3d_CEngAccessObj> {};

// The main check happens at compile time: a new expression on a class that still has a pure
// operation is ill-formed. Several of the objects are therefore created and never used again. The
// counted pointers free them when the test ends. The later blocks check how the interfaces are
// joined by inheritance and how weak references behave.
TEST(EngInterfTest, EveryInterfaceHasADoNothingImplementation) {
    v3d_CUtilPtr<NullState> state(new NullState);
    v3d_CUtilPtr<NullAccess> access(new NullAccess);
    v3d_CUtilPtr<NullViewCtx> view(new NullViewCtx);
    v3d_CUtilPtr<NullMode> mode(new NullMode);
    v3d_CUtilPtr<NullPos> pos(new NullPos);
    v3d_CUtilPtr<NullInst> inst(new NullInst);
    v3d_CUtilPtr<NullSound> sound(new NullSound);
    v3d_CUtilPtr<NullBox> box(new NullBox);
    v3d_CUtilPtr<NullTex> tex(new NullTex);
    v3d_CUtilPtr<NullShader> shader(new NullShader);
    v3d_CUtilPtr<NullModel> model(new NullModel);
    v3d_CUtilPtr<NullWave> wave(new NullWave);
    v3d_CUtilPtr<NullPosGen> posGen(new NullPosGen);

    // The state is its own query interface, reached through one virtual base by either path.
    v3d_CEngState& asState = *state;
    // This conversion goes straight from the state to the query interface, while the next one goes
    // through the access base. With an ordinary base on each path there would be two separate
    // subobjects, and their addresses would differ.
    v3d_CEngAccessInt& viaState = asState;
    v3d_CEngAccessInt& viaBase = static_cast<v3d_CEngAccessBase&>(asState);
    EXPECT_EQ(&viaState, &viaBase);
    // A dynamic cast is required here, because C++ does not allow a static cast down from a
    // virtual base.
    EXPECT_EQ(dynamic_cast<v3d_CEngState*>(&viaState), &asState);
    // The 0.0 comes from a body generated by NULL_QUERY, so this also shows that the call is
    // dispatched to the override.
    EXPECT_EQ(viaState.GetSimTime(), 0.0);

    // A weak reference to a queryable object reads null once it is gone.
    v3d_CUtilEye<v3d_CEngAccessBase> eye(access.Get());
    // Shows that the reference was really attached, so that the null read below can only come from
    // the object's end.
    EXPECT_EQ(eye.Get(), access.Get());
    // Drops the only count and so destroys the object. The weak reference holds no count of its
    // own and cannot delay this.
    access = nullptr;
    EXPECT_EQ(eye.Get(), nullptr);

    // A client image is a query object like the state.
    v3d_CUtilPtr<NullClientImage> image(new NullClientImage);
    // Takes the same way down to the query interface and back as the state did, starting from the
    // other class that is built on it.
    v3d_CEngAccessInt& viaImage = *image;
    EXPECT_EQ(dynamic_cast<v3d_CEngClientImage*>(&viaImage), image.Get());

    // The graphics interface is a separate base from the query interface, so it gets its own round
    // trip, followed by one virtual call.
    v3d_CEngAccessGfxInt& gfx = *view;
    EXPECT_EQ(dynamic_cast<v3d_CEngViewCtx*>(&gfx), view.Get());
    EXPECT_EQ(gfx.GetWhiteTex(), 0);
}

// Answers the phase of each mode as a tenth of its id, and keeps the indices it was asked for.
class PhaseAccess final : public Access<v3d_CEngAccessObj> {
public:
    // Holds the index of each slot lookup in call order, including lookups that find nothing.
    std::vector<int> modeIndices;
    // Holds the mode ids passed to GetModePhase, also in call order. Together the two lists show
    // which calls the interface body made, beyond the value it returned.
    std::vector<int> phaseIds;

    // Models one instance, id 7, with two slots: index 0 holds mode 10 and index 1 holds mode 11.
    // Any other instance or index gives 0, which stands for no mode. The index is recorded before
    // the check, so a failed lookup leaves a trace too.
    int GetInstAnimModeAt(int id, int index) override {
        modeIndices.push_back(index);
        return id == 7 && index >= 0 && index < 2 ? 10 + index : 0;
    }
    // Records the id even when it is 0, which lets the test see a query for no mode.
    float GetModePhase(int id) override {
        phaseIds.push_back(id);
        return id == 0 ? 0.0F : static_cast<float>(id) / 10.0F;
    }
};

// GetInstAnimModePhaseAt is not overridden anywhere in this test; the interface implements it with
// two virtual calls. It first asks for the mode in the slot and then for the phase of that mode.
// PhaseAccess replaces just those two queries, so the result depends on the interface's own body.
TEST(EngInterfTest, AnimationModePhaseReadsTheModeThroughTheInterface) {
    v3d_CUtilPtr<PhaseAccess> access(new PhaseAccess);
    v3d_CEngAccessInt& q = *access;
    // Slot 1 of instance 7 gives mode 10 + 1 = 11, whose phase is 11 / 10 = 1.1.
    EXPECT_FLOAT_EQ(q.GetInstAnimModePhaseAt(7, 1), 1.1F);
    EXPECT_FLOAT_EQ(q.GetInstAnimModePhaseAt(7, 0), 1.0F);
    // No such slot: the phase of "no mode", asked for all the same.
    EXPECT_EQ(q.GetInstAnimModePhaseAt(7, 5), 0.0F);
    // One entry per call, in the order of the calls above: each phase request looks its slot up
    // exactly once.
    EXPECT_EQ(access->modeIndices, (std::vector<int>{1, 0, 5}));
    // The final 0 is the important entry. Returning early for an empty slot would also give 0.0,
    // but this list would then end after 10.
    EXPECT_EQ(access->phaseIds, (std::vector<int>{11, 10, 0}));
}

// Serials have to outlive the handles they name: a freed handle's number must not come back, even
// if a new handle lands at the same address. The loop therefore mixes creation with removal.
TEST(EngInterfTest, PositionSerialsAreUniqueAndIncreaseAcrossHandles) {
    std::vector<v3d_CUtilPtr<NullPos>> handles;
    std::set<std::int64_t> seen;
    // Starting from 0 also requires the first serial to be positive.
    std::int64_t last = 0;
    // The oldest handle is removed whenever i is a multiple of 3, which happens 17 times, so 33 of
    // the 50 remain and front() is valid afterwards. At i = 0 the only handle is freed, so the
    // next one is created with none alive, and its serial must still be larger.
    for (int i = 0; i < 50; ++i) {
        handles.emplace_back(new NullPos);
        const std::int64_t serial = handles.back()->GetSerial();
        EXPECT_GT(serial, last);
        // The insert reports false for a number already in the set, which covers all earlier
        // serials, not just the previous one.
        EXPECT_TRUE(seen.insert(serial).second);
        last = serial;
        // Freeing handles never hands their serials out again.
        if (i % 3 == 0) handles.erase(handles.begin());
    }
    // Stable for the handle's life.
    const std::int64_t first = handles.front()->GetSerial();
    // Reading a serial must not draw a new one, so a second read gives the same number.
    EXPECT_EQ(handles.front()->GetSerial(), first);
}

// A fresh result describes a trace that ran its full length: fraction 1 and a zero normal.
TEST(EngInterfTest, TraceResultStartsWithoutHit) {
    v3d_CEngEmpTraceResult r;
    EXPECT_EQ(r.fraction, 1.0F);
    EXPECT_FALSE(r.HasHit());
    EXPECT_TRUE(r.normal.IsZero());
    // Only the instance id changes while the fraction stays 1, so the id alone is enough to turn
    // the result into a hit.
    r.instId = 3;
    EXPECT_TRUE(r.HasHit());
}

}  // namespace
