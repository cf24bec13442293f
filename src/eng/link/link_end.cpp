/*
 * Gathers outgoing messages into one packet and takes incoming packets apart, governed by
 * `m_state`. A packet is a 32-bit checksum followed by records, each a 32-bit length and a body.
 * `Open` or `Join` must come first, since appending, `Flush` and `Receive` do nothing without
 * `m_packet`. After `Open` the first record received has to be the handshake; later ones go to the
 * caller's handler. Once failed, the link neither flushes nor receives.
 */
#include "eng/link/link_end.h"

#include <limits>
#include <string>
#include <string_view>

#include "comp/core/factory.h"
#include "eng/link/link_checksum.h"
#include "util/stream/mem_stream.h"
#include "util/stream/stream_copy.h"
#include "util/stream/stream_str.h"
#include "util/stream/stream_value.h"
#include "util/stream/sub_stream.h"

v3d_CEngLinkEnd::v3d_CEngLinkEnd(v3d_EngLinkSide side, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                 v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol)
    : m_side(side), m_handler(handler), m_info(info), m_storage(storage), m_protocol(protocol) {}

void v3d_CEngLinkEnd::Open() {
    m_packet = NewStream();
    // Holds the place of the checksum, which `Flush` writes over once the records are complete.
    v3d_UtilStreamWriteU32BE(*m_packet, 0);
    m_state = v3d_EngLinkState::AwaitingHandshake;
    WriteHandshake();
}

void v3d_CEngLinkEnd::Join() {
    m_packet = NewStream();
    v3d_UtilStreamWriteU32BE(*m_packet, 0);
    // Connected at once: no handshake is written or awaited.
    m_state = v3d_EngLinkState::Connected;
}

v3d_CUtilPtr<v3d_CUtilStream> v3d_CEngLinkEnd::NewStream() const {
    if (m_storage) return m_storage->CreateStream(m_handler.Get(), m_info, {});
    return v3d_CUtilPtr<v3d_CUtilStream>(new v3d_CUtilMemStream(m_handler.Get(), m_info, {}));
}

void v3d_CEngLinkEnd::AppendMsg(v3d_CUtilStream& msg) {
    if (!m_packet) return;
    const std::int64_t size = msg.GetSize();
    // Tested before anything is written, so the packet stays whole when this throws. A size of
    // 2147483647 still passes.
    if (size > std::numeric_limits<std::int32_t>::max()) {
        v3d_UtilMsgThrow(
            m_side == v3d_EngLinkSide::Server ? v3d_EngLinkMsg::kServPacketSize : v3d_EngLinkMsg::kClientPacketSize,
            m_info);
    }
    v3d_UtilStreamWriteU32BE(*m_packet, static_cast<std::uint32_t>(size));
    v3d_UtilStreamCopyAll(m_packet.Get(), &msg);
}

void v3d_CEngLinkEnd::AppendTyped(v3d_EngLinkCode code, int id, v3d_CUtilStream* payload) {
    if (!m_packet) return;
    // Built in a stream of its own because the length goes in front of the body. A payload of 10
    // bytes gives a message of 18 and, with its length, 22 bytes in the packet.
    const v3d_CUtilPtr<v3d_CUtilStream> msg = NewStream();
    v3d_UtilStreamWriteU32BE(*msg, static_cast<std::uint32_t>(code));
    v3d_UtilStreamWriteU32BE(*msg, static_cast<std::uint32_t>(id));
    if (payload != nullptr) v3d_UtilStreamCopyAll(msg.Get(), payload);
    AppendMsg(*msg);
}

void v3d_CEngLinkEnd::Flush(v3d_CUtilStream* out) {
    if (m_state == v3d_EngLinkState::Failed || !m_packet) return;
    v3d_CUtilStream& packet = *m_packet;
    packet.SetPos(0);
    // Steps over the checksum's own 4 bytes, so that the sum covers just what follows them.
    v3d_UtilStreamReadU32BE(packet);
    const std::uint32_t checksum = v3d_EngLinkChecksum(0, packet, packet.GetRemain());
    packet.SetPos(0);
    v3d_UtilStreamWriteU32BE(packet, checksum);
    if (out != nullptr) v3d_UtilStreamCopyAll(out, &packet);
    packet.SetPos(0);
    // Empties the packet even when `out` is null, so its messages are then discarded. The new
    // placeholder keeps later records starting at 4.
    packet.Truncate();
    v3d_UtilStreamWriteU32BE(packet, 0);
}

void v3d_CEngLinkEnd::Receive(v3d_CUtilStream* packet, const Handler& handle) {
    if (m_state == v3d_EngLinkState::Failed || !m_packet || packet == nullptr) return;
    // A counted hold: the loop still uses the packet after a handler has run, even if that handler
    // released the last other reference.
    const v3d_CUtilPtr<v3d_CUtilStream> keep(packet);
    if (!CheckPacket(*packet)) return;
    const std::int64_t size = packet->GetSize();
    while (m_state != v3d_EngLinkState::Failed && !packet->IsAtEnd()) {
        // A packet of exactly 4 bytes is valid and has no records; 1 to 3 bytes left over at the
        // end are a cut length.
        if (size - packet->GetPos() < 4) {
            Fail(v3d_CUtilMsg(v3d_EngLinkMsg::kLengthCut, m_info, packet->GetName()));
            return;
        }
        const std::int64_t length = v3d_UtilStreamReadU32BE(*packet);
        const std::int64_t start = packet->GetPos();
        // The length is widened to 64 bits, so a huge value cannot turn negative and pass. In a
        // packet of 20 bytes the first body starts at 8, so 12 fits and 13 fails.
        if (length > size - start) {
            const std::string lengthText = std::to_string(length);
            Fail(v3d_CUtilMsg(v3d_EngLinkMsg::kRecordLength, m_info, packet->GetName(), std::string_view(lengthText),
                              static_cast<int>(size - start)));
            return;
        }
        const v3d_CUtilPtr<v3d_CUtilStream> body(
            new v3d_CUtilSubStream(nullptr, m_info, packet->GetName(), packet, start, length));
        HandleBody(*body, handle);
        // Set from the length, not from where the handler stopped, so a body read only in part
        // does not shift the next record.
        packet->SetPos(start + length);
    }
}

bool v3d_CEngLinkEnd::CheckPacket(v3d_CUtilStream& packet) {
    bool intact = packet.GetSize() >= 4;
    if (intact) {
        packet.SetPos(0);
        const std::uint32_t stored = v3d_UtilStreamReadU32BE(packet);
        intact = v3d_EngLinkChecksum(0, packet, packet.GetRemain()) == stored;
        // Summing ran to the end; `Receive` expects to start at the first record.
        packet.SetPos(4);
    }
    if (intact) return true;
    const v3d_CUtilMsg msg(v3d_EngLinkMsg::kChecksum);
    // A server throws with its state unchanged, while a client records the failure and stays down.
    // A packet too short for a checksum is treated the same way.
    if (m_side == v3d_EngLinkSide::Server) v3d_UtilMsgThrow(msg);
    Fail(msg);
    return false;
}

void v3d_CEngLinkEnd::HandleBody(v3d_CUtilStream& body, const Handler& handle) {
    const v3d_EngLinkState noted = m_state;
    // Failed for as long as the body is handled, so an exception leaves the link failed without a
    // catch. A `Flush` or `Receive` called from inside the handler therefore does nothing, while
    // appending still works.
    m_state = v3d_EngLinkState::Failed;
    m_failing = false;
    body.SetPos(0);
    if (noted == v3d_EngLinkState::AwaitingHandshake) {
        CheckHandshake(body);
    } else if (noted == v3d_EngLinkState::Connected) {
        const std::uint32_t code = v3d_UtilStreamReadU32BE(body);
        handle(code, body);
        // Tells the provisional failed state from a real one: `Fail` sets `m_failing`, and the
        // link then stays down.
        if (!m_failing) m_state = v3d_EngLinkState::Connected;
    }
}

void v3d_CEngLinkEnd::Fail(const v3d_CUtilMsg& msg) {
    m_state = v3d_EngLinkState::Failed;
    m_failing = true;
    m_error = msg;
    v3d_UtilMsgInfo(m_handler.Get(), msg);
}

void v3d_CEngLinkEnd::WriteHandshake() {
    const v3d_CUtilPtr<v3d_CUtilStream> msg = NewStream();
    // `CheckHandshake` reads the two strings in this same order.
    v3d_UtilStreamWriteStrZ(msg.Get(), v3d_CUtilStr(v3d_CompBuildKey));
    v3d_UtilStreamWriteStrZ(msg.Get(), m_protocol);
    AppendMsg(*msg);
}

void v3d_CEngLinkEnd::CheckHandshake(v3d_CUtilStream& body) {
    v3d_CUtilStr engine;
    v3d_CUtilStr protocol;
    v3d_UtilStreamReadStrZ(engine, &body);
    v3d_UtilStreamReadStrZ(protocol, &body);
    const v3d_CUtilStr ownEngine(v3d_CompBuildKey);
    const bool server = m_side == v3d_EngLinkSide::Server;
    // Both strings must match exactly, and the engine key is compared first. The messages name the
    // server's value first and the client's second, whichever side reports.
    if (engine != ownEngine) {
        Fail(server ? v3d_CUtilMsg(v3d_EngLinkMsg::kVersionIncompatible, ownEngine, engine)
                    : v3d_CUtilMsg(v3d_EngLinkMsg::kVersionIncompatible, engine, ownEngine));
    } else if (protocol != m_protocol) {
        Fail(server ? v3d_CUtilMsg(v3d_EngLinkMsg::kProtocolIncompatible, m_protocol, protocol)
                    : v3d_CUtilMsg(v3d_EngLinkMsg::kProtocolIncompatible, protocol, m_protocol));
    } else {
        m_state = v3d_EngLinkState::Connected;
    }
}
