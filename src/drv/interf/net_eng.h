/// The network driver: carries link packets between a server and a client link that run in different
/// processes. No driver ships; without one only local connections are made.
///
/// The network holder of the I/O module creates the driver by type name, calls `Init` once and hands
/// the driver out on the object call "get_netengobj"; the link actors and the server manager fetch it
/// there. A link actor raises "want_send" at its control actor when it is ready to send, unless the
/// driver says the link is busy.
///
/// Listening points and connections are named by ids above 0, which stay valid until closed. A failure
/// never throws: the id turns invalid and its error message says why. Every packet is a whole stream;
/// the caller owns the stream it sends and receives one reference to each stream it is handed. All
/// calls are synchronous and come from the main thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "comp/core/comp_obj.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvResMgr;
class v3d_CFrmAdmin;
class v3d_CUtilMemStack;
class v3d_CUtilMsgHandler;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

/// The object call through which the network holder hands out its driver.
inline constexpr std::string_view v3d_DrvNetEngObjCall = "get_netengobj";
/// The event a link actor sends its control actor when it may send; held back while `IsSendBusy`.
inline constexpr std::string_view v3d_DrvNetWantSendCmd = "want_send";

/// Transfer statistics of one connection; which words a driver fills is its own choice.
struct v3d_CDrvNetLinkStats {
    std::int32_t words[24] = {};
};

class v3d_CDrvNetEng : public v3d_CCompObj {
public:
    ~v3d_CDrvNetEng() override;

    /// The holding actor's environment, its name scope and the driver's settings.
    virtual void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
                      v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CDrvResMgr* resMgr,
                      v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* settings) = 0;

    /// Starts listening at the address.
    virtual int Listen(const v3d_CUtilStr& info, const v3d_CUtilStr& address) = 0;
    /// False once listening has failed.
    virtual bool IsListenValid(int listenId) = 0;
    virtual v3d_CUtilMsg GetListenError(int listenId) = 0;
    virtual void CloseListen(int listenId) = 0;
    /// A new incoming connection, 0 when none waits.
    virtual int Accept(int listenId, const v3d_CUtilStr& name) = 0;
    /// Starts an outgoing connection.
    virtual int Connect(const v3d_CUtilStr& info, const v3d_CUtilStr& address) = 0;
    /// False once the connection has failed or ended.
    virtual bool IsLinkValid(int linkId) = 0;
    virtual v3d_CUtilMsg GetLinkError(int linkId) = 0;
    virtual void CloseLink(int linkId) = 0;
    virtual v3d_CUtilStr GetLocalAddr(int linkId) = 0;
    virtual v3d_CUtilStr GetPeerAddr(int linkId) = 0;
    /// Sends the whole stream as one packet.
    virtual void SendPacket(int linkId, v3d_CUtilStream& packet) = 0;
    /// The next received packet, null when none is waiting.
    virtual v3d_CUtilPtr<v3d_CUtilStream> ReceivePacket(int linkId) = 0;
    virtual v3d_CDrvNetLinkStats GetLinkStats(int linkId) = 0;
    /// While true, the link raises no `v3d_DrvNetWantSendCmd`.
    virtual bool IsSendBusy(int linkId) = 0;
};
