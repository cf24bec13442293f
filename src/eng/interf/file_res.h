/// What the engine's file-based object kinds share: a resource that loads one file for every object
/// named in it (`v3d_TEngFileRes`) and the factory that parses "file#object" and keeps one resource
/// per file name (`v3d_TEngFileFactory`). The member definitions are in file_res_impl.h, which only
/// the file that instantiates a kind includes; the kind's header declares the instantiation extern.
///
/// A factory keeps one resource per file name (compared byte for byte) while a definition of it
/// lives; a resource keeps one definition per object name while it lives. The resource listens to
/// the resource manager: a changed file is read again, and every definition that took data from the
/// old load is told. The factory's and the resource's lists hold nothing, their members leave on
/// their own destruction; the factory may die before its resources, which then go on without it.
///
/// Failure: a missing or empty file leaves every object without data and reports nothing; an object
/// (other than the empty name) that the complete file lacks is reported at each fetch. A format error
/// throws out of the load that met it; a reload after a change reports it instead, and the
/// definitions keep what they had.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_obj.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"
#include "util/mem/hooks.h"
#include "util/quilm/seq.h"

/// The messages of a kind's resource: argument 0 is the caller's location, 1 the file's name and 2
/// the object's name. notBinary, when set, is told of a file that is not in the binary format.
struct v3d_CEngFileResMsgs {
    const v3d_UtilMsgDef* load = nullptr;
    const v3d_UtilMsgDef* destroy = nullptr;
    const v3d_UtilMsgDef* notFound = nullptr;
    const v3d_UtilMsgDef* notBinary = nullptr;
};

/// Data is the record of one object, Def the definition that fetches it (its `GetData(true)` makes
/// the first fetch), Factory the kind's factory (its `ForgetRes` is told of the end).
template <class Data, class Def, class Factory>
class v3d_TEngFileRes : public v3d_CUtilPtrBase {
public:
    using DataMap = std::map<v3d_CUtilStr, v3d_CUtilPtr<Data>, std::less<>,
                             v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, v3d_CUtilPtr<Data>>>>;

    ~v3d_TEngFileRes() override;
    v3d_TEngFileRes(const v3d_TEngFileRes&) = delete;
    v3d_TEngFileRes& operator=(const v3d_TEngFileRes&) = delete;

    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }

    /// The live definition of the object, or a new one that has fetched its data with final asked;
    /// null where the kind makes none.
    v3d_CUtilPtr<Def> GetDef(const v3d_CUtilStr& objectName);

    /// Hands the object's data (null when the file lacks it) and whether it is final to a definition,
    /// loading first when nothing was loaded or final is asked of a preliminary load; the observer is
    /// told of the next change.
    void Fetch(v3d_CUtilPtr<Data>& data, bool& dataFinal, v3d_CUtilNotify& observer, const v3d_CUtilStr& objectName,
               bool final);

    /// Called by a definition that is being destroyed, and by the factory that is.
    void ForgetDef(const v3d_CUtilStr& objectName) noexcept;
    void ForgetFactory() noexcept { m_factory = nullptr; }

protected:
    /// fullName is the file's name in the resource manager; info (the caller's location) is argument
    /// 0 of every message.
    v3d_TEngFileRes(const v3d_CEngFileResMsgs& msgs, Factory* factory, v3d_CUtilMsgHandler* handler,
                    v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info, const v3d_CUtilStr& fullName);

    /// A new definition of the object that has fetched nothing yet, or null where none may be made.
    virtual Def* NewDef(const v3d_CUtilStr& objectName) = 0;
    /// Reads the reader's root chunk into objects (emptied before).
    virtual void Read(v3d_CUtilQlmSeqRead& reader, DataMap& objects) = 0;

    Factory* GetFactory() const noexcept { return m_factory; }
    v3d_CUtilMsgHandler* GetHandler() const noexcept { return m_handler.Get(); }

private:
    void Load(bool final);
    void OnFileChanged();

    v3d_CEngFileResMsgs m_msgs;
    Factory* m_factory;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    v3d_CUtilNotifyObj<v3d_TEngFileRes> m_fileObserver;
    v3d_CUtilNotifyMgr m_users;
    DataMap m_objects;
    bool m_loaded = false;
    bool m_final = false;
    bool m_complete = false;
    std::map<v3d_CUtilStr, Def*, std::less<>, v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, Def*>>> m_defs;
};

/// Res is the kind's resource (a `v3d_TEngFileRes`).
template <class Res>
class v3d_TEngFileFactory : public v3d_CEngObjFactory {
public:
    ~v3d_TEngFileFactory() override;

    /// Keeps the message handler and the resource manager, replacing earlier ones.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    /// An empty name, file name or object name (the last unless allowed) give null silently; a name
    /// without "#" is reported and gives null.
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override;

    /// Called by a resource that is being destroyed.
    void ForgetRes(const v3d_CUtilStr& fullName) noexcept;

protected:
    /// noDelim reports a name without "#" (argument 1); allowEmptyObject lets "file#" name a
    /// definition of the whole file.
    v3d_TEngFileFactory(const v3d_UtilMsgDef& noDelim, bool allowEmptyObject) noexcept
        : m_noDelim(&noDelim), m_allowEmptyObject(allowEmptyObject) {}

    /// A new resource of the file.
    virtual Res* NewRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                        const v3d_CUtilStr& fullName) = 0;

private:
    const v3d_UtilMsgDef* m_noDelim;
    bool m_allowEmptyObject;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    std::map<v3d_CUtilStr, Res*, std::less<>, v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, Res*>>> m_resources;
};
