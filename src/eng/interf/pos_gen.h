/// A position-generator definition: computes the world transforms of a position (one, or several such
/// as the bones of a skeleton) from its local transform, its modes' phases, its switch values and its
/// parents' transforms, and names the sub-positions and modes it offers.
///
/// Ownership: a counted engine object shared by every position that uses it. The state object a
/// generator keeps per position is counted too: `Generate` may replace it, and the position holds it.
/// Observers added with `AddNotify` are one-shot and are told when the definition is read again.
/// Transforms are translation-quaternions, parents' in world space, the local one relative to the first
/// parent. Failure: a generator that lacks data (not yet loaded, with finalData set) fills fewer
/// transforms; names out of range are empty and durations 0.
#pragma once

#include <span>

#include "eng/interf/eng_obj.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/transl_quat.h"
#include "util/mem/mem_stack_array.h"

class v3d_CUtilMemStack;
class v3d_CUtilNotify;

/// The inputs of one generation.
struct v3d_CEngPosGenInput {
    v3d_CUtilTranslQuat<float> local;
    /// Phases of the position's modes, each 0 to 1.
    std::span<const float> modePhases;
    std::span<const int> switchValues;
    /// The first parent is applied first.
    std::span<const v3d_CUtilTranslQuat<float>> parents;
};

class v3d_CEngPosGenDef : public v3d_CEngObj {
public:
    virtual void AddNotify(v3d_CUtilNotify* notice) = 0;
    /// Fills `out` (grown on the stack) with the position's world transforms. finalData: use final
    /// resource data only.
    virtual void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out,
                          bool finalData, const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& state) = 0;
    /// The sub-positions the generator makes (bones), by index.
    virtual int GetPosCount(bool finalData) = 0;
    virtual v3d_CUtilStr GetPosName(bool finalData, int i) = 0;
    /// The modes it reads, by index, with each mode's duration in seconds.
    virtual int GetModeCount(bool finalData) = 0;
    virtual v3d_CUtilStr GetModeName(bool finalData, int i) = 0;
    virtual float GetModeDuration(bool finalData, int i) = 0;
    /// A text naming what the generator shows, for inspection; empty by default.
    virtual v3d_CUtilStr GetInfoText(bool /*finalData*/) { return {}; }
};
