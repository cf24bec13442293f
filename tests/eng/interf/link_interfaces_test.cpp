// Do-nothing implementations of the engine factory, the links, the binary channel, the sound port, the
// sound driver, wave data and the physics world: a pure operation left without a declared override
// fails to compile here.
#include <gtest/gtest.h>

#include <vector>

#include "eng/interf/client_binary.h"
#include "eng/interf/client_link.h"
#include "eng/interf/eng_factory.h"
#include "eng/interf/phys_world.h"
#include "eng/interf/serv_binary.h"
#include "eng/interf/serv_image.h"
#include "eng/interf/serv_link.h"
#include "eng/interf/sound_eng.h"
#include "eng/interf/sound_port.h"
#include "eng/interf/wave_data.h"
#include "util/cont/notify.h"

namespace {

// The channel that NullClientLink hands out. Sent streams are not read, and the evaluator is not
// remembered.
class NullClientBinary final : public v3d_CEngClientBinary {
public:
    void Send(v3d_CUtilStream&) override {}
    void SetTargetEye(v3d_CEngPacketEval*) override {}
};

// Differs from the client channel in having a connection query, which answers false.
class NullServBinary final : public v3d_CEngServBinary {
public:
    bool IsConnected() override { return {}; }
    void Send(v3d_CUtilStream&) override {}
    void SetTargetEye(v3d_CEngPacketEval*) override {}
};

// Stores neither the state nor the update settings, so Send has nothing to transmit and requests
// for single objects have no effect.
class NullServImage final : public v3d_CEngServImage {
public:
    bool IsConnected() override { return {}; }
    void SetState(v3d_CEngState*) override {}
    void SetSmartUpdate(bool) override {}
    void SetCompactUpdate(bool) override {}
    void SetRelaxTimeLimit(float) override {}
    void Preload() override {}
    void RequestPos(int) override {}
    void RequestInst(int) override {}
    void RequestBox(int) override {}
    void RequestSound(int) override {}
    void Send() override {}
};

// Reports itself as unconnected with a default-constructed message. Receive and Flush do not touch
// the stream pointer, so null may be passed.
class NullServLink final : public v3d_CEngServLink {
public:
    bool IsConnected() override { return {}; }
    v3d_CUtilMsg GetErrorMsg() override { return {}; }
    void SetEval(v3d_CEngServLinkEval*) override {}
    void Receive(v3d_CUtilStream*) override {}
    void Flush(v3d_CUtilStream*) override {}
};

// Unlike the server link, this one also creates objects: a real channel from CreateBinary, but no
// image.
class NullClientLink final : public v3d_CEngClientLink {
public:
    bool IsConnected() override { return {}; }
    v3d_CUtilMsg GetErrorMsg() override { return {}; }
    // Each call makes a new channel and the link keeps no reference to it, so the returned pointer
    // holds the only count. The weak-reference check in the test depends on this.
    v3d_CUtilPtr<v3d_CEngClientBinary> CreateBinary() override { return new NullClientBinary; }
    v3d_CUtilPtr<v3d_CEngClientImage> CreateImage(const v3d_CUtilStr&, v3d_CDrvResMgr*, v3d_EngImageFlag,
                                                  const v3d_CEngDefFactories&) override {
        return {};
    }
    void Receive(v3d_CUtilStream*) override {}
    void Flush(v3d_CUtilStream*) override {}
};

// Makes no state; links of both kinds, the pair sharing nothing.
class NullFactory final : public v3d_CEngFactory {
public:
    // Returns null whatever factories it is given, so callers here must expect no state.
    v3d_CUtilPtr<v3d_CEngState> CreateState(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilMemStack*,
                                            v3d_CUtilStorageMgr*, v3d_CDrvResMgr*,
                                            const v3d_CEngDefFactories&) override {
        return {};
    }
    v3d_CUtilPtr<v3d_CEngServLink> CreateServLink(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilMemStack*,
                                                  v3d_CUtilStorageMgr*, const v3d_CUtilStr&,
                                                  const v3d_CUtilStr&) override {
        return new NullServLink;
    }
    v3d_CUtilPtr<v3d_CEngClientLink> CreateClientLink(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilMemStack*,
                                                      v3d_CUtilStorageMgr*, const v3d_CUtilStr&) override {
        return new NullClientLink;
    }
    // Hands back two objects through references, replacing whatever the pointers held before. The
    // other parameters are ignored, which is why the test can pass null for the handler, memory
    // stack and storage manager.
    void CreateServAndClient(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilMemStack*, v3d_CUtilStorageMgr*,
                             const v3d_CUtilStr&, v3d_CUtilPtr<v3d_CEngServLink>& servLink,
                             v3d_CUtilPtr<v3d_CEngClientLink>& clientLink) override {
        servLink = new NullServLink;
        clientLink = new NullClientLink;
    }
};

// Keeps the phases of the last voice update.
class NullSoundEng final : public v3d_CDrvSoundEng {
public:
    // An owned copy, because the span given to UpdateVoice refers to the caller's memory and may
    // not outlive the call.
    std::vector<float> phases;

    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Update() override {}
    void Flush() override {}
    void EndUpdate() override {}
    void EndStopAll() override {}
    // Every sample and voice gets id 0, so the ids do not identify anything.
    int CreateSampleFromWave(const v3d_CUtilStr&, v3d_CEngWaveData*) override { return 0; }
    int CreateSampleById(const v3d_CUtilStr&, const v3d_CUtilStr&) override { return 0; }
    void DestroySample(int) override {}
    float GetSampleDuration(int) override { return 0.0F; }
    int CreateVoice() override { return 0; }
    void DestroyVoice(int) override {}
    void ResetVoice(int) override {}
    void SetVoiceSample(int, int) override {}
    void SetVoiceEffect(int, const v3d_CUtilStr&) override {}
    void StartVoice(int, float, bool) override {}
    bool IsVoiceActive(int) override { return false; }
    void UpdateVoice(int, const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&, float, float, float,
                     std::span<const float> modePhases) override {
        // Replaces the earlier contents rather than appending, so an empty span leaves the list
        // empty.
        phases.assign(modePhases.begin(), modePhases.end());
    }
};

class NullSoundPort final : public v3d_CEngSoundPort {
public:
    void Update(const v3d_EngTranslQuatf&, int) override {}
    void StopAll() override {}
};

class NullWaveDrv final : public v3d_CEngWaveDrv {
public:
    int GetSample() override { return 0; }
    void AddNotify(v3d_CUtilNotify&) override {}
};

// Reports length 0 and serves as the middle step from wave factory to wave driver.
class NullWaveData final : public v3d_CEngWaveData {
public:
    float GetLength() override { return 0.0F; }
    // Creates a new driver on each call and ignores the sound engine, so the driver is not bound
    // to the engine it was requested for.
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>& result, v3d_CDrvSoundEng*) override { result = new NullWaveDrv; }
    void AddNotify(v3d_CUtilNotify&) override {}
};

class NullWaveFactory final : public v3d_CEngWaveFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    // Delivers wave data for any three strings, without looking at a name or reporting an error.
    void CreateWaveData(v3d_CUtilPtr<v3d_CEngWaveData>& result, const v3d_CUtilStr&, const v3d_CUtilStr&,
                        const v3d_CUtilStr&) override {
        result = new NullWaveData;
    }
};

// Bodies are not tracked: each creation returns 0, and destroying any id is accepted.
class NullPhysWorld final : public v3d_CEngPhysWorld {
public:
    void DestroyShape(int) override {}
    void DestroyBody(int) override {}
    int CreateBody(int, int, bool) override { return 0; }
    void SetBodyInput(int, const v3d_EngTranslQuatf&, std::span<const float>,
                      std::span<const v3d_EngTranslQuatf>) override {}
    void SetBodyState(int, const v3d_EngTranslQuatf&, const v3d_EngTranslQuatf&) override {}
    // Leaves both transforms unassigned, and GetBodyTransfs and Step likewise leave their arrays
    // as they were.
    void GetBodyState(int, v3d_EngTranslQuatf&, v3d_EngTranslQuatf&) override {}
    void GetBodyTransfs(int, v3d_CUtilArray<v3d_EngTranslQuatf>&) override {}
    void Step(float, v3d_CUtilArray<int>&) override {}
};

class NullPhysFactory final : public v3d_CEngPhysFactory {
public:
    v3d_CUtilPtr<v3d_CEngPhysWorld> CreateWorld(const v3d_CUtilStr&) override { return new NullPhysWorld; }
};

// Walks through the objects in the order they produce one another: factory, links, channel, then
// sound, waves and physics. Most are held through interface pointers, so the calls go through
// virtual dispatch. Classes that no factory here returns are created directly with new.
TEST(EngLinkInterfTest, EveryInterfaceHasADoNothingImplementation) {
    v3d_CUtilPtr<v3d_CEngFactory> factory(new NullFactory);
    v3d_CUtilPtr<v3d_CEngServLink> serv;
    v3d_CUtilPtr<v3d_CEngClientLink> client;
    factory->CreateServAndClient(nullptr, v3d_CUtilStr("link"), nullptr, nullptr, v3d_CUtilStr(), serv, client);
    // Stops the test if either link is null, because client is dereferenced below.
    ASSERT_TRUE(serv && client);
    EXPECT_EQ(factory->CreateState(nullptr, {}, nullptr, nullptr, nullptr, {}), nullptr);

    // Links and channels are weak-reference targets: an eye reads null once the last count is gone.
    v3d_CUtilEye<v3d_CEngClientBinary> eye(client->CreateBinary().Get());
    // The temporary pointer from CreateBinary was destroyed at the end of the previous statement
    // and took the channel with it.
    EXPECT_EQ(eye.Get(), nullptr);
    // This time a named pointer keeps the channel alive, so the same weak reference can be pointed
    // at it and read back.
    v3d_CUtilPtr<v3d_CEngClientBinary> binary = client->CreateBinary();
    eye = binary.Get();
    EXPECT_EQ(eye.Get(), binary.Get());

    EXPECT_EQ(client->CreateImage({}, nullptr, v3d_EngImageFlag::None, {}), nullptr);
    v3d_CUtilPtr<v3d_CEngServImage> servImage(new NullServImage);
    v3d_CUtilPtr<v3d_CEngServBinary> servBinary(new NullServBinary);
    EXPECT_FALSE(servImage->IsConnected() || servBinary->IsConnected());

    v3d_CUtilPtr<v3d_CEngSoundPort> port(new NullSoundPort);
    port->Update(v3d_EngTranslQuatf(), 0);
    v3d_CUtilPtr<NullSoundEng> sound(new NullSoundEng);
    // The array converts to a span of two floats, and their order must survive the call.
    const float phases[] = {0.25F, 0.5F};
    sound->UpdateVoice(1, {}, {}, 1.0F, 10.0F, 1.0F, phases);
    EXPECT_EQ(sound->phases, (std::vector<float>{0.25F, 0.5F}));

    v3d_CUtilPtr<NullWaveFactory> waves(new NullWaveFactory);
    v3d_CUtilPtr<v3d_CEngWaveData> wave;
    waves->CreateWaveData(wave, {}, {}, v3d_CUtilStr("@beep"));
    // The next step calls through wave, so a null pointer has to end the test here.
    ASSERT_TRUE(wave);
    v3d_CUtilPtr<v3d_CEngWaveDrv> bound;
    wave->CreateDrv(bound, sound.Get());
    EXPECT_EQ(bound->GetSample(), 0);

    v3d_CUtilPtr<NullPhysFactory> phys(new NullPhysFactory);
    // Designated initializers must follow the order in which the members are declared, and the
    // factories not named keep their defaults. The pointers phys and waves stay in scope, so both
    // objects outlive this record.
    const v3d_CEngDefFactories factories{.phys = phys.Get(), .wave = waves.Get()};
    // Supplying factories makes no difference to the null result; the call shows that a filled
    // record is accepted.
    EXPECT_EQ(factory->CreateState(nullptr, {}, nullptr, nullptr, nullptr, factories), nullptr);
    EXPECT_TRUE(phys->CreateWorld(v3d_CUtilStr()));
}

// The three flags together make up exactly the low three bits, 1 + 2 + 4 = 7, so a changed value
// would show up in the sum.
TEST(EngLinkInterfTest, ImageFlagsKeepTheirConfiguredValues) {
    EXPECT_EQ(int(v3d_EngImageFlag::SimTimeOnly | v3d_EngImageFlag::NoInterp | v3d_EngImageFlag::NoReduce), 7);
    EXPECT_TRUE(
        v3d_EngHasImageFlag(v3d_EngImageFlag::NoReduce | v3d_EngImageFlag::SimTimeOnly, v3d_EngImageFlag::NoReduce));
    // The negative case: a mask that is not empty but lacks the requested flag must answer false,
    // so testing for any set bit would not do.
    EXPECT_FALSE(v3d_EngHasImageFlag(v3d_EngImageFlag::NoReduce, v3d_EngImageFlag::NoInterp));
}

}  // namespace
