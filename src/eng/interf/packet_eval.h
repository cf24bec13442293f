/// The receiving end of a binary channel: each block of data that arrives on the channel is handed to
/// the channel's packet evaluator (`SetTargetEye`) as one stream.
///
/// The channel watches its evaluator through a weak reference; whoever set it keeps it alive. The
/// stream is borrowed for the call and positioned at the start of the block; the evaluator reads it
/// to its end or leaves the rest unread; numbers in it are big-endian. A malformed block is
/// the evaluator's to report through its own message handler; it must not throw back into the
/// channel. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"

class v3d_CUtilStream;

class v3d_CEngPacketEval : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngPacketEval() override = default;

    virtual void Receive(v3d_CUtilStream& block) = 0;
};
