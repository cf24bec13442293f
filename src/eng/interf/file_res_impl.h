/// The member definitions of file_res.h, for the one file that instantiates a kind.
#pragma once

#include "eng/interf/file_res.h"
#include "util/quilm/load_store.h"

template <class Data, class Def, class Factory>
v3d_TEngFileRes<Data, Def, Factory>::v3d_TEngFileRes(const v3d_CEngFileResMsgs& msgs, Factory* factory,
                                                     v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr,
                                                     const v3d_CUtilStr& info, const v3d_CUtilStr& fullName)
    : m_msgs(msgs),
      m_factory(factory),
      m_handler(handler),
      m_resMgr(resMgr),
      m_info(info),
      m_name(fullName),
      m_fileObserver(this, &v3d_TEngFileRes::OnFileChanged) {}

template <class Data, class Def, class Factory>
v3d_TEngFileRes<Data, Def, Factory>::~v3d_TEngFileRes() {
    // Load sets m_loaded right after its own message, so a resource that never began a load ends
    // silently too.
    if (m_loaded) v3d_UtilMsgInfo(m_handler, *m_msgs.destroy, m_info, m_name);
    m_objects.clear();
    if (m_factory != nullptr) m_factory->ForgetRes(m_name);
}

template <class Data, class Def, class Factory>
v3d_CUtilPtr<Def> v3d_TEngFileRes<Data, Def, Factory>::GetDef(const v3d_CUtilStr& objectName) {
    const auto found = m_defs.find(objectName);
    if (found != m_defs.end()) return found->second;
    Def* const made = NewDef(objectName);
    if (made == nullptr) return nullptr;
    // Should the first fetch throw, the new definition dies with this pointer and leaves the list.
    v3d_CUtilPtr<Def> def = made;
    // The list holds a plain pointer, so it keeps no definition alive; the entry must go through
    // ForgetDef before the definition is gone, or the lookup above would hand out a dead object.
    m_defs.emplace(objectName, made);
    def->GetData(true);
    return def;
}

template <class Data, class Def, class Factory>
void v3d_TEngFileRes<Data, Def, Factory>::ForgetDef(const v3d_CUtilStr& objectName) noexcept {
    // Erasing a name that is not listed does nothing, so a definition that dies before GetDef has
    // entered it is harmless.
    m_defs.erase(objectName);
}

template <class Data, class Def, class Factory>
void v3d_TEngFileRes<Data, Def, Factory>::Fetch(v3d_CUtilPtr<Data>& data, bool& dataFinal, v3d_CUtilNotify& observer,
                                                const v3d_CUtilStr& objectName, bool final) {
    // Detached first because Load ends by notifying all users: an observer still attached would be
    // told of the very load it is asking for.
    observer.Detach();
    // After a preliminary load (m_loaded true, m_final false), a fetch with final false takes what
    // is there, while one with final true loads again.
    if (!m_loaded || (final && !m_final)) Load(final);
    const auto found = m_objects.find(objectName);
    data = found != m_objects.end() ? found->second : nullptr;
    if (!data && m_complete && !objectName.IsEmpty())
        v3d_UtilMsgError(m_handler, *m_msgs.notFound, m_info, m_name, objectName);
    dataFinal = m_final;
    m_users.Attach(&observer);
}

template <class Data, class Def, class Factory>
void v3d_TEngFileRes<Data, Def, Factory>::Load(bool final) {
    v3d_UtilMsgInfo(m_handler, *m_msgs.load, m_info, m_name);
    // Set before the file is requested, so a missing file also counts as loaded and is not
    // requested anew by every fetch.
    m_loaded = true;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool complete = false;
    if (m_resMgr) {
        m_resMgr->GetResource(stream, complete, &m_fileObserver, m_info, m_name, false,
                              final ? v3d_DrvResGenerosity::AllowMissing : v3d_DrvResGenerosity::AllowPartial);
    }
    // Only a delivered file is complete: a missing one lacks no object.
    m_complete = complete && stream;
    // A complete file is final even if only a preliminary one was asked for, which spares a second
    // load. With final true and no file, m_final is true but m_complete false: later fetches
    // neither reload nor report missing objects.
    m_final = final || m_complete;
    m_objects.clear();
    if (stream && !stream->IsAtEnd()) {
        int format = 0;
        v3d_CUtilPtr<v3d_CUtilQlmSeqRead> reader;
        // Positions cost little and let the readers report the line of a broken field.
        v3d_UtilQlmOpenSeqRead(m_handler.Get(), m_info, stream.Get(), true, format, reader);
        if (m_msgs.notBinary != nullptr && format != v3d_UtilQlmFormatBinary)
            v3d_UtilMsgInfo(m_handler, *m_msgs.notBinary, m_info, m_name);
        // A thrown format leaves the reader to its release, with the stream it read.
        if (reader) {
            Read(*reader, m_objects);
            reader->Finish();
        }
    }
    // Comes last, so that an observer fetching in response finds the new objects and flags. An
    // exception above skips it, and the definitions are not told.
    m_users.NotifyAll();
}

template <class Data, class Def, class Factory>
void v3d_TEngFileRes<Data, Def, Factory>::OnFileChanged() {
    // Called from the resource manager's step, which a thrown format must not break: report it, and the
    // definitions keep the data they hold.
    const v3d_CUtilPtr<v3d_TEngFileRes> hold(this);
    // The pointer above keeps this resource alive until the end, even if a notified observer drops
    // the last other reference during Load.
    try {
        Load(false);
    } catch (const v3d_CUtilMsg& msg) {
        if (m_handler) m_handler->Error(msg);
    }
}

template <class Res>
v3d_TEngFileFactory<Res>::~v3d_TEngFileFactory() {
    // Resources can outlive the factory; clearing their back pointer keeps their destructors from
    // calling ForgetRes on it.
    for (const auto& [name, res] : m_resources) res->ForgetFactory();
}

template <class Res>
void v3d_TEngFileFactory<Res>::SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& /*info*/) {
    // Only resources made later get these; existing ones keep the handler and manager they were
    // constructed with.
    m_handler = env.msgHandler;
    m_resMgr = env.resMgr;
}

template <class Res>
void v3d_TEngFileFactory<Res>::CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info,
                                         const v3d_CUtilStr& resBase, const v3d_CUtilStr& name, v3d_CCompObj* /*arg0*/,
                                         v3d_CCompObj* /*arg1*/) {
    result = nullptr;
    if (name.IsEmpty()) return;
    // The last '#' divides the name: "a#b#c" gives file "a#b" and object "c".
    const int delim = name.FindCharRev('#');
    if (delim < 0) {
        v3d_UtilMsgError(m_handler, *m_noDelim, info, name);
        return;
    }
    const v3d_CUtilStr objectName = name.GetSubFrom(delim + 1);
    if (objectName.IsEmpty() && !m_allowEmptyObject) return;
    const v3d_CUtilStr fullName = resBase + name.GetLeft(delim);
    if (fullName.IsEmpty()) return;
    v3d_CUtilPtr<Res> res;
    const auto found = m_resources.find(fullName);
    if (found != m_resources.end()) {
        res = found->second;
    } else {
        res = NewRes(m_handler.Get(), m_resMgr.Get(), info, fullName);
        // Listed by plain pointer; res holds the resource during this call. If nothing else holds
        // it at return, it dies and removes its entry through ForgetRes.
        m_resources.emplace(fullName, res.Get());
    }
    result = res->GetDef(objectName).Get();
}

template <class Res>
void v3d_TEngFileFactory<Res>::ForgetRes(const v3d_CUtilStr& fullName) noexcept {
    m_resources.erase(fullName);
}
