/*
 * Moves a phase toward its target without overshooting, and writes or reads the record's four
 * values.
 */
#include "game/gui/fade_mode.h"

#include "game/world/save_game.h"

namespace gui {

void Mode::Step(float dt) noexcept {
    if (!IsMoving()) return;
    const float step = velocity * dt;
    // Written this way, the test also rejects NaN.
    if (!(step > 0)) return;
    if (phase < target) {
        // Phase 0.9, target 1, velocity 2 and dt 0.1 would reach 1.1, so it lands on 1.
        phase = phase + step >= target ? target : phase + step;
    } else {
        phase = phase - step <= target ? target : phase - step;
    }
}

void Mode_Save(const Mode& mode, world::SaveGame& save) {
    save.SetFloat("phase", mode.phase);
    save.SetFloat("target", mode.target);
    save.SetInt("enable", mode.enable ? 1 : 0);
    save.SetFloat("velocity", mode.velocity);
}

void Mode_Load(Mode& mode, const world::SaveGame& save) {
    // Must come before the target is read, which replaces this default.
    if (save.ReadFloat("phase", mode.phase)) mode.target = mode.phase;
    save.ReadFloat("target", mode.target);
    int enable = 0;
    if (save.ReadInt("enable", enable)) mode.enable = enable != 0;
    save.ReadFloat("velocity", mode.velocity);
}

}  // namespace gui
