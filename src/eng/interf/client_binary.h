/// The client end of a binary channel: carries opaque blocks of bytes, in practice the actor commands
/// that one side of a state link sends the other, alongside the link's state updates.
///
/// Made by `v3d_CEngClientLink::CreateBinary`; the channel holds a counted reference to its link, so
/// the link lives while a channel does, and the last release of the channel closes it and tells the
/// server end. Blocks that arrive go to the packet evaluator set with `SetTargetEye`, watched weakly:
/// whoever sets it keeps it alive, and without one arriving blocks are dropped. `Send` copies the
/// whole stream from its start; the caller keeps the stream. On a pair joined in one process the
/// block reaches the server binary of the same id at once (dropped when that slot is empty; an id
/// beyond the server's table throws the table's range error); otherwise it is appended to the link's
/// next packet. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"

class v3d_CEngPacketEval;
class v3d_CUtilStream;

class v3d_CEngClientBinary : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngClientBinary() override = default;

    virtual void Send(v3d_CUtilStream& block) = 0;
    /// Null stops delivery.
    virtual void SetTargetEye(v3d_CEngPacketEval* eval) = 0;
};
