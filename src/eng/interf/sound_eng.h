/// The sound driver: plays samples through voices placed around the listener. No driver ships; the
/// configuration may name one, and without one nothing is heard and nothing else changes.
///
/// Calling order: created by its holder's factory, `Init` once, then `Update` once per frame from the
/// holder; the engine's sound port drives the samples and voices in between and closes each of its
/// passes with `EndUpdate`, and each time it has ended all its voices with `EndStopAll`.
///
/// Samples and voices are named by handles above 0, 0 meaning none; callers pass only live handles.
/// The driver owns what the handles name: a sample lives until `DestroySample`, a voice until
/// `DestroyVoice`. Times are seconds; positions are world units in the listener's frame (the offset
/// from the listener turned by the inverse of its rotation). A driver that cannot make a sample or
/// a voice answers 0 rather than throwing, and reports its own failures to the handler given to
/// `Init`. Main thread only.
#pragma once

#include <span>

#include "comp/core/comp_obj.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/math/vec.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvCtx;
class v3d_CDrvResMgr;
class v3d_CEngWaveData;
class v3d_CFrmAdmin;
class v3d_CUtilMemStack;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

class v3d_CDrvSoundEng : public v3d_CCompObj {
public:
    ~v3d_CDrvSoundEng() override = default;

    /// The holding actor's environment, the window context (may be null), the name scope and the
    /// driver's settings.
    virtual void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
                      v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr,
                      v3d_CDrvCtx* ctx, v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) = 0;
    /// Once per frame, from the holder.
    virtual void Update() = 0;
    /// What this means is the driver's own; the sound port actor calls it on "flush".
    virtual void Flush() = 0;

    /// After each update pass of a sound port.
    virtual void EndUpdate() = 0;
    /// After a sound port has ended all its voices.
    virtual void EndStopAll() = 0;

    /// A sample of decoded wave data (borrowed); 0 for null.
    virtual int CreateSampleFromWave(const v3d_CUtilStr& info, v3d_CEngWaveData* wave) = 0;
    /// A sample the driver finds by an identifier of its own.
    virtual int CreateSampleById(const v3d_CUtilStr& info, const v3d_CUtilStr& ident) = 0;
    virtual void DestroySample(int sample) = 0;
    /// The largest float when the driver cannot tell.
    virtual float GetSampleDuration(int sample) = 0;

    /// 0 when no voice is free.
    virtual int CreateVoice() = 0;
    virtual void DestroyVoice(int voice) = 0;
    /// Prepares a voice for the next `SetVoiceSample` and `StartVoice`, as a new one would be.
    virtual void ResetVoice(int voice) = 0;
    virtual void SetVoiceSample(int voice, int sample) = 0;
    virtual void SetVoiceEffect(int voice, const v3d_CUtilStr& effect) = 0;
    /// offset seconds into the sample.
    virtual void StartVoice(int voice, float offset, bool looped) = 0;
    /// False once the voice has ended or could not start.
    virtual bool IsVoiceActive(int voice) = 0;
    /// position relative to the listener; velocity is always zero as yet. range and size in world
    /// units, volume a factor; phases are those of the sound's modes, in their order.
    virtual void UpdateVoice(int voice, const v3d_CUtilVec3<float>& position, const v3d_CUtilVec3<float>& velocity,
                             float volume, float range, float size, std::span<const float> phases) = 0;
};
