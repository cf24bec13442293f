/// One standard model file, loaded once for every model object named in it (`v3d_CEngModelStdModelRes`).
///
/// The factory makes a resource for the first name that needs its file; the resource lives while a
/// definition of one of its objects lives, and loads when the first definition is made. It listens to
/// the resource manager for changes of the file: a change loads the file again (also preliminary
/// data), and every definition that took data from the old load is told, drops its data and fetches
/// the new one at its next access. A caller asking for final data makes a preliminary load final.
///
/// Ownership: definitions hold their resource; the factory's list and the resource's list of live
/// definitions hold nothing, their members leave on their own destruction. Failure: a missing or
/// empty file leaves every object without data and reports nothing; an object that the complete file
/// lacks is reported at each fetch. A format error in the file throws out of the load that met it,
/// which is the definition's first fetch or a later one asking for final data; a reload after a change
/// of the file reports it instead, and the definitions keep what they had.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "comp/core/res_mgr.h"
#include "eng/model/model_read.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/notify.h"
#include "util/mem/hooks.h"

class v3d_CEngModelStdModelDef;
class v3d_CEngModelStdModelFactory;

class v3d_CEngModelStdModelRes final : public v3d_CUtilPtrBase {
public:
    /// fullName is the file's name in the resource manager; info (the caller's location) is argument
    /// 0 of every message.
    v3d_CEngModelStdModelRes(v3d_CEngModelStdModelFactory* factory, v3d_CUtilMsgHandler* handler,
                             v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info, const v3d_CUtilStr& fullName);
    ~v3d_CEngModelStdModelRes() override;
    v3d_CEngModelStdModelRes(const v3d_CEngModelStdModelRes&) = delete;
    v3d_CEngModelStdModelRes& operator=(const v3d_CEngModelStdModelRes&) = delete;

    const v3d_CUtilStr& GetName() const noexcept { return m_name; }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }

    /// The live definition of the object, or a new one that has fetched its data with final asked;
    /// null for an empty name.
    v3d_CUtilPtr<v3d_CEngModelStdModelDef> GetDef(const v3d_CUtilStr& objectName);

    /// Hands the object's data (null when the file lacks it) and whether it is final to a definition,
    /// loading first when nothing was loaded or final is asked of a preliminary load; the observer is
    /// told of the next change.
    void Fetch(v3d_CUtilPtr<v3d_CEngModelStdModelData>& data, bool& dataFinal, v3d_CUtilNotify& observer,
               const v3d_CUtilStr& objectName, bool final);

    /// Called by a definition that is being destroyed, and by the factory that is.
    void ForgetDef(const v3d_CUtilStr& objectName) noexcept;
    void ForgetFactory() noexcept { m_factory = nullptr; }

private:
    void Load(bool final);
    void OnFileChanged();

    v3d_CEngModelStdModelFactory* m_factory;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    v3d_CUtilNotifyObj<v3d_CEngModelStdModelRes> m_fileObserver;
    v3d_CUtilNotifyMgr m_users;
    v3d_EngModelStdDataMap m_models;
    bool m_loaded = false;
    bool m_final = false;
    bool m_complete = false;
    std::map<v3d_CUtilStr, v3d_CEngModelStdModelDef*, std::less<>,
             v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, v3d_CEngModelStdModelDef*>>>
        m_defs;
};
