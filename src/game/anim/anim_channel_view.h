/// What the skeleton's IK trackers read of a character's animation system: how many groups its group
/// data has and, per channel of a group, whether a package plays on it, its weight (the fade mode's
/// phase), the phase and velocity of its animation mode, the package's animation id and whether that
/// package drives physics. The animation system actor derives from this view; the skeleton extension
/// takes any actor that offers it as the animation system and any other as none.
#pragma once

/// One channel as the trackers see it; a channel without a package reads as inactive.
struct zt_SAnimChannelState {
    bool active = false;
    float weight = 0;
    float phase = 0;
    float velocity = 0;
    int animId = -1;
    bool usesPhysics = false;
};

class zt_CAnimChannelView {
public:
    virtual ~zt_CAnimChannelView() = default;
    /// The number of groups; 0 while there is no group data.
    virtual int GetAnimGroupCount() = 0;
    /// The number of channels of a group; 0 for a group out of range.
    virtual int GetAnimChannelCount(int group) = 0;
    /// The channel's state; inactive for a group or channel out of range.
    virtual zt_SAnimChannelState GetAnimChannel(int group, int channel) = 0;
};
