/*
 * Serves the visibility data of a model file on demand. A definition keeps one counted data object
 * and the flags that say how far it is loaded; queries reach that object through GetData, which
 * decides whether Load must run first. Instances keep no data, so each sees a reload at its next
 * query. SetEnv has to come before CreateObj, because a definition takes both environment pointers
 * when it is made.
 */
#include "eng/model_pvs/pvs_model.h"

#include "eng/model_pvs/pvs_read.h"
#include "util/base/msg.h"
#include "util/quilm/load_store.h"

namespace {

constexpr v3d_UtilMsgDef kLoad{"eng/model/pvs/eng_model_pvs.load_info", "[0:]Loading PVS model resource \"[1]\"."};

}  // namespace

void v3d_CEngModelPvsModelFactory::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& /*info*/) {
    m_handler = env.msgHandler;
    m_resMgr = env.resMgr;
}

void v3d_CEngModelPvsModelFactory::CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& resBase, const v3d_CUtilStr& name,
                                             v3d_CCompObj* /*arg0*/, v3d_CCompObj* /*arg1*/) {
    result = new v3d_CEngModelPvsModelDef(m_handler.Get(), m_resMgr.Get(), info, resBase + name);
}

v3d_CEngModelPvsModelDef::v3d_CEngModelPvsModelDef(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                                   const v3d_CUtilStr& info, const v3d_CUtilStr& fullName)
    : m_handler(handler),
      m_resMgr(resMgr),
      m_info(info),
      m_name(fullName),
      m_fileObserver(this, &v3d_CEngModelPvsModelDef::OnFileChanged) {}

void v3d_CEngModelPvsModelDef::AddNotify(v3d_CUtilNotify& observer) {
    m_observers.Attach(&observer);
}

// The pointer is borrowed from m_data: the next load or file change drops it, so it is fetched
// anew for each operation.
const v3d_CEngModelPvsModelData* v3d_CEngModelPvsModelDef::GetData(bool final) {
    if (!m_loaded || (final && !m_final)) Load(final);
    return m_data.Get();
}

void v3d_CEngModelPvsModelDef::Load(bool final) {
    v3d_UtilMsgInfo(m_handler, kLoad, m_info, m_name);
    // Set before the fetch, so that after a failure further preliminary queries do not load again.
    m_loaded = true;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool complete = false;
    if (m_resMgr) {
        m_resMgr->GetResource(stream, complete, &m_fileObserver, m_info, m_name, false,
                              final ? v3d_DrvResGenerosity::AllowMissing : v3d_DrvResGenerosity::AllowPartial);
    }
    m_complete = complete && stream;
    // A complete stream counts as final even if only a preliminary load was asked, which spares a
    // second load. A partial or missing one leaves m_final false, and the first GetData(true)
    // loads again.
    m_final = final || m_complete;
    m_data = nullptr;
    if (stream && !stream->IsAtEnd()) {
        int format = 0;
        v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
        v3d_UtilQlmOpenSeqRead(m_handler.Get(), m_info, stream.Get(), false, format, reader);
        if (reader) {
            m_data = v3d_EngModelPvsRead(*reader, m_handler.Get(), m_info);
            reader->Finish();
        }
    }
    // Told last, once data and flags are set: an observer that calls GetData(false) from here
    // starts no further load.
    m_observers.NotifyAll();
}

void v3d_CEngModelPvsModelDef::OnFileChanged() {
    // Enough to force a load at the next GetData, whatever m_final still says.
    m_loaded = false;
    m_data = nullptr;
    m_observers.NotifyAll();
}

void v3d_CEngModelPvsModelDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                        std::span<const v3d_CUtilTranslQuat<float>> /*transforms*/, bool final) {
    const v3d_CEngModelPvsModelData* data = GetData(final);
    centre = data != nullptr ? data->boundCentre : v3d_CUtilVec3<float>();
    halfExtents = data != nullptr ? data->boundHalfExtents : v3d_CUtilVec3<float>();
}

v3d_CUtilPtr<v3d_CEngModelInst> v3d_CEngModelPvsModelDef::CreateInst() {
    return v3d_CUtilPtr<v3d_CEngModelInst>(new v3d_CEngModelPvsModelInst(*this));
}

bool v3d_CEngModelPvsModelInst::IsPointVisible(v3d_CUtilMemStack& /*mem*/, bool final,
                                               const v3d_CUtilVec3<float>& point) {
    const v3d_CEngModelPvsModelData* data = m_def->GetData(final);
    if (data == nullptr) return true;
    const v3d_CEngModelPvsLeaf* leaf = data->GetLeaf(data->LocatePoint(point));
    return leaf == nullptr || leaf->infVisib;
}

v3d_CEngBoundTest* v3d_CEngModelPvsModelInst::CreateBoundTest(v3d_CUtilMemStack& mem, bool final,
                                                              const v3d_CUtilVec3<float>& point,
                                                              const v3d_CUtilMat4x4<float>& instanceToModel) {
    const v3d_CEngModelPvsModelData* data = m_def->GetData(final);
    if (data == nullptr) return nullptr;
    // The test keeps a bare pointer to the data, so its use must end before this definition
    // reloads or drops it.
    return v3d_CEngModelPvsBoundTest::Create(mem, data, point, instanceToModel);
}
