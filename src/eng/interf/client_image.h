/// The client image: the copy of an engine state that a client reads through the query interface,
/// and on which the client's view contexts and sound ports are made.
///
/// Made by its client link (`v3d_CEngClientLink::CreateImage`) and paired with the server image of
/// the same id. On a pair joined in one process it builds no pipeline: it reads the stores of the
/// state its server image attaches, so it always shows the current state and the clock, snap and
/// offset operations below do nothing (answering 0 or the identity). Otherwise it runs its own
/// pipeline on the state commands that arrive, keeps its own local clock and interpolates towards the
/// newest received values. The image holds its link; its view contexts and sound ports hold the
/// image, which only lists them. Nothing is reported here: creating a sound port without a sound driver throws
/// (sound_port.h). Transforms are translation and quaternion in world units; times are seconds.
/// Main thread only.
#pragma once

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/emp_commands.h"
#include "eng/interf/sound_port.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvSoundEng;
class v3d_CEngGfxEnv;

class v3d_CEngClientImage : public v3d_CEngAccessObj {
public:
    ~v3d_CEngClientImage() override = default;

    virtual void AdvanceLocalTime(float dt) = 0;
    /// Makes the display jump to the newest received values of modes, positions and physics states,
    /// leaving the interpolation's spans as they are; called on demand, not per frame. Nothing without
    /// interpolation.
    virtual void Snap() = 0;
    /// How far the displayed state trails the received one, in seconds; 0 without interpolation.
    virtual float GetDelay() = 0;
    /// A view context for the environment, null without one or without its graphics driver.
    virtual v3d_CUtilPtr<v3d_CEngViewCtx> CreateViewCtx(const v3d_CUtilStr& info, v3d_CEngGfxEnv* gfxEnv) = 0;
    /// A sound port playing on driver; sounds whose group shares a bit with excludeMask stay silent.
    virtual v3d_CUtilPtr<v3d_CEngSoundPort> CreateSoundPort(const v3d_CUtilStr& info, v3d_CDrvSoundEng* driver,
                                                            int excludeMask) = 0;
    /// The newest simulated world transform of the position, before interpolation; all zero when it
    /// has none.
    virtual v3d_EngTranslQuatf GetNewestPosTransf(int posId) = 0;
    /// The offset the interpolation holds for the position (all zero when it holds none; the identity
    /// without interpolation).
    virtual v3d_EngTranslQuatf GetPosOffset(int posId) = 0;
    /// Replaces the position's offset.
    virtual void SetPosOffset(int posId, const v3d_EngTranslQuatf& offset) = 0;
    /// Composes the position's offset with correction.
    virtual void CorrectPos(int posId, const v3d_EngTranslQuatf& correction) = 0;

    /// Client-side steering of modes. flag 0 marks the mode for it, any other value unmarks it; ids
    /// above 0 only. The five setters act only on a marked mode, on the image's own simulation (the
    /// one its queries answer from), and do nothing for a mode without record: an enable flag, a jump
    /// to a phase, a velocity, a target from the current phase, and the current target again from the
    /// current phase (the value is not used).
    virtual void SetModeCtrl(int modeId, int flag) = 0;
    virtual void SetModeEnable(int modeId, bool on) = 0;
    virtual void SetModePhase(int modeId, float phase) = 0;
    virtual void SetModeVel(int modeId, float vel) = 0;
    virtual void SetModeTarget(int modeId, float target) = 0;
    virtual void SetModeTargetShortest(int modeId, float unused) = 0;
};
