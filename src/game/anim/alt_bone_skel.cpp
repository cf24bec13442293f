/*
 * Turns a generator name into a posed skeleton read from files. The factory splits the name and
 * keeps one resource per full name; the resource reads the skeleton and optional rig and hands out
 * one definition per skeleton name; the definition answers pose queries from the skeleton it took
 * from the resource. Loads are either provisional or final: a provisional one accepts a partial
 * answer and is repeated when a caller asks for final data. When a watched file changes, the
 * resource reloads and notifies its definitions, which notify their own observers.
 */
#include "game/anim/alt_bone_skel.h"

#include "game/anim/alt_bone_skel_pose.h"
#include "game/anim/alt_bone_skel_read.h"
#include "game/world/wind_manager.h"
#include "util/base/msg.h"
#include "util/quilm/load_store.h"

#include <optional>

namespace {

using Transform = v3d_CUtilTranslQuat<float>;

// A name without its skeleton and one without its rig delimiter share one key; the texts tell them apart.
constexpr v3d_UtilMsgDef kNoSkelDelim{
    "vorak_ext/eng_posgen_zantor_BoneSkel.no_delim",
    "[0:]Position generation object \"[1]\" contains no delimiter '##' boneskel name."};
constexpr v3d_UtilMsgDef kNoRigDelim{"vorak_ext/eng_posgen_zantor_BoneSkel.no_delim",
                                     "[0:]Position generation object \"[1]\" contains no delimiter '|' for rig file."};
constexpr v3d_UtilMsgDef kLoadInfo{"vorak_ext/eng_posgen_zantor_BoneSkel.load_info",
                                   "[0:]Loading standard position BoneSkelation resource \"[1]\"."};
constexpr v3d_UtilMsgDef kNotFound{"vorak_ext/eng_posgen_zantor.name_not_found",
                                   "[0:]Boneskel bject \"[2]\" not found in '[1]'."};

// While this is null, Generate passes the pose an empty frame number.
std::uint32_t (*g_frameSource)() = nullptr;

}  // namespace

void zt_AltBoneSkelSetFrameSource(std::uint32_t (*source)()) noexcept {
    g_frameSource = source;
}

// ---- resource

zt_CAlteredBoneSkelRes::zt_CAlteredBoneSkelRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                               const v3d_CUtilStr& info, const v3d_CUtilStr& skelFile,
                                               const v3d_CUtilStr& rigFile)
    : m_skelWatch(this, &zt_CAlteredBoneSkelRes::OnFileChanged),
      m_rigWatch(this, &zt_CAlteredBoneSkelRes::OnFileChanged),
      m_handler(handler),
      m_resMgr(resMgr),
      m_info(info),
      m_skelFile(skelFile),
      m_rigFile(rigFile) {}

// Opens a reader on the file and returns whether the resource manager called its answer final. The
// reader stays as passed in when there is no manager, no stream or a stream already at its end, so
// callers must pass an empty one and test it afterwards.
bool zt_CAlteredBoneSkelRes::Request(const v3d_CUtilStr& file, bool final, v3d_CUtilNotify* watcher,
                                     v3d_CUtilPtr<v3d_CUtilQlmSeqRead>& reader, v3d_CUtilPtr<v3d_CUtilStream>& stream) {
    bool answerFinal = false;
    if (m_resMgr) {
        m_resMgr->GetResource(stream, answerFinal, watcher, m_info, file, false,
                              final ? v3d_DrvResGenerosity::AllowMissing : v3d_DrvResGenerosity::AllowPartial);
    }
    if (stream && !stream->IsAtEnd()) {
        int format = 0;
        v3d_UtilQlmOpenSeqRead(m_handler.Get(), m_info, stream.Get(), true, format, reader);
    }
    return answerFinal;
}

void zt_CAlteredBoneSkelRes::Load(bool final) {
    v3d_UtilMsgInfo(m_handler, kLoadInfo, m_info, m_skelFile);
    m_loaded = true;
    const zt_CAltBoneSkelSource source{m_handler.Get(), m_info, m_skelFile};
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
    m_answerFinal = Request(m_skelFile, final, &m_skelWatch, reader, stream);
    // Either a final request or a final answer settles the load: a provisional request that was
    // answered finally needn't be repeated.
    m_loadedFinal = final || m_answerFinal;
    // Cleared before reading, so a reload that finds no data leaves no skeleton rather than the
    // old one.
    m_skel = nullptr;
    if (reader) {
        m_skel = zt_AltBoneSkelReadSkeleton(*reader, source);
        reader->Finish();
    }
    // The rig names the skeleton's bones: without a skeleton there is nothing to rig.
    if (!m_rigFile.IsEmpty() && m_skel) {
        v3d_CUtilPtr<v3d_CUtilStream> rigStream;
        v3d_CUtilPtr<v3d_CUtilQlmSeqRead> rigReader;
        Request(m_rigFile, final, &m_rigWatch, rigReader, rigStream);
        if (rigReader) {
            zt_AltBoneSkelReadRig(*rigReader, source, *m_skel);
            rigReader->Finish();
        }
    }
    if (m_skel) zt_AltBoneSkelPrepare(*m_skel);
    // Comes last because the users called here read the new skeleton and its finality straight
    // away.
    m_users.NotifyAll();
}

// The extra reference keeps the resource alive while its users react to the load, since they may
// let go of it. The load is provisional, so a partial answer is accepted.
void zt_CAlteredBoneSkelRes::OnFileChanged() {
    // Called from the resource manager's step, which a thrown message must not break.
    const v3d_CUtilPtr<zt_CAlteredBoneSkelRes> hold(this);
    try {
        Load(false);
    } catch (const v3d_CUtilMsg& msg) {
        if (m_handler) m_handler->Error(msg);
    }
}

// Asking again for a name returns the definition already listed. A new one is listed first and
// then made to load final data, so a skeleton missing from a final answer is reported here, at
// creation.
v3d_CUtilPtr<zt_CAlteredBoneSkelDef> zt_CAlteredBoneSkelRes::GetDef(const v3d_CUtilStr& skelName) {
    const auto found = m_defs.find(skelName);
    if (found != m_defs.end()) return found->second;
    v3d_CUtilPtr<zt_CAlteredBoneSkelDef> def = new zt_CAlteredBoneSkelDef(*this, skelName);
    m_defs.emplace(skelName, def.Get());
    def->GetSkel(true);
    return def;
}

// ---- definition

zt_CAlteredBoneSkelDef::zt_CAlteredBoneSkelDef(zt_CAlteredBoneSkelRes& res, const v3d_CUtilStr& skelName)
    : m_res(&res), m_skelName(skelName), m_resWatch(this, &zt_CAlteredBoneSkelDef::OnResourceChanged) {}

// Takes the name off the resource's list, so that GetDef makes a new definition next time instead
// of finding this dead one.
zt_CAlteredBoneSkelDef::~zt_CAlteredBoneSkelDef() {
    m_res->ForgetDef(m_skelName);
}

void zt_CAlteredBoneSkelDef::Load(bool final) {
    // Without this, a load started below would call back into OnResourceChanged and notify the
    // observers of a change that this definition itself asked for.
    m_resWatch.Detach();
    // The resource may already have been loaded by the factory or another definition. It is read
    // again only if final data is wanted and the last load was provisional.
    if (!m_res->IsLoaded() || (final && !m_res->IsFinal())) m_res->Load(final);
    // Told of the resource's next load only, which is then one made elsewhere (a changed file).
    m_res->Attach(&m_resWatch);
    m_skel = m_res->GetSkel();
    // A provisional answer without a skeleton is no error yet, as the data may still arrive.
    if (!m_skel && m_res->WasAnswerFinal()) {
        v3d_UtilMsgError(m_res->GetHandler(), kNotFound, m_res->GetInfo(), m_res->GetSkelFile(), m_skelName);
    }
    m_loadedFinal = m_res->IsFinal();
    m_loaded = true;
}

void zt_CAlteredBoneSkelDef::OnResourceChanged() {
    // Notices are one-shot: watch the load after this one too.
    m_res->Attach(&m_resWatch);
    m_skel = m_res->GetSkel();
    m_loadedFinal = m_res->IsFinal();
    m_observers.NotifyAll();
}

// The result may be null. A final load that found nothing still counts as final, so later calls
// don't read the files again.
zt_CAlteredBoneSkelData* zt_CAlteredBoneSkelDef::GetSkel(bool finalData) {
    if (!m_loaded || (finalData && !m_loadedFinal)) Load(finalData);
    return m_skel.Get();
}

// Appends one transform per pose entry behind what the array already holds; without a skeleton the
// array is left as it was.
void zt_CAlteredBoneSkelDef::Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<Transform>& out, bool finalData,
                                      const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>& /*state*/) {
    zt_CAlteredBoneSkelData* skel = GetSkel(finalData);
    if (skel == nullptr) return;
    const world::WindManager* wind = world::WindManager::Find();
    std::optional<std::uint32_t> frame;
    if (g_frameSource != nullptr) frame = g_frameSource();
    // Without a wind manager the pose is computed with zero force.
    const auto pose = zt_AltBoneSkelPose(*skel, input.modePhases, input.parents, frame,
                                         wind != nullptr ? wind->force : v3d_CUtilVec3<float>{});
    out.Reserve(stack, out.GetCount() + static_cast<int>(pose.size()));
    for (const Transform& t : pose) out.PushBack(stack, t);
}

int zt_CAlteredBoneSkelDef::GetPosCount(bool finalData) {
    const zt_CAlteredBoneSkelData* skel = GetSkel(finalData);
    return skel != nullptr ? skel->GetBoneCount() : 0;
}

v3d_CUtilStr zt_CAlteredBoneSkelDef::GetPosName(bool finalData, int i) {
    const zt_CAlteredBoneSkelData* skel = GetSkel(finalData);
    if (skel == nullptr || i < 0 || i >= skel->GetBoneCount()) return {};
    return skel->boneNames[static_cast<std::size_t>(i)];
}

float zt_CAlteredBoneSkelDef::GetModeDuration(bool finalData, int /*i*/) {
    // Called for its effect: the load happens even though the answer doesn't depend on it.
    GetSkel(finalData);
    return 0;
}

v3d_CUtilStr zt_CAlteredBoneSkelDef::GetInfoText(bool finalData) {
    GetSkel(finalData);
    return "test";
}

// ---- factory

void zt_CAlteredBoneSkelFactory::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& /*info*/) {
    m_handler = env.msgHandler;
    m_resMgr = env.resMgr;
}

void zt_CAlteredBoneSkelFactory::CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info,
                                           const v3d_CUtilStr& resBase, const v3d_CUtilStr& name,
                                           v3d_CCompObj* /*arg0*/, v3d_CCompObj* /*arg1*/) {
    // Cleared first, so each early return below leaves the caller with null.
    result = nullptr;
    if (name.IsEmpty()) return;
    // For "a.skel#arm|b.rig", hash is 6 and bar is 10: the file part is "a.skel", the skeleton
    // "arm" and the rig "b.rig". Both searches run from the end, so the last delimiter of each
    // kind counts.
    const int hash = name.FindCharRev('#');
    if (hash < 0) {
        v3d_UtilMsgError(m_handler, kNoSkelDelim, info, name);
        return;
    }
    const int bar = name.FindCharRev('|');
    v3d_CUtilStr skelName;
    v3d_CUtilStr rigFile;
    if (bar < 0) {
        // Reported but not fatal: the skeleton is still created, just without a rig.
        v3d_UtilMsgError(m_handler, kNoRigDelim, info, name);
        skelName = name.GetSubFrom(hash + 1);
    } else {
        // With the bar in front of the hash, say at 1 and 3, the length would come out as -3; the
        // skeleton name is left empty instead.
        skelName = bar > hash ? name.GetSub(hash + 1, bar - hash - 1) : v3d_CUtilStr();
        rigFile = name.GetSubFrom(bar + 1);
    }
    const v3d_CUtilStr skelFile = resBase + name.GetLeft(hash);
    if (skelFile.IsEmpty()) return;
    // One resource per generator name: its users share one skeleton record, and so one pose a frame,
    // while characters given different names never do.
    const v3d_CUtilStr fullName = resBase + name;
    auto found = m_resources.find(fullName);
    if (found == m_resources.end()) {
        v3d_CUtilPtr<zt_CAlteredBoneSkelRes> res =
            new zt_CAlteredBoneSkelRes(m_handler.Get(), m_resMgr.Get(), info, skelFile, rigFile);
        found = m_resources.emplace(fullName, res).first;
        // This first load is provisional; GetDef asks for the final one if the answer was only
        // partial.
        res->Load(false);
    }
    // The pointer GetDef returns lives until the end of the statement, which keeps a new
    // definition alive until the result has taken it over.
    result = found->second->GetDef(skelName).Get();
}
