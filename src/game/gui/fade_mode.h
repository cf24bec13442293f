/// `Mode`: the fade record that the on-screen texts and the letterbox share: a phase that moves toward
/// a target at a velocity (units per second) while the fade is enabled, and its saved form.
///
/// Saved fields: "phase", "target" (floats), "enable" (int, 0 or 1), "velocity" (float). Loading
/// treats a field that is missing or holds no value of its kind as absent: that value keeps what it
/// held, except that "phase" also becomes the target, so data with a phase and no usable target ends
/// at rest on the phase. Main thread only.
#pragma once

#include "util/base/ptr.h"

namespace world {
class SaveGame;
}  // namespace world

namespace gui {

class Mode final : public v3d_CUtilPtrBase {
public:
    bool enable = true;
    float phase = 0.0f;
    float target = 0.0f;
    float velocity = 1.0f;

    /// True while there is somewhere to go: enabled and the phase not on the target.
    bool IsMoving() const noexcept { return enable && phase != target; }
    /// Moves the phase toward the target by velocity x dt, ending on the target rather than passing it;
    /// nothing while not moving. A velocity that is not above 0 leaves the phase where it is.
    void Step(float dt) noexcept;
};

void Mode_Save(const Mode& mode, world::SaveGame& save);
void Mode_Load(Mode& mode, const world::SaveGame& save);

}  // namespace gui
