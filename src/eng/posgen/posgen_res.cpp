/*
 * Connects the shared file-resource templates to the records of position generation. The factory
 * hands its reader function to each resource, the resource runs it to turn a stream into named
 * records, and a definition takes its own record by name on first use. That record is kept until
 * DropData lets it go, after which the next GetData fetches again, so callers should ask GetData
 * each time and not store the pointer.
 */
#include "eng/posgen/posgen_res.h"

#include "eng/interf/file_res_impl.h"
#include "util/base/msg.h"

namespace {

constexpr v3d_UtilMsgDef kNoDelim{"eng/posgen/std/eng_posgen_std.no_delim",
                                  "[0:]Position generation object \"[1]\" contains no delimiter '##'."};
constexpr v3d_UtilMsgDef kLoad{"eng/posgen/std/eng_posgen_std.load_info",
                               "[0:]Loading standard position generation resource \"[1]\"."};
constexpr v3d_UtilMsgDef kDestroy{"eng/posgen/std/eng_posgen_std.destroy_info",
                                  "[0:]Releasing standard position generation resource \"[1]\"."};
constexpr v3d_UtilMsgDef kNotFound{"eng/posgen/std/eng_posgen_std.name_not_found",
                                   "[0:]Object \"[2]\" not found in \"[1]\"."};

constexpr v3d_CEngFileResMsgs kMsgs{&kLoad, &kDestroy, &kNotFound, nullptr};

}  // namespace

// The header declares both instantiations extern, so the template code is generated here once for
// every user of that header.
template class v3d_TEngFileRes<v3d_CEngPosGenStdData, v3d_CEngPosGenStdFileDef, v3d_CEngPosGenStdFileFactory>;
template class v3d_TEngFileFactory<v3d_CEngPosGenStdRes>;

// ---- factory

v3d_CEngPosGenStdFileFactory::v3d_CEngPosGenStdFileFactory(v3d_EngPosGenStdReadFn reader,
                                                           bool allowEmptyObject) noexcept
    : v3d_TEngFileFactory(kNoDelim, allowEmptyObject), m_reader(reader) {}

v3d_CEngPosGenStdRes* v3d_CEngPosGenStdFileFactory::NewRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                                           const v3d_CUtilStr& info, const v3d_CUtilStr& fullName) {
    // The resource gets its own copy of the reader pointer, so it can read the file again after
    // the factory is gone.
    return new v3d_CEngPosGenStdRes(this, m_reader, handler, resMgr, info, fullName);
}

// ---- resource

v3d_CEngPosGenStdRes::v3d_CEngPosGenStdRes(v3d_CEngPosGenStdFileFactory* factory, v3d_EngPosGenStdReadFn reader,
                                           v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                           const v3d_CUtilStr& info, const v3d_CUtilStr& fullName)
    : v3d_TEngFileRes(kMsgs, factory, handler, resMgr, info, fullName), m_reader(reader) {}

v3d_CEngPosGenStdFileDef* v3d_CEngPosGenStdRes::NewDef(const v3d_CUtilStr& objectName) {
    return GetFactory() != nullptr ? GetFactory()->NewDef(*this, objectName) : nullptr;
}

void v3d_CEngPosGenStdRes::Read(v3d_CUtilQlmSeqRead& reader, DataMap& objects) {
    m_reader(reader, {GetHandler(), GetInfo(), GetName()}, objects);
}

// ---- definition

v3d_CEngPosGenStdFileDef::v3d_CEngPosGenStdFileDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName)
    : m_name(objectName), m_res(&res), m_resObserver(this, &v3d_CEngPosGenStdFileDef::DropData) {}

v3d_CEngPosGenStdFileDef::~v3d_CEngPosGenStdFileDef() {
    m_res->ForgetDef(m_name);
}

// A preliminary record satisfies only preliminary requests: after GetData(false) a GetData(true)
// fetches once more if m_final is still false, while a final record serves both kinds.
v3d_CEngPosGenStdData* v3d_CEngPosGenStdFileDef::GetData(bool final) {
    if (!m_fetched || (final && !m_final)) {
        m_res->Fetch(m_data, m_final, m_resObserver, m_name, final);
        // Set only after Fetch has returned, so a load that throws leaves the definition unfetched
        // and the next call tries again.
        m_fetched = true;
    }
    return m_data.Get();
}

void v3d_CEngPosGenStdFileDef::DropData() {
    m_fetched = false;
    m_data = nullptr;
    // Observers are told last: one that asks for data from inside its notification then triggers a
    // new fetch and does not see the old record.
    m_observers.NotifyAll();
}

void v3d_CEngPosGenStdFileDef::AddNotify(v3d_CUtilNotify* notice) {
    m_observers.Attach(notice);
}

v3d_CUtilStr v3d_CEngPosGenStdFileDef::GetInfoText(bool finalData) {
    // Called for its fetch alone; the text is built from the names, whatever the record holds.
    GetData(finalData);
    return m_res->GetName() + v3d_CUtilStr("#") + m_name;
}
