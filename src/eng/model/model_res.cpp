#include "eng/model/model_res.h"

#include "eng/model/model_def.h"
#include "eng/model/model_factory.h"
#include "util/base/msg.h"
#include "util/quilm/load_store.h"
#include "util/quilm/seq.h"

namespace {

constexpr v3d_UtilMsgDef kLoad{"eng/model/std/eng_model_std_model.model_load",
                               "[0:]Loading standard model resource \"[1]\"."};
constexpr v3d_UtilMsgDef kNotBinary{"eng/model/std/eng_model_std_model.not_binary",
                                    "[0:]Performance warning: Model stream \"[1]\" is not binary."};
constexpr v3d_UtilMsgDef kDestroy{"eng/model/std/eng_model_std_model.model_destroy",
                                  "[0:]Releasing standard model resource \"[1]\"."};
constexpr v3d_UtilMsgDef kNotFound{"eng/posgen/std/eng_posgen_std.name_not_found",
                                   "[0:]Object \"[2]\" not found in \"[1]\"."};

}  // namespace

v3d_CEngModelStdModelRes::v3d_CEngModelStdModelRes(v3d_CEngModelStdModelFactory* factory, v3d_CUtilMsgHandler* handler,
                                                   v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                                                   const v3d_CUtilStr& fullName)
    : m_factory(factory),
      m_handler(handler),
      m_resMgr(resMgr),
      m_info(info),
      m_name(fullName),
      m_fileObserver(this, &v3d_CEngModelStdModelRes::OnFileChanged) {}

v3d_CEngModelStdModelRes::~v3d_CEngModelStdModelRes() {
    if (m_loaded) {
        v3d_UtilMsgInfo(m_handler, kDestroy, m_info, m_name);
        m_loaded = false;
        m_final = false;
        m_complete = false;
        m_models.clear();
    }
    if (m_factory != nullptr) m_factory->ForgetRes(m_name);
}

v3d_CUtilPtr<v3d_CEngModelStdModelDef> v3d_CEngModelStdModelRes::GetDef(const v3d_CUtilStr& objectName) {
    if (objectName.IsEmpty()) return nullptr;
    const auto found = m_defs.find(objectName);
    if (found != m_defs.end()) return found->second;
    // Should the first fetch throw, the new definition dies with this pointer and leaves the list.
    v3d_CUtilPtr<v3d_CEngModelStdModelDef> def = new v3d_CEngModelStdModelDef(*this, objectName);
    m_defs.emplace(objectName, def.Get());
    def->GetData(true);
    return def;
}

void v3d_CEngModelStdModelRes::ForgetDef(const v3d_CUtilStr& objectName) noexcept {
    m_defs.erase(objectName);
}

void v3d_CEngModelStdModelRes::Fetch(v3d_CUtilPtr<v3d_CEngModelStdModelData>& data, bool& dataFinal,
                                     v3d_CUtilNotify& observer, const v3d_CUtilStr& objectName, bool final) {
    observer.Detach();
    if (!m_loaded || (final && !m_final)) Load(final);
    const auto found = m_models.find(objectName);
    data = found != m_models.end() ? found->second : nullptr;
    if (!data && m_complete) v3d_UtilMsgError(m_handler, kNotFound, m_info, m_name, objectName);
    dataFinal = m_final;
    m_users.Attach(&observer);
}

void v3d_CEngModelStdModelRes::Load(bool final) {
    v3d_UtilMsgInfo(m_handler, kLoad, m_info, m_name);
    m_loaded = true;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool complete = false;
    if (m_resMgr) {
        m_resMgr->GetResource(stream, complete, &m_fileObserver, m_info, m_name, false,
                              final ? v3d_DrvResGenerosity::AllowMissing : v3d_DrvResGenerosity::AllowPartial);
    }
    // Only a delivered file is complete: a missing one lacks no object.
    m_complete = complete && stream;
    m_final = final || m_complete;
    m_models.clear();
    if (stream && !stream->IsAtEnd()) {
        int format = 0;
        v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
        v3d_UtilQlmOpenSeqRead(m_handler.Get(), m_info, stream.Get(), false, format, reader);
        if (format != v3d_UtilQlmFormatBinary) v3d_UtilMsgInfo(m_handler, kNotBinary, m_info, m_name);
        // A thrown format leaves the reader to its release, with the stream it read.
        if (reader) {
            v3d_EngModelStdReadResource(*reader, {m_handler.Get(), m_info, m_name}, m_models);
            reader->Finish();
        }
    }
    m_users.NotifyAll();
}

void v3d_CEngModelStdModelRes::OnFileChanged() {
    // Called from the resource manager's step, which a thrown format must not break: report it, and the
    // definitions keep the data they hold.
    const v3d_CUtilPtr<v3d_CEngModelStdModelRes> hold(this);
    try {
        Load(false);
    } catch (const v3d_CUtilMsg& msg) {
        if (m_handler) m_handler->Error(msg);
    }
}
