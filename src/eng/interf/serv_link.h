/// The server end of a state link: owns the server images and server binary channels that its
/// client asks for, and hands each one to its evaluator as it is made.
///
/// Made by the engine factory (`v3d_CEngFactory`), alone for a network connection or joined to a
/// client link in one process. The link holds counted references to its server images and binaries,
/// a weak one to its evaluator and, when joined, a weak one to its client link (which holds it).
///
/// A link starts awaiting the client's handshake, is connected after a matching handshake or when
/// joined, and once failed stays failed. A protocol mismatch fails it quietly: it keeps the message
/// (`GetErrorMsg`), reports it to its message handler as information, and from then on ignores
/// `Receive` and `Flush`. Thrown instead: a packet whose checksum does not match ("Checksum error in
/// server-client game packet."), a message too long for a 32-bit length ("[0:]Packet size too
/// large."), and a request for an id beyond its tables; a throw while a message is handled leaves the
/// link failed with an empty message. Packets are big-endian. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"
#include "util/base/msg.h"

class v3d_CEngServLinkEval;
class v3d_CUtilStream;

class v3d_CEngServLink : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngServLink() override = default;

    /// False once the link has failed.
    virtual bool IsConnected() = 0;
    /// The message that failed the link; empty while it works.
    virtual v3d_CUtilMsg GetErrorMsg() = 0;
    /// Null leaves new images and binaries without an owner beyond the link.
    virtual void SetEval(v3d_CEngServLinkEval* eval) = 0;
    /// Handles one packet from the client, read from its start. Null is ignored.
    virtual void Receive(v3d_CUtilStream* packet) = 0;
    /// Closes the packet gathered since the last flush and copies it, from offset 0, into out; then
    /// starts an empty one. With null out the packet is dropped. A packet without messages is the
    /// four zero bytes of its checksum.
    virtual void Flush(v3d_CUtilStream* out) = 0;
};
