/// The connection to a resource server, as the update overlay (drv/resupdate/res_mgr.h) uses it, and
/// the names of the messages that travel over it. The system has no transport of its own: whoever has
/// one hands a connection to the overlay, which then takes its messages once per frame.
///
/// A connection is counted; the overlay holds one reference until the connection stops being alive.
/// Every message is a name and a payload stream; strings inside a payload end in a zero byte.
/// A connection reports its own failures (through whatever handler it was made with) and answers
/// `IsAlive` false once it cannot go on; the overlay then drops it without a report.
#pragma once

#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

/// Server to overlay: resource name, stream name, then the resource's bytes up to the payload's end.
inline constexpr const char* v3d_DrvResUpdateMsgDefine = "vorak3d.res_server.define";
/// Server to overlay: resource name. The resource is hidden from then on.
inline constexpr const char* v3d_DrvResUpdateMsgDelete = "vorak3d.res_server.delete";
/// Overlay to server: the name of the stream a request returned, without terminator (empty for none).
inline constexpr const char* v3d_DrvResUpdateMsgAddWatch = "vorak3d.res_client.add_watch";

class v3d_CDrvResUpdateServerConn : public v3d_CUtilPtrBase {
public:
    virtual bool IsAlive() = 0;
    /// The next pending message; false when there is none.
    virtual bool Receive(v3d_CUtilStr& name, v3d_CUtilPtr<v3d_CUtilStream>& payload) = 0;
    /// A writable stream for the payload of an outgoing message.
    virtual v3d_CUtilPtr<v3d_CUtilStream> NewMsgStream() = 0;
    virtual void Send(const v3d_CUtilStr& name, v3d_CUtilStream* payload) = 0;
    virtual void Close() = 0;
};
