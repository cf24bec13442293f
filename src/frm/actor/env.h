/// The actor environment: the process-wide services that every actor and name scope reaches through
/// one counted object.
///
/// The application makes exactly one at start, fills every service and keeps it for the whole run;
/// actors and scopes hold it counted. It holds each service and the string pool counted.
/// The pool makes equal texts share one buffer across all actors (type names, versions, names,
/// command names); the pool holds a pooled text until the environment dies or the pool is emptied.
/// Nothing here reports or fails but on exhaustion. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/set.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

class v3d_CFrmEnv : public v3d_CCompObj {
public:
    v3d_CFrmEnv();
    v3d_CFrmEnv(const v3d_CFrmEnv&) = delete;
    v3d_CFrmEnv& operator=(const v3d_CFrmEnv&) = delete;
    ~v3d_CFrmEnv() override;

    /// The pooled copy of the text, added first when missing; the empty text stays empty.
    v3d_CUtilStr GetShared(const v3d_CUtilStr& text);
    /// The pool itself, a counted set that a state reader may hold for the length of a load.
    v3d_CUtilSet<v3d_CUtilStr>& GetStrPool() noexcept { return *m_strPool; }
    /// Empties the pool, between levels: only the pool's own references go, so every text handed out
    /// stays valid with its contents, and the next request of a text pools it anew. Not during a load
    /// that holds the pool, whose references into it would dangle.
    void ClearStrPool();

    v3d_CUtilMsgHandler* GetMsgHandler() const noexcept { return m_msgHandler.Get(); }
    void SetMsgHandler(v3d_CUtilMsgHandler* handler) { m_msgHandler = handler; }
    v3d_CCompFactoryDisp* GetFactoryDisp() const noexcept { return m_factoryDisp.Get(); }
    void SetFactoryDisp(v3d_CCompFactoryDisp* factoryDisp) { m_factoryDisp = factoryDisp; }
    v3d_CUtilMemStack* GetMemStack() const noexcept { return m_memStack.Get(); }
    void SetMemStack(v3d_CUtilMemStack* memStack) { m_memStack = memStack; }
    v3d_CUtilStorageMgr* GetStorageMgr() const noexcept { return m_storageMgr.Get(); }
    void SetStorageMgr(v3d_CUtilStorageMgr* storageMgr) { m_storageMgr = storageMgr; }
    v3d_CDrvResMgr* GetResMgr() const noexcept { return m_resMgr.Get(); }
    void SetResMgr(v3d_CDrvResMgr* resMgr) { m_resMgr = resMgr; }

private:
    v3d_CUtilPtr<v3d_CUtilSet<v3d_CUtilStr>> m_strPool;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_msgHandler;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> m_factoryDisp;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    v3d_CUtilPtr<v3d_CUtilStorageMgr> m_storageMgr;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
};
