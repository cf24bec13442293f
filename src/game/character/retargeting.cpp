/*
 * Scales an input speed onto the speed range of a segment and changes segment when the input
 * leaves the current trigger range. Init fills the groups once from configuration, and SetMode
 * picks the group that is searched. Each Update then steps down or up within that group if needed
 * and interpolates inside the segment it ends on. The current segment is a pointer into the group
 * storage, so the groups must not grow or move while it is set.
 */
#include "game/character/retargeting.h"

#include <cmath>

#include "frm/actor/config.h"
#include "game/action/meta_state_engine.h"
#include "game/nav/segment_geometry.h"
#include "util/cont/range_error.h"
#include "util/quilm/tree.h"

namespace character {

void Retargeting::Init(v3d_CFrmActor& owner, v3d_CFrmAdmin* scope, const v3d_CUtilQlmChunkArray& chunks,
                       const zt_CModMetaStateEngine* engine) {
    m_groups.clear();
    m_current = nullptr;
    for (int i = 0; i < chunks.GetCount(); ++i) {
        v3d_CFrmConfig cfg(owner, scope, chunks.GetAt(i));
        const v3d_CUtilStr state = cfg.ExtractStr("state", true, {});
        RetargetSegmentChunk segment;
        segment.speedMin = cfg.ExtractFloat("speed_min", true, -1.0f);
        segment.speedMax = cfg.ExtractFloat("speed_max", true, -1.0f);
        segment.triggerDown = cfg.ExtractFloat("trigger_down", false, 0.0f);
        segment.triggerUp = cfg.ExtractFloat("trigger_up", false, 0.0f);
        const v3d_CUtilStr group = cfg.ExtractStr("group", false, "normal");
        cfg.Finish();
        // All fields are extracted and the extractor finished before a chunk can be skipped, so
        // its faults are reported even when it adds no segment.
        if (engine == nullptr) continue;
        // The negated comparisons also turn away NaN, and the default of -1 makes a chunk without
        // speed_min fail here.
        if (state.IsEmpty() || !(segment.speedMin >= 0.0f) || !(segment.speedMin <= segment.speedMax)) continue;
        segment.state = engine->FindState(state.View());
        int index = FindGroup(group.View());
        if (index < 0) {
            index = static_cast<int>(m_groups.size());
            m_groups.push_back({group, {}});
        }
        m_groups[std::size_t(index)].segments.push_back(segment);
    }
    m_group = 0;
    m_currentIndex = 0;
    // Without an engine nothing is built and there is no current segment: the output stays zero.
    if (engine == nullptr) return;
    // The current segment is the first of group 0; without one the set-up cannot go on.
    if (m_groups.empty() || m_groups.front().segments.empty()) v3d_UtilPtrArrayThrowOutOfRange("GetAt", 0, 0);
    // Taken only after the last push_back, since a growing vector would move its segments and
    // leave the pointer dangling.
    m_current = &m_groups.front().segments.front();
}

int Retargeting::FindGroup(std::string_view name) const {
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (std::string_view(m_groups[i].name.View()) == name) return static_cast<int>(i);
    return -1;
}

v3d_CUtilStr Retargeting::GetCurrentGroupName() const {
    if (m_group < 0 || std::size_t(m_group) >= m_groups.size()) return {};
    return m_groups[std::size_t(m_group)].name;
}

bool Retargeting::SetMode(std::string_view name) {
    const int index = FindGroup(name);
    if (index < 0) return false;
    // The group has to be set before Reset, which takes the first segment of whatever group is
    // current.
    m_group = index;
    Reset();
    return true;
}

void Retargeting::Reset() {
    ChooseFirst();
    m_currentIndex = 0;
    m_inputSpeed = 0.0f;
    m_outputSpeed = 0.0f;
    m_lastVelocity = {0, 0, 0};
    // The mark lasts until the next Update, which clears it first and sets it again only when it
    // steps.
    m_changed = true;
}

void Retargeting::ChooseFirst() {
    if (m_group < 0 || std::size_t(m_group) >= m_groups.size() || m_groups[std::size_t(m_group)].segments.empty())
        return;
    m_current = &m_groups[std::size_t(m_group)].segments.front();
}

Retargeting::Vec3 Retargeting::Update(const Vec3& v) {
    m_lastVelocity = v;
    if (m_current == nullptr) {
        m_inputSpeed = m_outputSpeed = 0.0f;
        m_changed = false;
        return {0, 0, 0};
    }
    float s = std::sqrt(v.x * v.x + v.y * v.y);
    // Written so that a NaN length becomes 0 as well.
    if (!(s > 0.0f)) s = 0.0f;
    if (s > 1.0f) s = 1.0f;
    m_inputSpeed = s;
    m_changed = false;
    // Both tests are strict, so a speed exactly on a shared border keeps the current segment: at
    // 0.5, a segment ending there and one starting there both stay.
    if (s < m_current->triggerDown) {
        StepDown(s);
        m_changed = true;
    } else if (s > m_current->triggerUp) {
        StepUp(s);
        m_changed = true;
    }
    const RetargetSegmentChunk& c = *m_current;
    // With speeds 0.2 to 1.2 and triggers 0.05 to 0.5, an input of 0.275 lies halfway and gives
    // 0.7. Equal triggers divide by zero, and the check below turns that result into 0.
    float f = c.speedMin + (c.speedMax - c.speedMin) * (s - c.triggerDown) / (c.triggerUp - c.triggerDown);
    if (!std::isfinite(f)) f = 0.0f;
    m_outputSpeed = f;
    if (f == 0.0f) return {0, 0, 0};
    return nav::NormalisedOrZero(v) * f;
}

// Scans from the fastest segment down: first to the current one, recognised by its trigger, then
// to the first slower one that starts at or below s. Index 0 is not tested but is the fallback.
// With starts 0, 0.05 and 0.5 and the last current, 0.3 picks index 1 and 0.02 falls back to index
// 0.
void Retargeting::StepDown(float s) {
    const auto& segments = m_groups[std::size_t(m_group)].segments;
    bool found = false;
    for (int i = static_cast<int>(segments.size()) - 1; i >= 1; --i) {
        const RetargetSegmentChunk& segment = segments[std::size_t(i)];
        if (!found) {
            found = segment.triggerDown == m_current->triggerDown;
            continue;
        }
        if (segment.triggerDown <= s) {
            m_current = &segment;
            m_currentIndex = i;
            return;
        }
    }
    ChooseFirst();
    m_currentIndex = 0;
}

// The mirror scan, which may pass over segments: with upper triggers 0.05, 0.5 and 1 and the first
// current, 0.7 goes straight to the third.
void Retargeting::StepUp(float s) {
    const auto& segments = m_groups[std::size_t(m_group)].segments;
    bool found = false;
    for (const RetargetSegmentChunk& segment : segments) {
        if (!found) {
            found = segment.triggerUp == m_current->triggerUp;
            continue;
        }
        if (segment.triggerUp >= s) {
            m_current = &segment;
            return;
        }
    }
    ChooseFirst();
}

}  // namespace character
