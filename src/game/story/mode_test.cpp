/*
 * Decides whether an animation mode's play state and phase meet a condition that a script has
 * described. Read fills the members, FindMode turns the mode's identity into an engine mode, and
 * Evaluate combines the play state with the answer of PhaseTest. Only the "has_passed" comparison
 * remembers something between runs, and it does so in the context's local floats, so the test
 * object itself stays unchanged while it is evaluated.
 */
#include "game/story/mode_test.h"

#include <string_view>

#include "game/base/number_parse.h"
#include "game/story/command_wait.h"
#include "game/story/script_command.h"
#include "game/world/mode_base.h"
#include "game/world/object_manager.h"
#include "util/quilm/access.h"
#include "util/quilm/extract.h"

namespace story {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// A number list in the manner of repeated "%f" reads: pieces parted by white space, up to the first
/// piece that is no decimal number.
std::vector<float> ReadNumberList(std::string_view text) {
    std::vector<float> values;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        // Reached when only white space was left after the last piece.
        if (end == at) break;
        const std::string_view piece = text.substr(at, end - at);
        bool digit = false;
        for (const char c : piece) {
            if (c >= '0' && c <= '9') {
                digit = true;
            } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
                // A foreign character ends the whole list, not just its piece: "0.25 0.5 x 0.75"
                // gives 0.25 and 0.5.
                return values;
            }
        }
        // Pieces such as "-" or "e" pass the character check but hold no digit, so they end the
        // list too.
        if (!digit) return values;
        values.push_back(base::ParseFloatOr0(piece));
        at = end;
    }
    return values;
}

}  // namespace

void ModeTest::Read(v3d_CUtilQlmExtract& fields) {
    m_mode = ReadIdentityField(fields, "mode");
    v3d_CUtilStr compare;
    fields.Require("compare", compare, v3d_CUtilStr());
    // A text that matches none of the three leaves Compare::None, and Evaluate then goes by the
    // status alone.
    if (compare == "above") {
        m_compare = Compare::Above;
    } else if (compare == "below") {
        m_compare = Compare::Below;
    } else if (compare == "has_passed") {
        m_compare = Compare::HasPassed;
    }
    v3d_CUtilStr status;
    fields.Require("status", status, v3d_CUtilStr());
    if (status == "running") {
        m_status = Status::Running;
    } else if (status == "stopped") {
        m_status = Status::Stopped;
    }
    if (const v3d_CUtilQlmFieldPtr field = fields.ExtractField("phase", false)) {
        if (v3d_CUtilQlmAccess::IsOnlyFloat(field.Get())) {
            for (int i = 0; i < field->m_Floats.GetCount(); ++i) m_phases.push_back(field->m_Floats[i]);
        } else if (v3d_CUtilQlmAccess::IsOnlyStr(field.Get()) && field->m_Strs.GetCount() > 0) {
            m_phases = ReadNumberList(field->m_Strs[0].View());
        }
    }
}

v3d_CUtilPtr<v3d_CEngMode> ModeTest::FindMode(Context& context) const {
    world::ObjectManager* manager = context.GetObjectManager();
    // The cast gives null both for a missing object and for one of another class, so one check
    // covers both.
    auto* object = manager != nullptr
                       ? dynamic_cast<world::ModeBase*>(manager->GetObjectReportError(m_mode, context.GetCurrent()))
                       : nullptr;
    return object != nullptr ? object->GetModeObj() : nullptr;
}

bool ModeTest::Evaluate(Context& context, v3d_CEngMode& mode, float& passed) const {
    const float current = mode.GetPhase();
    bool statusResult = false;
    if (m_status == Status::Running) statusResult = mode.IsActive();
    if (m_status == Status::Stopped) statusResult = !mode.IsActive();
    // The phase is tested whatever the play state is, so "has_passed" goes on recording phases
    // while the status does not match. The check for an empty list must come first, because
    // PhaseTest reads the front element.
    const bool phaseResult = m_compare != Compare::None && !m_phases.empty() && PhaseTest(context, current, passed);
    if (m_compare != Compare::None && m_status == Status::None) return phaseResult;
    if (m_compare == Compare::None && m_status != Status::None) return statusResult;
    if (m_compare != Compare::None) return phaseResult && statusResult;
    return false;
}

bool ModeTest::PhaseTest(Context& context, float current, float& passed) const {
    // "above" and "below" use only the first listed phase; "has_passed" goes through all of them.
    const float limit = m_phases.front();
    if (m_compare == Compare::Above) {
        passed = limit;
        return current > limit;
    }
    if (m_compare == Compare::Below) {
        passed = limit;
        return limit > current;
    }
    auto& floats = context.Vars().floats;
    if (const float* stored = floats.FindValue(LastPhaseLocalKey())) {
        const float last = *stored;
        for (const float p : m_phases) {
            // The lower end counts and the upper end does not, in both directions: between 0.2 and
            // 0.5 a listed 0.2 is crossed and a listed 0.5 is not. The first match in list order
            // wins, which need not be the nearest one.
            if ((last <= p && p < current) || (current <= p && p < last)) {
                // With the stored phase gone, the next run has nothing to compare with and only
                // records its own phase.
                floats.Erase(LastPhaseLocalKey());
                passed = p;
                return true;
            }
        }
    }
    floats[LastPhaseLocalKey()] = current;
    return false;
}

}  // namespace story
