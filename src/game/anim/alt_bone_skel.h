/// The altered bone skeleton ("eng_posgen_zantor.posgenfactory_altboneskel"): the position generator of
/// a character's body, named "skeleton file#skeleton name|rig file". It reads the skeleton and the rig
/// (alt_bone_skel_read.h) and poses the bones with IK and physics (alt_bone_skel_pose.h).
///
/// Ownership: the factory makes one resource per generator name it is asked for and keeps it; a
/// resource holds its skeleton record and one definition per skeleton name, and definitions hold their
/// resource. Since the pose is cached on the record, every position sharing a generator name shares
/// one pose per frame, and two names never share one. A changed file reloads the resource and tells
/// its definitions, which fetch the new record (physics and chains start afresh) and tell theirs.
///
/// Failure: an empty name gives null; a name without "#" is reported and gives null; a name without "|"
/// is reported and makes a generator without a rig. A missing skeleton file is reported when the
/// answer is final; such a generator has no bones and poses nothing. Bad file contents are reported
/// (alt_bone_skel_read.h) and survived.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/pos_gen.h"
#include "game/anim/alt_bone_skel_data.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"
#include "util/quilm/seq.h"

class zt_CAlteredBoneSkelDef;

/// The frame stamp that the pose cache compares: the shell's frame counter in the program, none by
/// default (every pose is computed afresh). Process-wide; tests set and reset it.
void zt_AltBoneSkelSetFrameSource(std::uint32_t (*source)()) noexcept;

class zt_CAlteredBoneSkelRes final : public v3d_CUtilPtrBase {
public:
    zt_CAlteredBoneSkelRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                           const v3d_CUtilStr& skelFile, const v3d_CUtilStr& rigFile);

    /// Reads both files again; final asks the resource manager for the final form.
    void Load(bool final);
    /// The live definition of the skeleton name, or a new one, loaded.
    v3d_CUtilPtr<zt_CAlteredBoneSkelDef> GetDef(const v3d_CUtilStr& skelName);
    void ForgetDef(const v3d_CUtilStr& skelName) noexcept { m_defs.erase(skelName); }

    const v3d_CUtilStr& GetSkelFile() const { return m_skelFile; }
    const v3d_CUtilStr& GetInfo() const { return m_info; }
    v3d_CUtilMsgHandler* GetHandler() const { return m_handler.Get(); }
    zt_CAlteredBoneSkelData* GetSkel() const { return m_skel.Get(); }
    bool IsLoaded() const { return m_loaded; }
    bool IsFinal() const { return m_loadedFinal; }
    bool WasAnswerFinal() const { return m_answerFinal; }
    /// Definitions told of each load.
    void Attach(v3d_CUtilNotify* observer) { m_users.Attach(observer); }

private:
    void OnFileChanged();
    bool Request(const v3d_CUtilStr& file, bool final, v3d_CUtilNotify* watcher,
                 v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& reader, v3d_CUtilPtr<v3d_CUtilStream>& stream);

    v3d_CUtilNotifyObj<zt_CAlteredBoneSkelRes> m_skelWatch;
    v3d_CUtilNotifyObj<zt_CAlteredBoneSkelRes> m_rigWatch;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_skelFile;
    v3d_CUtilStr m_rigFile;
    v3d_CUtilNotifyMgr m_users;
    v3d_CUtilPtr<zt_CAlteredBoneSkelData> m_skel;
    bool m_loaded = false;
    bool m_loadedFinal = false;
    bool m_answerFinal = false;
    std::map<v3d_CUtilStr, zt_CAlteredBoneSkelDef*, std::less<>> m_defs;
};

class zt_CAlteredBoneSkelDef final : public v3d_CEngPosGenDef {
public:
    zt_CAlteredBoneSkelDef(zt_CAlteredBoneSkelRes& res, const v3d_CUtilStr& skelName);
    ~zt_CAlteredBoneSkelDef() override;

    void AddNotify(v3d_CUtilNotify* notice) override { m_observers.Attach(notice); }
    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                  const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& state) override;
    int GetPosCount(bool finalData) override;
    v3d_CUtilStr GetPosName(bool finalData, int i) override;
    int GetModeCount(bool finalData) override { return GetPosCount(finalData); }
    v3d_CUtilStr GetModeName(bool finalData, int i) override { return GetPosName(finalData, i); }
    float GetModeDuration(bool finalData, int i) override;
    v3d_CUtilStr GetInfoText(bool finalData) override;

    /// The skeleton record, null without one.
    zt_CAlteredBoneSkelData* GetSkel(bool finalData);

private:
    void Load(bool final);
    void OnResourceChanged();

    v3d_CUtilPtr<zt_CAlteredBoneSkelRes> m_res;
    v3d_CUtilStr m_skelName;
    v3d_CUtilNotifyObj<zt_CAlteredBoneSkelDef> m_resWatch;
    v3d_CUtilNotifyMgr m_observers;
    v3d_CUtilPtr<zt_CAlteredBoneSkelData> m_skel;
    bool m_loaded = false;
    bool m_loadedFinal = false;
};

class zt_CAlteredBoneSkelFactory final : public v3d_CEngObjFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    /// Every resource made, by generator name with the resource base.
    std::map<v3d_CUtilStr, v3d_CUtilPtr<zt_CAlteredBoneSkelRes>, std::less<>> m_resources;
};
