/// The speed retargeting of a character's motion manager: maps an input speed between 0 and 1 (a
/// stick's deflection, a walk goal's speed) onto the real speed of the animation segment that plays
/// for it.
///
///     retargetsegments {
///         { state "Stopped" speed_min 0 speed_max 0 trigger_down 0 trigger_up 0.05 }
///         { state "walk" speed_min 0.2 speed_max 1.2 trigger_down 0.05 trigger_up 0.5 }
///         { state "Run" speed_min 1.2 speed_max 4.0 trigger_down 0.5 trigger_up 1 group "normal" } }
///
/// Segments come in named groups, in the order their names first appear; each ties a meta state to a
/// range of input speeds (trigger_down..trigger_up) that it scales linearly onto its real speeds
/// (speed_min..speed_max). The current segment changes only when the input speed leaves its range,
/// one scan down or up the group; a step up past the last segment returns to the first. A segment is
/// found by its trigger values, so segments of a group are expected in increasing speed order with
/// adjoining ranges.
///
/// A chunk without a state or with a speed range outside 0 <= speed_min <= speed_max is skipped
/// silently; each chunk's unknown fields are reported by its extractor. Without any valid segment there
/// is no current segment: `HasSegment` is false and `Update` answers zero; the owner's set-up fails
/// when the engine was there (see `Init`). Owned by one motion manager; main thread only.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "frm/actor/actor.h"
#include "util/base/str.h"
#include "util/math/vec.h"

class v3d_CFrmAdmin;
class v3d_CUtilQlmChunkArray;
class zt_CModMetaStateEngine;

namespace character {

/// One speed segment of a group.
struct RetargetSegmentChunk {
    float speedMin = -1.0f;
    float speedMax = -1.0f;
    float triggerDown = 0.0f;
    float triggerUp = 0.0f;
    /// The segment's meta state in the character's engine, -1 when the engine has none of that name.
    int state = -1;
};

/// A named group of segments in configuration order.
struct RetargetSegmentGroup {
    v3d_CUtilStr name;
    std::vector<RetargetSegmentChunk> segments;
};

class Retargeting {
public:
    using Vec3 = v3d_CUtilVec3<float>;

    /// Builds the groups from the chunks of "retargetsegments" (fields read by each chunk's own
    /// extractor, reporting through the actor); without a meta-state engine nothing is built and there
    /// is no current segment. Afterwards the current group is group 0 and its first segment current.
    /// With an engine but no valid segment it throws the container's out-of-range error (a
    /// `v3d_CUtilMsg` of `v3d_CUtilPtrArrayOutOfRange`'s text), for the owner to report.
    void Init(v3d_CFrmActor& owner, v3d_CFrmAdmin* scope, const v3d_CUtilQlmChunkArray& chunks,
              const zt_CModMetaStateEngine* engine);

    /// Switches to the named group, its first segment current, speeds and velocity 0, changed set;
    /// false and nothing changed for an unknown name.
    bool SetMode(std::string_view name);
    /// The output velocity for the input velocity v (displacement per second): v's direction times
    /// the current segment's real speed for v's horizontal length clamped to 0..1. Zero without a
    /// segment.
    Vec3 Update(const Vec3& v);
    /// The current group's first segment current, speeds and velocity 0, changed set.
    void Reset();

    bool HasSegment() const noexcept { return m_current != nullptr; }
    /// The current segment, or null.
    const RetargetSegmentChunk* GetCurrent() const noexcept { return m_current; }
    int GetCurrentIndex() const noexcept { return m_currentIndex; }
    int GetCurrentGroupIndex() const noexcept { return m_group; }
    /// The current group's name, empty without groups.
    v3d_CUtilStr GetCurrentGroupName() const;
    /// The current segment's meta state, -1 without a segment.
    int GetCurrentState() const noexcept { return m_current ? m_current->state : -1; }
    bool IsChanged() const noexcept { return m_changed; }
    float GetInputSpeed() const noexcept { return m_inputSpeed; }
    float GetOutputSpeed() const noexcept { return m_outputSpeed; }
    std::span<const RetargetSegmentGroup> GetGroups() const noexcept { return m_groups; }
    /// The index of the named group, or -1.
    int FindGroup(std::string_view name) const;

private:
    void StepDown(float s);
    void StepUp(float s);
    void ChooseFirst();

    std::vector<RetargetSegmentGroup> m_groups;
    const RetargetSegmentChunk* m_current = nullptr;
    int m_currentIndex = 0;
    int m_group = 0;
    float m_inputSpeed = 0.0f;
    Vec3 m_lastVelocity{0, 0, 0};
    float m_outputSpeed = 0.0f;
    bool m_changed = false;
};

}  // namespace character
