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
#include "eng/interf/file_res.h"
#include "eng/interf/pos_gen.h"
#include "eng/posgen/posgen_read.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"
#include "util/mem/hooks.h"

class v3d_CEngPosGenStdFileDef;
class v3d_CEngPosGenStdRes;

class v3d_CEngPosGenStdFileFactory;
extern template class v3d_TEngFileRes<v3d_CEngPosGenStdData, v3d_CEngPosGenStdFileDef, v3d_CEngPosGenStdFileFactory>;
extern template class v3d_TEngFileFactory<v3d_CEngPosGenStdRes>;

class v3d_CEngPosGenStdFileFactory : public v3d_TEngFileFactory<v3d_CEngPosGenStdRes> {
public:
    /// A new definition of the kind for the object of the resource.
    virtual v3d_CEngPosGenStdFileDef* NewDef(v3d_CEngPosGenStdRes& res, const v3d_CUtilStr& objectName) = 0;

protected:
    /// reader reads the kind's files; allowEmptyObject lets "file#" name a definition of the whole file.
    v3d_CEngPosGenStdFileFactory(v3d_EngPosGenStdReadFn reader, bool allowEmptyObject) noexcept;

private:
    v3d_CEngPosGenStdRes* NewRes(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                                 const v3d_CUtilStr& fullName) override;

    v3d_EngPosGenStdReadFn m_reader;
};

class v3d_CEngPosGenStdRes final
    : public v3d_TEngFileRes<v3d_CEngPosGenStdData, v3d_CEngPosGenStdFileDef, v3d_CEngPosGenStdFileFactory> {
public:
    v3d_CEngPosGenStdRes(v3d_CEngPosGenStdFileFactory* factory, v3d_EngPosGenStdReadFn reader,
                         v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info,
                         const v3d_CUtilStr& fullName);

private:
    /// Made by the factory; null once the factory is gone.
    v3d_CEngPosGenStdFileDef* NewDef(const v3d_CUtilStr& objectName) override;
    void Read(v3d_CUtilQlmSeqRead& reader, DataMap& objects) override;

    v3d_EngPosGenStdReadFn m_reader;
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
    template <class, class, class>
    friend class v3d_TEngFileRes;
    void DropData();

    v3d_CUtilStr m_name;
    v3d_CUtilPtr<v3d_CEngPosGenStdRes> m_res;
    v3d_CUtilNotifyObj<v3d_CEngPosGenStdFileDef> m_resObserver;
    v3d_CUtilNotifyMgr m_observers;
    v3d_CUtilPtr<v3d_CEngPosGenStdData> m_data;
    bool m_fetched = false;
    bool m_final = false;
};
