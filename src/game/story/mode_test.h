/// `ModeTest`: the test of an animation mode's phase and play state that "checkmode" and
/// "syncstartanimation" share: the fields "mode", "compare" ("above", "below", "has_passed"), "status"
/// ("running", "stopped") and "phase" (floats as they are, or the first text read as numbers parted by
/// white space up to the first piece that is no number; other values give no list).
///
/// With both a comparison and a status test both must hold; with neither the test is false. The
/// "has_passed" comparison keeps the phase of the previous run in the context's local float
/// "last_phase" and holds when a listed phase lies between that and the current one, not counting the
/// current phase itself.
#pragma once

#include <vector>

#include "eng/interf/eng_mode.h"
#include "game/story/script_context.h"
#include "util/base/ptr.h"

class v3d_CUtilQlmExtract;

namespace story {

class ModeTest {
public:
    enum class Status { None, Running, Stopped };
    enum class Compare { None, Above, Below, HasPassed };

    /// Reads the four fields; "mode" (required) first, "phase" last.
    void Read(v3d_CUtilQlmExtract& fields);

    /// The engine mode of the mode object, or null when the object is missing (reported), of another
    /// class or without one.
    v3d_CUtilPtr<v3d_CEngMode> FindMode(Context& context) const;

    /// The decision for the mode at its current phase; passed is the phase that the comparison found
    /// crossed (the limit for "above" and "below"), unchanged when there is none.
    bool Evaluate(Context& context, v3d_CEngMode& mode, float& passed) const;

    bool HasComparison() const noexcept { return m_compare != Compare::None; }

private:
    bool PhaseTest(Context& context, float current, float& passed) const;

    world::Identity m_mode = world::kNoIdentity;
    Compare m_compare = Compare::None;
    Status m_status = Status::None;
    std::vector<float> m_phases;
};

}  // namespace story
