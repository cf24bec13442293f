/// The IK data of a character's animations ("mod_action_zantor.boneskel_ik"): for each animation id and
/// limb chain, the run of phase records that say where the foot or hand is and how much it is planted
/// or reaching over the cycle. The skeleton extension takes it from the actor; the IK trackers read it
/// for the animation of each playing package.
///
///     type "mod_action_zantor.boneskel_ik"
///     param { name "hero_ik" file_name "anims/hero.ikr" }
///
/// The index resource (Quilm, text or binary; field names not checked) holds a format string, which
/// must be "kvt2_ikr_0", then a list of chunks { id 12 file "anims/walk.ik" }; id -1 skips an entry.
/// Each data file is a run of 96-byte little-endian records without header (docs/anim_ik_format.md).
/// A changed index reloads everything: animations are reused, their chains replaced chain by chain.
///
/// Failure: an index of another format, a missing or empty index, a missing data file, a data file
/// whose size is not a multiple of 96 and an entry without its id or file change nothing and are not
/// reported; missing configuration keys are the extractor's reports.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "comp/core/res_mgr.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/anim/bone_data.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"
#include "util/math/transl_quat.h"
#include "util/quilm/seq.h"

/// One record: from its phase on, the limb's transforms and weight.
struct zt_CAnimIKPhase {
    /// Where in the cycle (0 to 1) the record begins.
    float phase = 0;
    /// The foot's plant value or the hand's reach weight.
    float weight = 0;
    /// The limb's transform at the record (a foot's step point, a hand's reference and offset turn).
    v3d_CUtilTranslQuat<float> limb;
    /// Only its height counts: the record's height is limb.z minus this z.
    v3d_CUtilTranslQuat<float> ground;
    /// A hand's target point; (0, 0, 0) is none.
    v3d_CUtilTranslQuat<float> target;
};

/// One chain's records, in the file's order (ascending phase); never empty.
class zt_CAnimIKChain final : public v3d_CUtilPtrBase {
public:
    explicit zt_CAnimIKChain(zt_IKChain type) : m_type(type) {}

    zt_IKChain GetType() const { return m_type; }
    std::span<const zt_CAnimIKPhase> GetRecords() const { return m_records; }
    void Append(const zt_CAnimIKPhase& record) { m_records.push_back(record); }

    /// The record whose span holds p: the last one below the first phase or from the last phase on
    /// (the span that wraps round the cycle), else the first i with p <= phase(i + 1).
    int RecordAt(float p) const;
    /// The record after i, the first after the last.
    int Next(int i) const { return i + 1 < static_cast<int>(m_records.size()) ? i + 1 : 0; }
    /// The weight at p, linear between the record at p and the next one, within 0 to 1.
    float WeightAt(float p) const;

private:
    zt_IKChain m_type;
    std::vector<zt_CAnimIKPhase> m_records;
};

/// The IK data of one animation id, by chain.
class zt_CAnimIK final : public v3d_CUtilPtrBase {
public:
    explicit zt_CAnimIK(int id) : m_id(id) {}

    int GetId() const { return m_id; }
    /// Null when the animation has no records for the chain.
    const zt_CAnimIKChain* GetChain(zt_IKChain type) const;
    /// Reads one data file: a run of 96-byte records; each record whose chain differs from the one
    /// before starts that chain afresh. False, adding nothing, when the size is not a multiple of 96.
    bool ReadRecords(std::span<const std::uint8_t> bytes);

private:
    int m_id;
    std::map<int, v3d_CUtilPtr<zt_CAnimIKChain>> m_chains;
};

/// A character's IK data by animation id.
class zt_CCharacterIK final : public v3d_CUtilPtrBase {
public:
    /// Null for an id without data.
    const zt_CAnimIK* Find(int animId) const;
    zt_CAnimIK& GetOrAdd(int animId);

private:
    std::map<int, v3d_CUtilPtr<zt_CAnimIK>> m_anims;
};

/// Loads the index and its data files into one character's IK data, again on each change of the index.
class zt_CAnimIKRes final : public v3d_CUtilPtrBase {
public:
    zt_CAnimIKRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                  const v3d_CUtilStr& fileName);

    void Load();
    const zt_CCharacterIK& GetData() const { return *m_data; }
    /// Observers told after each load.
    void Attach(v3d_CUtilNotify* observer) { m_users.Attach(observer); }

private:
    struct Entry {
        int id;
        v3d_CUtilStr file;
    };
    void ReadIndex(v3d_CUtilQlmSeqRead& reader);
    void ReadDataFile(const v3d_CUtilStr& file, zt_CAnimIK& anim);

    v3d_CUtilPtr<zt_CCharacterIK> m_data = new zt_CCharacterIK;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_fileName;
    v3d_CUtilNotifyObj<zt_CAnimIKRes> m_indexWatch;
    v3d_CUtilNotifyMgr m_users;
    bool m_loaded = false;
    bool m_final = false;
};

class zt_CAnimIKActor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    /// Null before set-up.
    zt_CAnimIKRes* GetRes() const { return m_res.Get(); }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<zt_CAnimIKRes> m_res;
};
