/// What the file-based standard position generators (skeleton, bone animation, path) share: the
/// factory that parses "file#object" (`v3d_CEngPosGenStdFileFactory`), the resource that loads one
/// file for every object named in it (`v3d_CEngPosGenStdRes`) and the definition base that fetches
/// its object's record (`v3d_CEngPosGenStdFileDef`).
///
/// A factory keeps one resource per file name (compared byte for byte) while a definition of it
/// lives; a resource keeps one definition per object name while it lives, so every user of a name
/// shares one definition, and the definitions of a file one load. The resource listens to the
/// resource manager: a changed file is read again, each definition that took data from the old load
/// drops it and tells its observers once, and fetches again at its next operation. Definitions hold
/// their resource; the factory's and the resource's lists hold nothing, their members leave on their
/// own destruction. The factory may die before its resources, which then go on without it.
///
/// Failure: an empty name, file name or object name give null silently; a name without "#" is reported
/// and gives null. A missing or empty file leaves every object without data and reports nothing; an
/// object that the complete file lacks is reported at each fetch. A format error throws out of the
/// load that met it (the definition's first fetch or a later one asking for final data); a reload
/// after a change reports it instead, and the definitions keep what they had.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/pos_gen.h"
#include "eng/posgen/posgen_read.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"
#include "util/mem/hooks.h"

class v3d_CEngPosGenStdFileDef;
class v3d_CEngPosGenStdRes;

class v3d_CEngPosGenStdFileFactory : public v3d_CEngObjFactory {
public:
    ~v3d_CEngPosGenStdFileFactory() override;

    /// Keeps the message handler and the resource manager, replacing earlier ones.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) override;

    /// Called by a resource that is being destroyed.
    void ForgetRes(const v3d_CUtilStr& fullName) noexcept;

    /// A new definition of the kind for the object of the resource.
    virtual v3d_CEngPosGenStdFileDef* NewDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName) = 0;

protected:
    /// reader reads the kind's files; allowEmptyObject lets "file#" name a definition of the whole file.
    v3d_CEngPosGenStdFileFactory(v3d_EngPosGenStdReadFn reader, bool allowEmptyObject)
        : m_reader(reader), m_allowEmptyObject(allowEmptyObject) {}

private:
    v3d_EngPosGenStdReadFn m_reader;
    bool m_allowEmptyObject;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    std::map<v3d_CUtilStr, v3d_CEngPosGenStdRes*, std::less<>,
             v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, v3d_CEngPosGenStdRes*>>>
        m_resources;
};

class v3d_CEngPosGenStdRes final : public v3d_CUtilPtrBase {
public:
    v3d_CEngPosGenStdRes(v3d_CEngPosGenStdFileFactory* factory, v3d_EngPosGenStdReadFn reader,
                         v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                         const v3d_CUtilStr& fullName);
    ~v3d_CEngPosGenStdRes() override;
    v3d_CEngPosGenStdRes(const v3d_CEngPosGenStdRes&) = delete;
    v3d_CEngPosGenStdRes& operator=(const v3d_CEngPosGenStdRes&) = delete;

    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }

    /// The live definition of the object, or a new one that has fetched its data with final asked.
    v3d_CUtilPtr<v3d_CEngPosGenStdFileDef> GetDef(const v3d_CUtilStr& objectName);
    /// Hands the object's record (null when the file lacks it; the empty name asks for none and is
    /// not reported) and whether it is final, loading first when nothing was loaded or final is asked
    /// of a preliminary load; the observer is told of the next change.
    void Fetch(v3d_CUtilPtr<v3d_CEngPosGenStdData>& data, bool& dataFinal, v3d_CUtilNotify& observer,
               const v3d_CUtilStr& objectName, bool final);

    void ForgetDef(const v3d_CUtilStr& objectName) noexcept;
    void ForgetFactory() noexcept { m_factory = nullptr; }

private:
    void Load(bool final);
    void OnFileChanged();

    v3d_CEngPosGenStdFileFactory* m_factory;
    v3d_EngPosGenStdReadFn m_reader;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    v3d_CUtilNotifyObj<v3d_CEngPosGenStdRes> m_fileObserver;
    v3d_CUtilNotifyMgr m_users;
    v3d_EngPosGenStdDataMap m_objects;
    bool m_loaded = false;
    bool m_final = false;
    bool m_complete = false;
    std::map<v3d_CUtilStr, v3d_CEngPosGenStdFileDef*, std::less<>,
             v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, v3d_CEngPosGenStdFileDef*>>>
        m_defs;
};

/// The base of the file-based definitions: holds the resource and the fetched record. Derived
/// definitions answer the generator interface from `GetData`.
class v3d_CEngPosGenStdFileDef : public v3d_CEngPosGenDef {
public:
    ~v3d_CEngPosGenStdFileDef() override;

    void AddNotify(v3d_CUtilNotify* notice) override;
    v3d_CUtilStr GetInfoText(bool finalData) override;

    const v3d_CUtilStr& GetObjectName() const noexcept { return m_name; }

protected:
    /// Enters itself into the resource's list of live definitions; fetches nothing yet.
    v3d_CEngPosGenStdFileDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName);

    /// The record, fetched first when nothing was fetched or final is asked of a preliminary fetch;
    /// null without data.
    v3d_CEngPosGenStdData* GetData(bool final);

private:
    friend class v3d_CEngPosGenStdRes;
    void DropData();

    v3d_CUtilStr m_name;
    v3d_CUtilPtr<v3d_CEngPosGenStdRes> m_res;
    v3d_CUtilNotifyObj<v3d_CEngPosGenStdFileDef> m_resObserver;
    v3d_CUtilNotifyMgr m_observers;
    v3d_CUtilPtr<v3d_CEngPosGenStdData> m_data;
    bool m_fetched = false;
    bool m_final = false;
};
