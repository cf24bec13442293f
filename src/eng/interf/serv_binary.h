/// The server end of a binary channel: the partner of a client binary channel (client_binary.h),
/// made by the server link when its client opens a channel and handed once to the link's evaluator.
///
/// The server link holds the channel; the channel watches its link weakly and is linked until the
/// client closes it (or the link dies), after which `IsConnected` is false and `Send` does nothing.
/// Blocks that arrive go to the packet evaluator set with `SetTargetEye`, watched weakly; without
/// one they are dropped. `Send` copies the whole stream from its start; on a pair joined in one
/// process it reaches the client binary of the same id at once (dropped when that one is gone),
/// otherwise it goes into the link's next packet. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"

class v3d_CEngPacketEval;
class v3d_CUtilStream;

class v3d_CEngServBinary : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngServBinary() override = default;

    virtual bool IsConnected() = 0;
    virtual void Send(v3d_CUtilStream& block) = 0;
    /// Null stops delivery.
    virtual void SetTargetEye(v3d_CEngPacketEval* eval) = 0;
};
