/// The pack-file manager: the resource manager of the whole actor environment, serving every resource
/// from the packs of the process-wide pack state (pack_file.h). The game's module factory creates it as
/// "mod_engobj_zantor.packfilemgr"; the set-up creates it once, after the packs have been scanned.
///
/// A name is looked up in the level package first, then in "common.pak"; a name in neither gives no
/// stream, leaves the result and the final flag as they were and reports nothing (callers report what
/// they miss). A found name gives a `PackFileStream` and sets final. The watcher, the info text, the
/// missing-is-error flag and the generosity change nothing: packs do not change while the program runs.
/// The child manager "drv_stdres.resmgr_file" over the pack directory is made at `Init` and receives
/// `Done`, `Step`, `RefreshAll` and `Refresh`, but never an open. Streams report to the handler given to
/// `Init` while the manager lives, and throw after it. Opening takes the pack lock, so any thread may open.
#pragma once

#include "app/pack/pack_index.h"
#include "comp/core/res_mgr.h"

class PackFileMgr final : public v3d_CDrvResMgr {
public:
    /// Becomes the manager of `PackFile_OpenStream`, makes the calling thread the main thread and loads
    /// the index of "common.pak".
    PackFileMgr();
    ~PackFileMgr() override;

    /// Makes "init.pak" the level package, else "zerovude.der"; reports a "common.pak" that was refused;
    /// creates and sets up the child manager (a missing one has been reported by the factory).
    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn,
              v3d_CUtilQlmChunk* settings) override;
    void Done() override;
    void Step() override;
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher,
                     const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                     v3d_DrvResGenerosity generosity) override;
    void RefreshAll() override;
    void Refresh(const v3d_CUtilStr& info, const v3d_CUtilStr& name) override;

    /// The child manager; null before `Init` or when it could not be made.
    v3d_CDrvResMgr* GetChild() const noexcept { return m_child.Get(); }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_child;
    PackIndexFault m_commonFault = PackIndexFault::None;
};

/// A new manager, for callers that do not go through the factory.
v3d_CUtilPtr<PackFileMgr> PackFileMgr_Create();
