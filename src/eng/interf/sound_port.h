/// A sound port: makes the sounds of one client image audible on one sound driver, following the
/// image's state through every change of the state attached to it.
///
/// Made by the client image (`CreateSoundPort`) for a sound driver, which must not be null: without
/// one the image throws "SoundPort has no sound eng." (key
/// "eng/user_imp/eng_port_imp.soundport_no_eng") and makes no port. The port holds counted
/// references to its image and its driver. While the image has no state attached the port has
/// nothing to play, and both operations do nothing. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/emp_commands.h"
#include "util/base/eye.h"

class v3d_CEngSoundPort : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngSoundPort() override = default;

    /// Once per frame: starts, moves and ends voices for a listener at the world transform (its
    /// quaternion all zero silences every sound). flags pass to the port's stage unchanged; 0 is the
    /// only value in use.
    virtual void Update(const v3d_EngTranslQuatf& listener, int flags) = 0;
    /// Ends every voice the port plays; the sounds start again at their proper offsets when the next
    /// `Update` finds them in range and playing.
    virtual void StopAll() = 0;
};
