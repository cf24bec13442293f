/// The network driver: carries link packets between a server and a client link that run in different
/// processes. No driver ships; without one only local connections are made.
///
/// Listening points and connections are named by ids above 0, which stay valid until closed. A failure
/// never throws: the id turns invalid and its error message says why. Every packet is a whole stream;
/// the caller owns the stream it sends and receives one reference to each stream it is handed. All
/// calls are synchronous and come from the main thread.
#pragma once

#include <cstdint>

#include "comp/core/comp_obj.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

/// Transfer statistics of one connection; which words a driver fills is its own choice.
struct v3d_CDrvNetLinkStats {
    std::int32_t words[24] = {};
};

class v3d_CDrvNetEng : public v3d_CCompObj {
public:
    ~v3d_CDrvNetEng() override;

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
    /// While true, the link raises no "want_send".
    virtual bool IsSendBusy(int linkId) = 0;
};
