#include "eng/posgen/posgen_res.h"

#include "util/base/msg.h"
#include "util/quilm/load_store.h"

namespace {

constexpr v3d_UtilMsgDef kNoDelim{"eng/posgen/std/eng_posgen_std.no_delim",
                                  "[0:]Position generation object \"[1]\" contains no delimiter '##'."};
constexpr v3d_UtilMsgDef kLoad{"eng/posgen/std/eng_posgen_std.load_info",
                               "[0:]Loading standard position generation resource \"[1]\"."};
constexpr v3d_UtilMsgDef kDestroy{"eng/posgen/std/eng_posgen_std.destroy_info",
                                  "[0:]Releasing standard position generation resource \"[1]\"."};
constexpr v3d_UtilMsgDef kNotFound{"eng/posgen/std/eng_posgen_std.name_not_found",
                                   "[0:]Object \"[2]\" not found in \"[1]\"."};

}  // namespace

// ---- factory

v3d_CEngPosGenStdFileFactory::~v3d_CEngPosGenStdFileFactory() {
    for (const auto& [name, res] : m_resources) res->ForgetFactory();
}

void v3d_CEngPosGenStdFileFactory::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& /*info*/) {
    m_handler = env.msgHandler;
    m_resMgr = env.resMgr;
}

void v3d_CEngPosGenStdFileFactory::CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& resBase, const v3d_CUtilStr& name,
                                             v3d_CCompObj* /*arg0*/, v3d_CCompObj* /*arg1*/) {
    result = nullptr;
    if (name.IsEmpty()) return;
    const int delim = name.FindCharRev('#');
    if (delim < 0) {
        v3d_UtilMsgError(m_handler, kNoDelim, info, name);
        return;
    }
    const v3d_CUtilStr objectName = name.GetSubFrom(delim + 1);
    if (objectName.IsEmpty() && !m_allowEmptyObject) return;
    const v3d_CUtilStr fullName = resBase + name.GetLeft(delim);
    if (fullName.IsEmpty()) return;
    v3d_CUtilPtr<v3d_CEngPosGenStdRes> res;
    const auto found = m_resources.find(fullName);
    if (found != m_resources.end()) {
        res = found->second;
    } else {
        res = new v3d_CEngPosGenStdRes(this, m_reader, m_handler.Get(), m_resMgr.Get(), info, fullName);
        m_resources.emplace(fullName, res.Get());
    }
    result = res->GetDef(objectName).Get();
}

void v3d_CEngPosGenStdFileFactory::ForgetRes(const v3d_CUtilStr& fullName) noexcept {
    m_resources.erase(fullName);
}

// ---- resource

v3d_CEngPosGenStdRes::v3d_CEngPosGenStdRes(v3d_CEngPosGenStdFileFactory* factory, v3d_EngPosGenStdReadFn reader,
                                           v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                           const v3d_CUtilStr& info, const v3d_CUtilStr& fullName)
    : m_factory(factory),
      m_reader(reader),
      m_handler(handler),
      m_resMgr(resMgr),
      m_info(info),
      m_name(fullName),
      m_fileObserver(this, &v3d_CEngPosGenStdRes::OnFileChanged) {}

v3d_CEngPosGenStdRes::~v3d_CEngPosGenStdRes() {
    if (m_loaded) v3d_UtilMsgInfo(m_handler, kDestroy, m_info, m_name);
    m_objects.clear();
    if (m_factory != nullptr) m_factory->ForgetRes(m_name);
}

v3d_CUtilPtr<v3d_CEngPosGenStdFileDef> v3d_CEngPosGenStdRes::GetDef(const v3d_CUtilStr& objectName) {
    const auto found = m_defs.find(objectName);
    if (found != m_defs.end()) return found->second;
    if (m_factory == nullptr) return nullptr;
    // Should the first fetch throw, the new definition dies with this pointer and leaves the list.
    v3d_CUtilPtr<v3d_CEngPosGenStdFileDef> def = m_factory->NewDef(*this, objectName);
    m_defs.emplace(objectName, def.Get());
    def->GetData(true);
    return def;
}

void v3d_CEngPosGenStdRes::ForgetDef(const v3d_CUtilStr& objectName) noexcept {
    m_defs.erase(objectName);
}

void v3d_CEngPosGenStdRes::Fetch(v3d_CUtilPtr<v3d_CEngPosGenStdData>& data, bool& dataFinal, v3d_CUtilNotify& observer,
                                 const v3d_CUtilStr& objectName, bool final) {
    observer.Detach();
    if (!m_loaded || (final && !m_final)) Load(final);
    const auto found = m_objects.find(objectName);
    data = found != m_objects.end() ? found->second : nullptr;
    if (!data && m_complete && !objectName.IsEmpty())
        v3d_UtilMsgError(m_handler, kNotFound, m_info, m_name, objectName);
    dataFinal = m_final;
    m_users.Attach(&observer);
}

void v3d_CEngPosGenStdRes::Load(bool final) {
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
    m_objects.clear();
    if (stream && !stream->IsAtEnd()) {
        int format = 0;
        v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
        v3d_UtilQlmOpenSeqRead(m_handler.Get(), m_info, stream.Get(), false, format, reader);
        // A thrown format leaves the reader to its release, with the stream it read.
        if (reader) {
            m_reader(*reader, {m_handler.Get(), m_info, m_name}, m_objects);
            reader->Finish();
        }
    }
    m_users.NotifyAll();
}

void v3d_CEngPosGenStdRes::OnFileChanged() {
    // Called from the resource manager's step, which a thrown format must not break: report it, and the
    // definitions keep the data they hold.
    const v3d_CUtilPtr<v3d_CEngPosGenStdRes> hold(this);
    try {
        Load(false);
    } catch (const v3d_CUtilMsg& msg) {
        if (m_handler) m_handler->Error(msg);
    }
}

// ---- definition

v3d_CEngPosGenStdFileDef::v3d_CEngPosGenStdFileDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName)
    : m_name(objectName), m_res(&res), m_resObserver(this, &v3d_CEngPosGenStdFileDef::DropData) {}

v3d_CEngPosGenStdFileDef::~v3d_CEngPosGenStdFileDef() {
    m_res->ForgetDef(m_name);
}

v3d_CEngPosGenStdData* v3d_CEngPosGenStdFileDef::GetData(bool final) {
    if (!m_fetched || (final && !m_final)) {
        m_res->Fetch(m_data, m_final, m_resObserver, m_name, final);
        m_fetched = true;
    }
    return m_data.Get();
}

void v3d_CEngPosGenStdFileDef::DropData() {
    m_fetched = false;
    m_data = nullptr;
    m_observers.NotifyAll();
}

void v3d_CEngPosGenStdFileDef::AddNotify(v3d_CUtilNotify* notice) {
    m_observers.Attach(notice);
}

v3d_CUtilStr v3d_CEngPosGenStdFileDef::GetInfoText(bool finalData) {
    GetData(finalData);
    return m_res->GetName() + v3d_CUtilStr("#") + m_name;
}
