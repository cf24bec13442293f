/*
 * Reads the three file kinds of the module into checked records, and samples their keys. Each
 * entry function wraps the sequential reader in a `Reader`, lets `ReadTop` check the format tag,
 * and passes the data chunk to `ReadArrayFields`, which runs one object function per chunk and
 * enters the result by name. Fields may come in any order, so rules that join several fields run
 * after a chunk's last field. A broken rule mostly throws and ends the read; a repeated name or a
 * skeleton's count mismatch is only reported. `Sample` relies on the key rules checked here.
 */
#include "eng/posgen/posgen_read.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "util/base/msg.h"
#include "util/quilm/format_top.h"

namespace {

using Transf = v3d_CUtilTranslQuat<float>;
using Floats = v3d_EngPosGenStdArray<float>;
using Ints = v3d_EngPosGenStdArray<int>;
using AnimData = v3d_CEngPosGenStdBoneAnimData;

constexpr v3d_UtilMsgDef kIllegalFormat{"eng/posgen/std/eng_posgen_std.format",
                                        "[0:]PosGen \"[1]\" has an illegal format concerning \"[2]\"."};
constexpr v3d_UtilMsgDef kDefinedTwice{"eng/posgen/std/eng_posgen_std.name_multiple",
                                       "[0:]Object \"[2]\" defined multiple times in \"[1]\"."};

// The top chunk's two reports, per file kind.
constexpr v3d_UtilMsgDef kSkelWrongFormat{"eng/posgen/std/eng_posgen_std_BoneSkel.format",
                                          "[0:]Found format \"[2]\" instead of '[1]'."};
constexpr v3d_UtilMsgDef kSkelNoFormat{"eng/posgen/std/eng_posgen_std_BoneSkel.no_format",
                                       "[0:]No format \"[1]\" found."};
constexpr v3d_UtilMsgDef kAnimWrongFormat{"eng/posgen/std/eng_posgen_std_BoneAnim.format",
                                          "[0:]Found format \"[2]\" instead of '[1]'."};
constexpr v3d_UtilMsgDef kAnimNoFormat{"eng/posgen/std/eng_posgen_std_BoneAnim.no_format",
                                       "[0:]No format \"[1]\" found."};
constexpr v3d_UtilMsgDef kPathWrongFormat{"eng/posgen/std/eng_posgen_std_PosAnim.format",
                                          "[0:]Found format \"[2]\" instead of '[1]'."};
constexpr v3d_UtilMsgDef kPathNoFormat{"eng/posgen/std/eng_posgen_std_PosAnim.no_format",
                                       "[0:]No format \"[1]\" found."};

/// The two fields that give a run of keys, with where they stand.
struct KeyFields {
    Floats times;
    Floats values;
    // Positions are remembered because the keys are checked only after the whole chunk is read,
    // when the reader has moved past the field at fault.
    v3d_CUtilStr timesAt;
    v3d_CUtilStr valuesAt;

    /// Both positions start at the chunk's, for a field that is missing.
    explicit KeyFields(const v3d_CUtilStr& chunkAt) : timesAt(chunkAt), valuesAt(chunkAt) {}
};

// Couples the sequential reader with the source's names and message handler. It holds both by
// reference, so it must not outlive the call that made it. The object functions below advance the
// same reader, so each must end the fields and chunks it begins.
class Reader {
public:
    Reader(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source) : m_reader(reader), m_src(source) {}

    /// Reads "format" and "data"; the data chunk goes to readData when the tag matched.
    template <class F>
    void ReadTop(const char* tag, const v3d_CUtilQlmFormatMsgs& msgs, F&& readData) {
        v3d_UtilQlmReadFormatTop(m_reader, m_src.handler, m_src.info, tag, msgs, readData);
    }

    /// Every chunk of the current field read by readObject, entered under its name.
    template <class F>
    void ReadObjects(v3d_EngPosGenStdDataMap& objects, F&& readObject) {
        for (int n = m_reader.GetRemainChunk(); n > 0; --n) {
            m_reader.BeginChunk();
            v3d_CUtilPtr<v3d_CEngPosGenStdData> data = readObject();
            m_reader.EndChunk();
            // An existing name leaves the map unchanged here, and the branch below then replaces
            // its entry: of two objects with one name the later wins, the error is reported and
            // reading goes on. Objects without a name field share the default name and so collide
            // too.
            auto [at, fresh] = objects.try_emplace(data->name, data);
            if (!fresh) {
                at->second = data;
                v3d_UtilMsgError(m_src.handler, kDefinedTwice, m_src.info, m_src.resName, data->name);
            }
        }
    }

    // Throws, so the object being read is never entered; `Report` is for defects the evaluation
    // can live with.
    [[noreturn]] void Fail(const char* label) const { FailAt(m_src.info, label); }
    /// The report at the line of the field that broke the rule; a binary file has no lines, and its
    /// report keeps the requester's position.
    [[noreturn]] void FailAt(const v3d_CUtilStr& at, const char* label) const {
        // A '|' in the position text is taken as the sign that it names a line.
        const bool hasLine = at.View().find('|') != std::string_view::npos;
        v3d_UtilMsgThrow(kIllegalFormat, hasLine ? at : m_src.info, m_src.resName, label);
    }
    void Report(const char* label) const {
        v3d_UtilMsgError(m_src.handler, kIllegalFormat, m_src.info, m_src.resName, label);
    }

    Ints ReadInts() {
        Ints values(static_cast<std::size_t>(m_reader.GetRemainInt()));
        m_reader.ReadIntArray(values.data(), static_cast<int>(values.size()));
        return values;
    }
    Floats ReadFloats() {
        Floats values(static_cast<std::size_t>(m_reader.GetRemainFloat()));
        m_reader.ReadFloatArray(values.data(), static_cast<int>(values.size()));
        return values;
    }
    v3d_EngPosGenStdArray<v3d_CUtilStr> ReadStrs() {
        v3d_EngPosGenStdArray<v3d_CUtilStr> values;
        for (int n = m_reader.GetRemainStr(); n > 0; --n) values.push_back(m_reader.ReadStr());
        return values;
    }
    /// The 7-float groups of values; count of them is values / 7, the rest ignored.
    static v3d_EngPosGenStdArray<Transf> Transfs(const Floats& values) {
        v3d_EngPosGenStdArray<Transf> out(values.size() / 7);
        // With 15 floats there are 2 transforms: the second reads floats 7 to 13, and float 14 is
        // left over.
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float* v = &values[7 * i];
            out[i] = {{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6]}};
        }
        return out;
    }

    /// Keys from their two fields: times ascending within 0..1, seven finite floats per time with a
    /// rotation of non-zero length, which is normalised here. A broken rule is reported at the field
    /// that breaks it (the chunk's position when the field is missing).
    void BuildKeys(v3d_CEngPosGenStdKeys& keys, const KeyFields& fields, const char* timesLabel,
                   const char* transfsLabel) const {
        float last = 0;
        for (const float t : fields.times) {
            // Written as a negation so that NaN fails as well. Starting from 0 rules out negative
            // times, while equal neighbours pass: 0, 0.5, 0.5, 1 is legal and makes a jump at 0.5.
            if (!(t >= last && t <= 1)) FailAt(fields.timesAt, timesLabel);
            last = t;
        }
        // The loop above accepts an empty array, so this is what guarantees at least one key in
        // each kept record.
        if (fields.times.empty()) FailAt(fields.timesAt, transfsLabel);
        // Two times need exactly 14 floats. `Transfs` would silently drop a remainder, so the size
        // is compared before the conversion.
        if (fields.values.size() != 7 * fields.times.size()) FailAt(fields.valuesAt, transfsLabel);
        keys.times = fields.times;
        keys.transfs = Transfs(fields.values);
        for (Transf& k : keys.transfs) {
            const float len = k.q.GetSquaredLength();
            // The squared length is tested on its own because finite components can still overflow
            // or vanish when squared: 1e20 gives infinity and 1e-30 gives 0 in float, and neither
            // can be normalised.
            if (!k.IsFinite() || !(len > 0) || !std::isfinite(len)) FailAt(fields.valuesAt, transfsLabel);
            k.q = k.q.GetNormalized();
        }
    }

    v3d_CUtilQlmSeqRead& m_reader;
    const v3d_CEngPosGenStdSource& m_src;
};

// ---- skeleton

v3d_CUtilPtr<v3d_CEngPosGenStdData> ReadSkel(Reader& r) {
    v3d_CUtilPtr<v3d_CEngPosGenStdSkelData> data = new v3d_CEngPosGenStdSkelData;
    v3d_CUtilQlmSeqRead& in = r.m_reader;
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field == "name") {
            data->name = in.ReadStr();
        } else if (field == "bone_name_array") {
            data->boneNames = r.ReadStrs();
        } else if (field == "bone_parent_idx_array") {
            data->parents = r.ReadInts();
        } else if (field == "bone_rel_transf_array") {
            data->restTransfs = Reader::Transfs(r.ReadFloats());
        }
        in.EndField();
    }
    // Such a skeleton still evaluates: missing parents are roots, missing rest transforms identities.
    if (data->parents.size() != data->boneNames.size()) r.Report("parent_idx_count");
    // Surplus entries are reported as well as missing ones; the evaluation runs over the bone
    // names and never reaches them.
    if (data->restTransfs.size() != data->boneNames.size()) r.Report("rel_transf_count");
    return data;
}

// ---- bone animation

/// Marks a slot of one index space as used; a slot used twice breaks the table.
class SlotSet {
public:
    // Returns false for a slot that is out of range or already taken, while -1 may be used any
    // number of times. Taking 2, 0, 2 grows the marks to three entries, accepts the first two and
    // refuses the last.
    bool Take(int slot) {
        if (slot == -1) return true;
        // Checked before the resize, so that a huge number from the file cannot decide how much is
        // allocated.
        if (slot < -1 || slot > v3d_EngPosGenStdMaxIndex) return false;
        const std::size_t i = static_cast<std::size_t>(slot);
        if (i >= m_used.size()) m_used.resize(i + 1, false);
        if (m_used[i]) return false;
        m_used[i] = true;
        return true;
    }

private:
    v3d_EngPosGenStdArray<bool> m_used;
};

void ReadGroup(Reader& r, AnimData::CGroup& group) {
    v3d_CUtilQlmSeqRead& in = r.m_reader;
    bool channels = false;
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field == "mode_idx") {
            group.modeSlot = in.ReadInt();
        } else if (field == "channel_array") {
            const Ints values = r.ReadInts();
            // A group may have only one channel array; a second one fails even when the first was
            // empty.
            if (channels || values.size() % 4 != 0) r.Fail("group.channel_array");
            channels = true;
            // Four integers make a channel, in the member order of `CChannel`: 0, 2, -1, 5 means
            // table value 0, switch slot 2, no fade slot and animation slot 5.
            for (std::size_t i = 0; i < values.size(); i += 4)
                group.channels.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
        }
        in.EndField();
    }
}

void ReadTrack(Reader& r, AnimData::CTrack& track) {
    v3d_CUtilQlmSeqRead& in = r.m_reader;
    KeyFields keys(in.GetCurInfo());
    // Needed because the record's default bone, 0, is a valid index: without the flag a track
    // lacking the field would quietly move bone 0.
    bool bone = false;
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field == "bone") {
            track.bone = in.ReadInt();
            bone = true;
        } else if (field == "time_array") {
            keys.timesAt = in.GetCurInfo();
            keys.times = r.ReadFloats();
        } else if (field == "transf_array") {
            keys.valuesAt = in.GetCurInfo();
            keys.values = r.ReadFloats();
        }
        in.EndField();
    }
    // Only presence is checked here. The range has to wait for `CheckAnimSet`, since the set's
    // bone count may come later in the file.
    if (!bone) r.Fail("anim.track.bone");
    r.BuildKeys(track.keys, keys, "anim.track.time_array", "anim.track.transf_array");
}

void ReadAnim(Reader& r, AnimData::CAnim& anim) {
    v3d_CUtilQlmSeqRead& in = r.m_reader;
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field == "name") {
            anim.name = in.ReadStr();
        } else if (field == "duration") {
            anim.duration = in.ReadFloat();
            // The negated comparison catches NaN and negative values, the second test infinity. A
            // duration of 0 passes, and is also what a missing field leaves.
            if (!(anim.duration >= 0) || !std::isfinite(anim.duration)) r.Fail("anim.duration");
        } else if (field == "track_array") {
            for (int n = in.GetRemainChunk(); n > 0; --n) {
                in.BeginChunk();
                anim.tracks.emplace_back();
                ReadTrack(r, anim.tracks.back());
                in.EndChunk();
            }
        }
        in.EndField();
    }
}

/// The rules that join the fields of a set, which may come in any order.
void CheckAnimSet(const Reader& r, AnimData& data) {
    // Comes first because the count sizes the `seen` array below.
    if (data.boneCount < 0 || data.boneCount > v3d_EngPosGenStdMaxIndex) r.Fail("bone_count");
    // Group weights, fades and animation phases share one index space, while switches have their
    // own. A group on mode slot 0 may hold a channel with switch slot 0, fade slot 1 and animation
    // slot 2, but fade slot 0 would clash with the group. Both sets span all groups, so no two
    // groups can share a slot either.
    SlotSet modeSlots;
    SlotSet switchSlots;
    for (const AnimData::CGroup& group : data.groups) {
        if (!modeSlots.Take(group.modeSlot)) r.Fail("group.mode_idx");
        for (const AnimData::CChannel& c : group.channels) {
            if (!switchSlots.Take(c.switchSlot)) r.Fail("group.channel.switch_slot");
            if (!modeSlots.Take(c.fadeSlot)) r.Fail("group.channel.fade_slot");
            if (!modeSlots.Take(c.animSlot)) r.Fail("group.channel.anim_slot");
        }
    }
    for (const AnimData::CAnim& anim : data.anims) {
        // Started afresh for each clip: several clips may move the same bone, but one clip may
        // have only one track for it. The range tests below stand before the lookup so that it
        // stays inside this array.
        v3d_EngPosGenStdArray<bool> seen(static_cast<std::size_t>(data.boneCount), false);
        for (const AnimData::CTrack& track : anim.tracks) {
            if (track.bone < 0 || track.bone >= data.boneCount || seen[static_cast<std::size_t>(track.bone)])
                r.Fail("anim.track.bone");
            seen[static_cast<std::size_t>(track.bone)] = true;
        }
    }
}

v3d_CUtilPtr<v3d_CEngPosGenStdData> ReadAnimSet(Reader& r) {
    v3d_CUtilPtr<AnimData> data = new AnimData;
    v3d_CUtilQlmSeqRead& in = r.m_reader;
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field == "name") {
            data->name = in.ReadStr();
        } else if (field == "bone_count") {
            data->boneCount = in.ReadInt();
        } else if (field == "group_array") {
            for (int n = in.GetRemainChunk(); n > 0; --n) {
                in.BeginChunk();
                data->groups.emplace_back();
                ReadGroup(r, data->groups.back());
                in.EndChunk();
            }
        } else if (field == "anim_array") {
            for (int n = in.GetRemainChunk(); n > 0; --n) {
                in.BeginChunk();
                data->anims.emplace_back();
                ReadAnim(r, data->anims.back());
                in.EndChunk();
            }
        }
        in.EndField();
    }
    // Has to follow the loop, when the bone count, groups and clips are all known; the set is
    // returned, and so entered, only if it passes.
    CheckAnimSet(r, *data);
    return data;
}

// ---- path

v3d_CUtilPtr<v3d_CEngPosGenStdData> ReadPath(Reader& r) {
    v3d_CUtilPtr<v3d_CEngPosGenStdPathData> data = new v3d_CEngPosGenStdPathData;
    v3d_CUtilQlmSeqRead& in = r.m_reader;
    KeyFields keys(in.GetCurInfo());
    while (in.HasRemainField()) {
        const v3d_CUtilStr field = in.BeginField();
        if (field == "name") {
            data->name = in.ReadStr();
        } else if (field == "duration") {
            data->duration = in.ReadFloat();
            if (!(data->duration >= 0) || !std::isfinite(data->duration)) r.Fail("path.duration");
        } else if (field == "time_array") {
            keys.timesAt = in.GetCurInfo();
            keys.times = r.ReadFloats();
        } else if (field == "transf_array") {
            keys.valuesAt = in.GetCurInfo();
            keys.values = r.ReadFloats();
        }
        in.EndField();
    }
    // Also runs when a key field was missing: its array is then empty, and the failure is placed
    // at the chunk's own position.
    r.BuildKeys(data->keys, keys, "path.time_array", "path.transf_array");
    return data;
}

/// The data chunk's fields named field, each an array of objects.
template <class F>
void ReadArrayFields(Reader& r, const char* field, v3d_EngPosGenStdDataMap& objects, F readObject) {
    // The array field may occur more than once; its objects all go into the same map, so names
    // must be unique across the occurrences. Fields of other names are passed over.
    while (r.m_reader.HasRemainField()) {
        if (r.m_reader.BeginField() == field) r.ReadObjects(objects, [&] { return readObject(r); });
        r.m_reader.EndField();
    }
}

}  // namespace

v3d_CUtilTranslQuat<float> v3d_CEngPosGenStdKeys::Sample(float phase) const {
    if (times.empty() || transfs.size() != times.size()) return {};
    // Negated so that a NaN phase ends here with the first key instead of reaching the search
    // below.
    if (!(phase > times.front())) return transfs.front();
    if (!(phase < times.back())) return transfs.back();
    // Past the two guards the phase lies strictly between the first and last time, so there are at
    // least two keys and the search stops at the last one at the latest.
    std::size_t hi = 1;
    while (times[hi] <= phase) ++hi;
    const float t0 = times[hi - 1];
    // The search leaves times[hi - 1] <= phase < times[hi], so the divisor is positive even with
    // equal times. For times 0, 0.5, 0.5, 1 and phase 0.5, hi ends at 3 and h is 0, which gives
    // the second of the two equal keys.
    const float h = (phase - t0) / (times[hi] - t0);
    const Transf& a = transfs[hi - 1];
    Transf b = transfs[hi];
    // A quaternion and its negative are the same rotation. Flipping b when the dot product is
    // negative picks the shorter arc, and keeps the blend of two nearly opposite quaternions from
    // shrinking towards length 0.
    if (a.q.x * b.q.x + a.q.y * b.q.y + a.q.z * b.q.z + a.q.w * b.q.w < 0) b.q = b.q * -1.0f;
    const v3d_CUtilQuat<float> q = a.q * (1 - h) + b.q * h;
    // A linear blend of unit quaternions is shorter than 1, down to about 0.71 halfway between two
    // with dot product 0, so it must be normalised to be a rotation again.
    return {a.t * (1 - h) + b.t * h, q.GetNormalized()};
}

// Objects are entered one by one, so if a later one throws, those before it are already in the
// map.
void v3d_EngPosGenStdReadSkel(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source,
                              v3d_EngPosGenStdDataMap& objects) {
    Reader r(reader, source);
    r.ReadTop(v3d_EngPosGenStdSkelFormat, {kSkelWrongFormat, kSkelNoFormat},
              [&] { ReadArrayFields(r, "skel_array", objects, ReadSkel); });
}

void v3d_EngPosGenStdReadBoneAnim(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source,
                                  v3d_EngPosGenStdDataMap& objects) {
    Reader r(reader, source);
    // The tag is checked before the data chunk is handed on, so `ReadAnimSet` never sees the data
    // of a file whose tag did not match.
    r.ReadTop(v3d_EngPosGenStdBoneAnimFormat, {kAnimWrongFormat, kAnimNoFormat},
              [&] { ReadArrayFields(r, "anim_set_array", objects, ReadAnimSet); });
}

void v3d_EngPosGenStdReadPath(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source,
                              v3d_EngPosGenStdDataMap& objects) {
    Reader r(reader, source);
    r.ReadTop(v3d_EngPosGenStdPathFormat, {kPathWrongFormat, kPathNoFormat},
              [&] { ReadArrayFields(r, "path_array", objects, ReadPath); });
}
