/*
 * Blends sampled animation clips into one transform per bone, and hands out generators through a
 * cache. For each group, Generate adds up the weighted keys of its channels' clips in a scratch
 * array with one sum per bone, then turns each sum into a delta and concatenates it onto what
 * earlier groups left in the output, so the order of the groups matters. Weights, phases and clip
 * numbers can come from the input through slots. BoneAnim_Load shares one handle per name and
 * state until BoneAnim_ClearCache.
 */
#include "eng/posgen/bone_anim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/base/msg.h"
#include "util/mem/mem_stack.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;
using Vec3 = v3d_CUtilVec3<float>;
using AnimData = v3d_CEngPosGenStdBoneAnimData;

constexpr v3d_UtilMsgDef kNoDef{"eng/posgen/std/eng_posgen_std_BoneAnim.load_failed",
                                "[0:]Bone animation resource \"[1]\" has no definition yet."};

// A negative slot gives the neutral value none, but a slot past the end of the input gives 0: a
// channel whose fade slot the input does not reach is silent, one without a fade slot plays in
// full.
float Phase(std::span<const float> phases, int slot, float none) {
    if (slot < 0) return none;
    return static_cast<std::size_t>(slot) < phases.size() ? phases[static_cast<std::size_t>(slot)] : 0.0f;
}

int Switch(std::span<const int> switches, const AnimData::CChannel& c) {
    if (c.switchSlot < 0) return c.tableValue;
    return static_cast<std::size_t>(c.switchSlot) < switches.size() ? switches[static_cast<std::size_t>(c.switchSlot)]
                                                                    : 0;
}

float Dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

/// One group's sums for one bone.
struct Sum {
    Vec3 t;
    Quat q;
    float w;
};

struct CacheEntry {
    v3d_CUtilStr name;
    // Compared by address only; the entry takes no reference to the state.
    v3d_CEngState* state;
    v3d_CUtilPtr<v3d_CEngPosGen> handle;
};

std::vector<CacheEntry>& Cache() {
    static std::vector<CacheEntry> cache;
    return cache;
}

}  // namespace

void v3d_CEngPosGenStdBoneAnimDef::Generate(v3d_CUtilMemStack& stack,
                                            v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                                            const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& /*state*/) {
    const AnimData* data = GetAnim(finalData);
    if (data == nullptr) return;
    const int n = data->boneCount;
    // New bones go behind what the array already holds: with 10 transforms present and 4 bones,
    // they are entries 10 to 13.
    const int base = out.GetCount();
    // The output holds each bone's composed delta while the groups run; untouched bones stay all zero.
    out.Resize(stack, base + n);
    if (n == 0) return;
    Sum* sums = stack.AllocItems<Sum>(n);
    for (const AnimData::CGroup& group : data->groups) {
        const float groupWeight = Phase(input.modePhases, group.modeSlot, 1.0f);
        // Written as a negation so that a NaN weight is skipped too.
        if (!(groupWeight > 0)) continue;
        std::fill(sums, sums + n, Sum{{0, 0, 0}, {0, 0, 0, 0}, 0});
        bool any = false;
        for (const AnimData::CChannel& c : group.channels) {
            const float w = Phase(input.modePhases, c.fadeSlot, 1.0f);
            if (!(w > 0) || !std::isfinite(w)) continue;
            const int clip = Switch(input.switchValues, c);
            if (clip < 0 || static_cast<std::size_t>(clip) >= data->anims.size()) continue;
            const float phase = std::clamp(Phase(input.modePhases, c.animSlot, 0.0f), 0.0f, 1.0f);
            for (const AnimData::CTrack& track : data->anims[static_cast<std::size_t>(clip)].tracks) {
                const Transf key = track.keys.Sample(phase);
                Sum& s = sums[track.bone];
                // q and -q are the same rotation but would cancel in a sum, so a key on the far
                // side of the running sum is negated. The first key meets a zero sum and keeps its
                // sign.
                const float sign = Dot(s.q, key.q) < 0 ? -1.0f : 1.0f;
                s.t = s.t + key.t * w;
                s.q = s.q + key.q * (sign * w);
                s.w += w;
                any = true;
            }
        }
        if (!any) continue;
        const float scale = std::min(groupWeight, 1.0f);
        for (int b = 0; b < n; ++b) {
            const Sum& s = sums[b];
            if (!(s.w > 0)) continue;
            const float len = s.q.GetSquaredLength();
            Quat q = len > 0 && std::isfinite(len) ? s.q * (1.0f / std::sqrt(len)) : Quat::Identity();
            // A total weight below 1 leaves the rest to identity, one above 1 is averaged.
            // Channels of 0.5 and 0.25 in a full group give f = 0.75 and f / s.w = 1, the plain
            // weighted translation; two channels of 1 give f = 1 and f / s.w = 0.5, their mean.
            const float f = std::min(s.w, 1.0f) * scale;
            // Brings q to the side of identity, so the blend below takes the shorter way and does
            // not cancel out.
            if (q.w < 0) q = q * -1.0f;
            Quat moved = Quat::Identity() * (1 - f) + q * f;
            moved = moved.GetNormalized();
            const Transf delta{s.t * (f / s.w), moved};
            Transf& at = out[base + b];
            // A delta has a unit rotation, so an all-zero entry can only be a bone that no earlier
            // group moved.
            at = at.IsAllZero() ? delta : at.Concat(delta);
        }
    }
}

int v3d_CEngPosGenStdBoneAnimDef::GetPosCount(bool finalData) {
    const AnimData* data = GetAnim(finalData);
    return data != nullptr ? data->boneCount : 0;
}

v3d_CUtilStr v3d_CEngPosGenStdBoneAnimDef::GetPosName(bool finalData, int /*i*/) {
    GetAnim(finalData);
    return {};
}

int v3d_CEngPosGenStdBoneAnimDef::GetModeCount(bool finalData) {
    const AnimData* data = GetAnim(finalData);
    return data != nullptr ? static_cast<int>(data->anims.size()) : 0;
}

v3d_CUtilStr v3d_CEngPosGenStdBoneAnimDef::GetModeName(bool finalData, int i) {
    const AnimData* data = GetAnim(finalData);
    if (data == nullptr || i < 0 || static_cast<std::size_t>(i) >= data->anims.size()) return {};
    return data->anims[static_cast<std::size_t>(i)].name;
}

float v3d_CEngPosGenStdBoneAnimDef::GetModeDuration(bool finalData, int i) {
    const AnimData* data = GetAnim(finalData);
    if (data == nullptr || i < 0 || static_cast<std::size_t>(i) >= data->anims.size()) return 0;
    return data->anims[static_cast<std::size_t>(i)].duration;
}

int v3d_CEngPosGenStdBoneAnimDef::GetGroupCount() {
    const AnimData* data = GetAnim(true);
    return data != nullptr ? static_cast<int>(data->groups.size()) : 0;
}

int v3d_CEngPosGenStdBoneAnimDef::GetGroupModeSlot(int group) {
    const AnimData* data = GetAnim(true);
    if (data == nullptr || group < 0 || static_cast<std::size_t>(group) >= data->groups.size()) return -1;
    return data->groups[static_cast<std::size_t>(group)].modeSlot;
}

int v3d_CEngPosGenStdBoneAnimDef::GetChannelCount(int group) {
    const AnimData* data = GetAnim(true);
    if (data == nullptr || group < 0 || static_cast<std::size_t>(group) >= data->groups.size()) return 0;
    return static_cast<int>(data->groups[static_cast<std::size_t>(group)].channels.size());
}

v3d_CEngPosGenStdBoneAnimDef::CChannel v3d_CEngPosGenStdBoneAnimDef::GetChannel(int group, int channel) {
    // GetChannelCount is 0 without data or for a bad group, so this test also covers the data
    // pointer and group index used below.
    if (channel < 0 || channel >= GetChannelCount(group)) return {};
    return GetAnim(true)->groups[static_cast<std::size_t>(group)].channels[static_cast<std::size_t>(channel)];
}

v3d_CUtilPtr<v3d_CEngPosGen> BoneAnim_Load(const v3d_CUtilStr& name, v3d_CEngState* state,
                                           v3d_CUtilMsgHandler* handler) {
    if (name.IsEmpty() || state == nullptr) return nullptr;
    for (const CacheEntry& e : Cache())
        if (e.state == state && e.name == name.View()) return e.handle;
    v3d_CUtilPtr<v3d_CEngPosGen> handle = state->GetPosGen(
        v3d_CUtilStr("bpr_files"), v3d_CUtilStr("eng_posgen_std.posgenfactory_boneanim|") + name + v3d_CUtilStr("#"));
    // Not cached, so the next call asks the state again.
    if (!handle) return nullptr;
    // Reported once per cache entry: the handle is cached all the same, and later calls return it
    // from the list.
    if (handle->GetDef() == nullptr) v3d_UtilMsgError(handler, kNoDef, v3d_CUtilStr("bpr_files"), name);
    Cache().push_back({name, state, handle});
    return handle;
}

// Drops only the cache's references: a caller that still holds a handle keeps its generator.
void BoneAnim_ClearCache() {
    // Released outside the list, in case a release reaches back into the cache.
    std::vector<CacheEntry> old;
    old.swap(Cache());
}
