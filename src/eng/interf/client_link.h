/// The client end of a state link: makes client images, which show one engine state of the server,
/// and client binary channels, and asks the server end for the partner of each.
///
/// Made by the engine factory (`v3d_CEngFactory`), alone for a network connection or joined to a
/// server link in one process; joined, every request is a direct call that has made the server
/// object (and told the server's evaluator) before `CreateBinary` or `CreateImage` returns. Images
/// and binaries hold counted references to their link; the link watches them weakly and, when
/// joined, holds its server link. Ids of images and of binaries start at 1; an id is handed out again
/// only after the server has reported its object closed.
///
/// Link states and packets are as on the server end (serv_link.h), with two differences: a checksum
/// error in a received packet fails the link quietly (kept, reported as information) instead of
/// throwing, and `Flush` throws "[0:]Packet size too large." (key
/// "eng/imp/eng_imp_clientlink.packet_size") when a message does not fit a 32-bit length. Main
/// thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/client_binary.h"
#include "eng/interf/client_image.h"
#include "util/base/eye.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CDrvResMgr;
class v3d_CEngObjFactory;
class v3d_CEngPhysFactory;
class v3d_CEngShaderFactory;
class v3d_CEngTexFactory;
class v3d_CEngWaveFactory;
class v3d_CUtilStream;

/// How a client image builds its pipeline; the values are those of the configuration options.
enum class v3d_EngImageFlag : int {
    None = 0,
    SimTimeOnly = 1,  ///< "simtime": a stage after the checker passes on only simulation time
    NoInterp = 2,     ///< "nointerp": no interpolation stage
    NoReduce = 4,     ///< "noreduce": models keep their source data
};

constexpr v3d_EngImageFlag operator|(v3d_EngImageFlag a, v3d_EngImageFlag b) {
    return v3d_EngImageFlag(int(a) | int(b));
}

constexpr bool v3d_EngHasImageFlag(v3d_EngImageFlag flags, v3d_EngImageFlag flag) {
    return (int(flags) & int(flag)) != 0;
}

/// The factories that an engine state or a client image makes its definitions with; borrowed for the
/// call (the state or image keeps counted references), every member may be null.
struct v3d_CEngDefFactories {
    v3d_CEngObjFactory* model = nullptr;
    v3d_CEngObjFactory* posGen = nullptr;
    v3d_CEngPhysFactory* phys = nullptr;
    v3d_CEngShaderFactory* shader = nullptr;
    v3d_CEngTexFactory* tex = nullptr;
    v3d_CEngWaveFactory* wave = nullptr;
};

class v3d_CEngClientLink : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngClientLink() override = default;

    /// False once the link has failed.
    virtual bool IsConnected() = 0;
    /// The message that failed the link; empty while it works.
    virtual v3d_CUtilMsg GetErrorMsg() = 0;
    /// A new binary channel on this link, with one reference for the caller.
    virtual v3d_CUtilPtr<v3d_CEngClientBinary> CreateBinary() = 0;
    /// A new client image on this link, with one reference for the caller and the link's message
    /// handler and temporary allocator; it reads the server state directly when the link is joined.
    /// info names the image in its messages; resMgr may be null.
    virtual v3d_CUtilPtr<v3d_CEngClientImage> CreateImage(const v3d_CUtilStr& info, v3d_CDrvResMgr* resMgr,
                                                          v3d_EngImageFlag flags,
                                                          const v3d_CEngDefFactories& factories) = 0;
    /// Handles one packet from the server, read from its start. Null is ignored.
    virtual void Receive(v3d_CUtilStream* packet) = 0;
    /// As `v3d_CEngServLink::Flush`.
    virtual void Flush(v3d_CUtilStream* out) = 0;
};
