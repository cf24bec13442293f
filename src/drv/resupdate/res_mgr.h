/// The resource update overlay ("drv_resupdate.resmgr"): a resource manager around a child manager
/// that lays over it the resources a resource server pushes. A name the server has defined is served
/// from memory in place of the child's version, a name it has deleted is hidden, and the name of every
/// request goes back to the server so that it can watch that resource.
///
///     type "drv_resupdate.resmgr"
///     param {
///         child_type "drv_stdres.resmgr_file" child_param { ref_dir "[appdir]data" }
///         addr "localhost:7010" ignore_socket_errors 0 com_buf_size 65536
///     }
///
/// The overlay opens no connection itself: a transport hands one over with `SetServerConn`, and
/// without one the overlay serves the child's resources and keeps only the watch bookkeeping. Messages
/// are taken in `Step`, on the caller's thread; each changed name is refreshed once per `Step`, which
/// tells the watchers attached by earlier requests of that name once. Overlay contents live as long as
/// the manager; streams handed out read them independently and keep them alive, not the manager.
/// `Done` and `RefreshAll` stay with the overlay and do not reach the child. Reports go to the handler
/// given to `Init` (thrown without one); a message whose payload ends inside a name is reported as an
/// error and ignored.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>

#include "comp/core/res_mgr.h"
#include "drv/resupdate/server_conn.h"
#include "drv/resupdate/watch_table.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

inline constexpr v3d_UtilMsgDef kDrvResUpdateGetResource{"drv_imp/resupdate/drv_resupdate.get_resource",
                                                         "[0:]Updaded resource \"[1]\" loaded with [2] bytes. "};
inline constexpr v3d_UtilMsgDef kDrvResUpdateNotFound{"drv_imp/resupdate/drv_resupdate.resource_not_found",
                                                      "[0:]Updated resource \"[1]\" not found. "};
inline constexpr v3d_UtilMsgDef kDrvResUpdateBadMessage{
    "drv_imp/resupdate/drv_resupdate.bad_message", "[0:]Message \"[1]\" from the resource server ends inside a name."};

class v3d_CDrvResUpdateResMgr final : public v3d_CDrvResMgr {
public:
    /// Reads the settings (all required) and creates and sets up the child, which replaces an earlier one.
    void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
              v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn,
              v3d_CUtilQlmChunk* settings) override;
    /// Closes the connection.
    void Done() override;
    /// Takes the server's messages, refreshes each changed name, then steps the child.
    void Step() override;
    /// Final is true for a name the server has defined or deleted; for other names it is the child's,
    /// and false without a child.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher,
                     const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                     v3d_DrvResGenerosity generosity) override;
    /// Tells every watcher of every name, leaving the watch table empty.
    void RefreshAll() override;
    /// Tells the watchers of the name.
    void Refresh(const v3d_CUtilStr& info, const v3d_CUtilStr& name) override;

    /// The connection whose messages `Step` takes; null for none.
    void SetServerConn(v3d_CDrvResUpdateServerConn* conn) { m_conn = conn; }
    v3d_CDrvResUpdateServerConn* GetServerConn() const noexcept { return m_conn.Get(); }
    /// The connection settings, for the transport that makes the connection.
    const v3d_CUtilStr& GetServerAddr() const noexcept { return m_addr; }
    int GetComBufSize() const noexcept { return m_comBufSize; }
    bool IgnoresSocketErrors() const noexcept { return m_ignoreSocketErrors; }

    v3d_CDrvResMgr* GetChild() const noexcept { return m_child.Get(); }
    const v3d_CDrvResUpdateWatchTable& GetWatchTable() const noexcept { return m_watches; }

private:
    using NameSet = std::set<v3d_CUtilStr>;

    void TakeMessages(NameSet& changed);
    void TakeMessage(const v3d_CUtilStr& msgName, v3d_CUtilStream& payload, NameSet& changed);
    void Define(const v3d_CUtilStr& name, const v3d_CUtilStr& streamName, std::span<const std::uint8_t> bytes);
    void ServeOverlay(v3d_CUtilPtr<v3d_CUtilStream>& stream, v3d_CUtilStream* stored, const v3d_CUtilStr& info,
                      const v3d_CUtilStr& name, bool missingIsError);
    void SendAddWatch(v3d_CUtilStream* result);

    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CDrvResMgr> m_child;
    v3d_CUtilPtr<v3d_CDrvResUpdateServerConn> m_conn;
    v3d_CUtilStr m_addr;
    int m_comBufSize = 0;
    bool m_ignoreSocketErrors = false;
    v3d_CDrvResUpdateWatchTable m_watches;
    // Null for a name the server deleted; names stay once the server has named them.
    std::map<v3d_CUtilStr, v3d_CUtilPtr<v3d_CUtilStream>> m_overlay;
};
