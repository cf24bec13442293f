/// One end of a state link as it appears on the wire: its protocol state, its outgoing packet and the
/// walk over a received packet. The server link and the client link each hold one and add their own
/// message handling.
///
/// A packet is a 4-byte big-endian checksum of everything behind it, then message records of a
/// 4-byte big-endian body length and the body. On a link made alone the first body each end sends is
/// its handshake: the engine build key and the game protocol text, each zero-terminated; every later
/// body starts with a type code and an object id (`v3d_EngLinkCode`). A pair joined in one process
/// exchanges no handshake and is connected at once.
///
/// Ownership: the end holds counted references to its message handler, its storage manager (which
/// makes the packet and every message stream; without one they live in memory) and its packet.
///
/// Failure: a protocol mismatch, a record whose length runs past the end of its packet, and whatever
/// the owner declares bad with `Fail` fail the end quietly: it keeps the message, reports it to the
/// handler as information and from then on ignores `Receive` and `Flush`. A checksum that does not
/// match fails a client end the same way, while a server end throws it and stays as it was. A message
/// longer than a signed 32-bit length is thrown. A throw while a body is handled leaves the end
/// failed with an empty message. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/storage.h"
#include "util/stream/stream.h"

/// The type codes of message bodies. Requests go from client to server, notices back.
enum class v3d_EngLinkCode : std::uint32_t {
    CreateBinary = 1,   ///< request
    DestroyBinary = 2,  ///< request; as a notice: the binary channel is closed
    BinaryData = 3,     ///< both ways: the payload follows the id
    CreateImage = 4,    ///< request
    DestroyImage = 5,   ///< request; as a notice: the server image is closed
    ImageData = 6,      ///< notice: a state command stream follows the id
};

enum class v3d_EngLinkState : int { Failed = 0, AwaitingHandshake = 1, Connected = 2 };

/// The server's strings come first in the handshake messages, whichever end reports.
enum class v3d_EngLinkSide { Server, Client };

struct v3d_EngLinkMsg {
    /// Arguments: 0 the server's engine build key, 1 the client's.
    static constexpr v3d_UtilMsgDef kVersionIncompatible{
        "eng/user_imp/eng_port_imp.version_incompatible",
        "Incompatible server-client engine protocol. Server version is \"[0]\". Client version is \"[1]\"."};
    /// Arguments: 0 the server's protocol text, 1 the client's.
    static constexpr v3d_UtilMsgDef kProtocolIncompatible{
        "eng/user_imp/eng_port_imp.protocol_incompatible",
        "Incompatible server-client game protocol. Server version is \"[0]\". Client version is \"[1]\"."};
    static constexpr v3d_UtilMsgDef kChecksum{"eng/user_imp/eng_port_imp.checksum",
                                              "Checksum error in server-client game packet."};
    /// Argument 0: the link's info.
    static constexpr v3d_UtilMsgDef kServPacketSize{"eng/imp/eng_imp_servtlink.packet_size",
                                                    "[0:]Packet size too large."};
    static constexpr v3d_UtilMsgDef kClientPacketSize{"eng/imp/eng_imp_clientlink.packet_size",
                                                      "[0:]Packet size too large."};
    /// Arguments: 0 the link's info, 1 the packet's name, 2 the record's length, 3 the bytes left.
    static constexpr v3d_UtilMsgDef kRecordLength{
        "eng/imp/eng_imp_link.record_length",
        "[0:]A message of [2] bytes runs past the end of packet \"[1]\", which has [3] bytes left."};
    /// Arguments: 0 the link's info, 1 the packet's name.
    static constexpr v3d_UtilMsgDef kLengthCut{"eng/imp/eng_imp_link.length_cut",
                                               "[0:]Packet \"[1]\" ends inside the length of a message."};
};

class v3d_CEngLinkEnd {
public:
    /// What to do with one typed body, read up to behind its type code.
    using Handler = std::function<void(std::uint32_t code, v3d_CUtilStream& body)>;

    v3d_CEngLinkEnd(v3d_EngLinkSide side, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                    v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol);

    /// Makes the packet and appends the handshake; the end then awaits the peer's.
    void Open();
    /// Makes the packet; the end is connected.
    void Join();

    v3d_EngLinkState GetState() const noexcept { return m_state; }
    bool IsConnected() const noexcept { return m_state != v3d_EngLinkState::Failed; }
    const v3d_CUtilMsg& GetErrorMsg() const noexcept { return m_error; }
    bool HasPacket() const noexcept { return static_cast<bool>(m_packet); }
    v3d_CUtilMsgHandler* GetHandler() const noexcept { return m_handler.Get(); }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_info; }

    /// A new, empty stream for a message or a command buffer.
    v3d_CUtilPtr<v3d_CUtilStream> NewStream() const;
    /// Appends the whole message stream as one record; nothing without a packet.
    void AppendMsg(v3d_CUtilStream& msg);
    /// Appends a typed body: the code, the id and, when given, the whole payload stream.
    void AppendTyped(v3d_EngLinkCode code, int id, v3d_CUtilStream* payload = nullptr);
    /// Closes the packet with its checksum, copies it into out (when given) and starts an empty one;
    /// nothing when failed or without a packet.
    void Flush(v3d_CUtilStream* out);
    /// Checks the packet and hands each typed body to handle; nothing when failed, without a packet of
    /// its own or for null.
    void Receive(v3d_CUtilStream* packet, const Handler& handle);
    /// Fails the end quietly with msg, also while a body is being handled.
    void Fail(const v3d_CUtilMsg& msg);

private:
    void WriteHandshake();
    void CheckHandshake(v3d_CUtilStream& body);
    void HandleBody(v3d_CUtilStream& body, const Handler& handle);
    /// False when the stored checksum differs, after failing (client) or throwing (server).
    bool CheckPacket(v3d_CUtilStream& packet);

    v3d_EngLinkSide m_side;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilStr m_info;
    v3d_CUtilPtr<v3d_CUtilStorageMgr> m_storage;
    v3d_CUtilStr m_protocol;
    v3d_EngLinkState m_state = v3d_EngLinkState::AwaitingHandshake;
    /// Set by `Fail` while a body is handled, so that the end does not return to connected.
    bool m_failing = false;
    v3d_CUtilMsg m_error;
    v3d_CUtilPtr<v3d_CUtilStream> m_packet;
};
