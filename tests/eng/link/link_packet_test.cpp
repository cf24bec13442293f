// Packets on the wire: the block checksum, the packet and record layout, the handshake, and what a
// link does with damaged or hostile packets.
#include <gtest/gtest.h>

#include "comp/core/factory.h"
#include "eng/link/link_checksum.h"
#include "eng/link/link_end.h"
#include "eng/link/link_fixture.h"
#include "util/stream/msg_recorder.h"

namespace {

// Given as a number and not taken from v3d_EngLinkCode, so a change to the enum's value makes
// these tests fail.
constexpr std::uint32_t kCreateImage = 4;

TEST(EngLinkChecksumTest, FoldsSignedBytesInAnyPieceSize) {
    Bytes bytes(3000);
    // Since 37 is odd, the bytes run through all 256 values, and half of them are negative when
    // taken as signed. At i = 4 the byte is 159, which counts as -97.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const auto stream = StreamOf(bytes);

    EXPECT_EQ(v3d_EngLinkChecksum(0, *stream, 3000), FoldByHand(0, bytes));
    EXPECT_EQ(stream->GetPos(), 3000);

    // Two calls that continue each other give the checksum of the whole.
    stream->SetPos(0);
    // The first argument is the running value, so the result for the first 1500 bytes is handed to
    // the second call, which goes on from the stream's position.
    const std::uint32_t half = v3d_EngLinkChecksum(77, *stream, 1500);
    EXPECT_EQ(v3d_EngLinkChecksum(half, *stream, 1500), FoldByHand(77, bytes));

    stream->SetPos(5);
    // A length of zero returns the starting value and leaves the position where it was.
    EXPECT_EQ(v3d_EngLinkChecksum(12345, *stream, 0), 12345u);
    EXPECT_EQ(stream->GetPos(), 5);
}

TEST(EngLinkChecksumTest, ReadsTheStoredValueFromTheStart) {
    EXPECT_EQ(v3d_EngLinkReadChecksum(nullptr), 0u);
    const auto stream = StreamOf(Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
    // Placed at the end on purpose: the read has to go back to the start by itself. Afterwards the
    // position is 4, where the records begin.
    stream->SetPos(6);
    EXPECT_EQ(v3d_EngLinkReadChecksum(stream.Get()), 0x12345678u);
    EXPECT_EQ(stream->GetPos(), 4);
}

TEST(EngLinkPacketTest, PacketsHoldTheirChecksumThenTheRecordsAppendedSinceTheLastFlush) {
    v3d_CEngLinkEnd end(v3d_EngLinkSide::Client, nullptr, "end", nullptr, "");
    // A joined end sends no handshake, so its first flush holds only the checksum of nothing,
    // which is 0.
    end.Join();
    EXPECT_EQ(Flushed(end), (Bytes{0, 0, 0, 0}));

    end.AppendTyped(v3d_EngLinkCode::CreateImage, 7);
    const Bytes packet = Flushed(end);
    // Four bytes of checksum, four of record length and eight of body. The rest reads as length 8,
    // code 4 and id 7, each with its highest byte first.
    ASSERT_EQ(packet.size(), 16u);
    const Bytes rest(packet.begin() + 4, packet.end());
    EXPECT_EQ(rest, (Bytes{0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 7}));
    EXPECT_EQ(GetBE32(packet, 0), FoldByHand(0, rest));

    end.AppendTyped(v3d_EngLinkCode::DestroyImage, 7);
    EXPECT_EQ(Flushed(end), MakePacket({Typed(5, 7)}));
    // The flush before took the record out, so nothing is sent twice.
    EXPECT_EQ(Flushed(end), (Bytes{0, 0, 0, 0}));
}

TEST(EngLinkPacketTest, ALinkMadeAloneStartsWithItsHandshake) {
    const v3d_CUtilPtr<v3d_CEngImpServLink> server(
        new v3d_CEngImpServLink(nullptr, "serv", nullptr, nullptr, "game", ""));
    // Open queues the handshake as the first record, unlike Join above. It has no code or id, only
    // the two zero-terminated texts.
    server->Open();
    EXPECT_EQ(Flushed(*server), MakePacket({Handshake(v3d_CompBuildKey, "game")}));
}

// The engine key and protocol text of each end, and the code of the message expected when they do
// not match.
struct HandshakeCase {
    const char* serverEngine;
    const char* serverProtocol;
    const char* clientEngine;
    const char* clientProtocol;
    const char* key;  // empty for a match
};

TEST(EngLinkPacketTest, HandshakesCompareTheEngineKeyFirstAndNameTheServerFirst) {
    // "gam" against "game" shows that a text which is only the beginning of the other does not
    // match. The last row differs in both texts and expects the engine's message, so the engine
    // key is compared first.
    const HandshakeCase cases[] = {
        {v3d_CompBuildKey, "game", v3d_CompBuildKey, "game", ""},
        {v3d_CompBuildKey, "", v3d_CompBuildKey, "", ""},
        {v3d_CompBuildKey, "game1", v3d_CompBuildKey, "game2", "eng/user_imp/eng_port_imp.protocol_incompatible"},
        {v3d_CompBuildKey, "game", v3d_CompBuildKey, "gam", "eng/user_imp/eng_port_imp.protocol_incompatible"},
        {"other_key", "game", v3d_CompBuildKey, "game", "eng/user_imp/eng_port_imp.version_incompatible"},
        {v3d_CompBuildKey, "game", "other_key", "other", "eng/user_imp/eng_port_imp.version_incompatible"},
    };
    for (const HandshakeCase& c : cases) {
        // The message names the engine keys when those differ and the protocol texts otherwise,
        // with the server's value as argument 0 even when the client reports it.
        const bool engineDiffers = std::string(c.serverEngine) != c.clientEngine;
        const std::string arg0 = engineDiffers ? c.serverEngine : c.serverProtocol;
        const std::string arg1 = engineDiffers ? c.clientEngine : c.clientProtocol;

        // Each real end meets a handshake written by hand for its peer.
        MsgRecorder serverMsgs;
        const v3d_CUtilPtr<v3d_CEngImpServLink> server(
            new v3d_CEngImpServLink(serverMsgs.Handler(), "serv", nullptr, nullptr, c.serverProtocol, ""));
        server->Open();
        MsgRecorder clientMsgs;
        const v3d_CUtilPtr<v3d_CEngImpClientLink> client(
            new v3d_CEngImpClientLink(clientMsgs.Handler(), "client", nullptr, nullptr, c.clientProtocol));
        client->Open();
        // A real end sends and expects v3d_CompBuildKey, so the end under test must be one whose
        // row gives it that key. Only the row with "other_key" for the server tests the client;
        // the others test the server.
        if (std::string(c.serverEngine) == v3d_CompBuildKey) {
            Deliver(*server, MakePacket({Handshake(c.clientEngine, c.clientProtocol)}));
        } else {
            Deliver(*client, MakePacket({Handshake(c.serverEngine, c.serverProtocol)}));
        }
        v3d_CEngLinkEnd* ends[] = {&server->GetEnd(), &client->GetEnd()};
        MsgRecorder* msgs[] = {&serverMsgs, &clientMsgs};
        // Has to follow the same condition as the delivery above: 0 picks the server and 1 the
        // client. The end not chosen has received nothing.
        const int tested = std::string(c.serverEngine) == v3d_CompBuildKey ? 0 : 1;
        v3d_CEngLinkEnd& end = *ends[tested];
        const std::string what =
            std::string(c.serverEngine) + "/" + c.serverProtocol + " " + c.clientEngine + "/" + c.clientProtocol;
        if (*c.key == 0) {
            EXPECT_EQ(end.GetState(), v3d_EngLinkState::Connected) << what;
            EXPECT_TRUE(msgs[tested]->infos.empty()) << what;
            continue;
        }
        EXPECT_FALSE(end.IsConnected()) << what;
        const v3d_CUtilMsg error = end.GetErrorMsg();
        EXPECT_EQ(error.m_Code, c.key) << what;
        EXPECT_EQ(error.GetArg(0), arg0.c_str()) << what;
        EXPECT_EQ(error.GetArg(1), arg1.c_str()) << what;
        // A refused handshake is reported once, as an information and not as an error.
        ASSERT_EQ(msgs[tested]->infos.size(), 1u) << what;
        EXPECT_EQ(msgs[tested]->infos[0].msg.m_Code, c.key) << what;
        EXPECT_TRUE(msgs[tested]->errors.empty()) << what;
    }
}

TEST(EngLinkPacketTest, AFailedLinkNeitherFlushesNorReceives) {
    LinkEval eval;
    const v3d_CUtilPtr<v3d_CEngImpServLink> server(new v3d_CEngImpServLink(nullptr, "serv", nullptr, nullptr, "a", ""));
    server->SetEval(&eval);
    server->Open();
    Deliver(*server, MakePacket({Handshake(v3d_CompBuildKey, "b")}));
    ASSERT_FALSE(server->IsConnected());
    EXPECT_TRUE(Flushed(*server).empty());
    // The packet is well formed and would make an image on a working link, so the empty list shows
    // that the failed link did not read it.
    Deliver(*server, MakePacket({Typed(kCreateImage, 1)}));
    EXPECT_TRUE(eval.images.empty());
}

TEST(EngLinkPacketTest, AWrongChecksumFailsAClientQuietlyAndIsThrownByAServer) {
    Bytes packet = MakePacket({Handshake(v3d_CompBuildKey, "game")});
    // Bytes 0 to 3 are the checksum and 4 to 7 the record length, so this changes the second byte
    // of the handshake. The length stays right and the checksum alone gives the damage away.
    packet[9] ^= 0x01;

    MsgRecorder msgs;
    const v3d_CUtilPtr<v3d_CEngImpClientLink> client(
        new v3d_CEngImpClientLink(msgs.Handler(), "client", nullptr, nullptr, "game"));
    client->Open();
    // The client does not throw: it fails, keeps the error and reports one information.
    Deliver(*client, packet);
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->GetErrorMsg().m_Code, "eng/user_imp/eng_port_imp.checksum");
    EXPECT_EQ(client->GetErrorMsg().FormatText(), "Checksum error in server-client game packet.");
    ASSERT_EQ(msgs.infos.size(), 1u);

    const v3d_CUtilPtr<v3d_CEngImpServLink> server(
        new v3d_CEngImpServLink(nullptr, "serv", nullptr, nullptr, "game", ""));
    server->Open();
    EXPECT_EQ(ThrownKey([&] { Deliver(*server, packet); }), "eng/user_imp/eng_port_imp.checksum");
    // The server throws before it changes its state, so it is still waiting and the undamaged
    // handshake that follows connects it.
    EXPECT_EQ(server->GetEnd().GetState(), v3d_EngLinkState::AwaitingHandshake);
    Deliver(*server, MakePacket({Handshake(v3d_CompBuildKey, "game")}));
    EXPECT_EQ(server->GetEnd().GetState(), v3d_EngLinkState::Connected);
}

TEST(EngLinkPacketTest, UnknownCodesAreSkippedAndTheRecordsAfterThemHandled) {
    LinkEval eval;
    const v3d_CUtilPtr<v3d_CEngImpServLink> server(new v3d_CEngImpServLink(nullptr, "serv", nullptr, nullptr, "", ""));
    server->SetEval(&eval);
    server->Open();
    // Codes 0, 6 and 99 are passed over by their record length without failing the link. That the
    // image with id 2 is made shows that reading went on at the right place.
    Deliver(*server, MakePacket({Handshake(v3d_CompBuildKey, ""), Typed(0, 1), Typed(6, 1), Typed(99, 1),
                                 Typed(kCreateImage, 2)}));
    EXPECT_TRUE(server->IsConnected());
    ASSERT_EQ(eval.images.size(), 1u);
    EXPECT_EQ(server->FindImage(2), eval.images[0].Get());
}

struct HostileCase {
    const char* what;
    Bytes packet;
    const char* key;
};

TEST(EngLinkPacketTest, RecordsPastThePacketEndAndIdsNoClientHandsOutFailTheServer) {
    // Claims a body of 100 bytes although only the four bytes of the code follow.
    Bytes longRecord;
    PutBE32(longRecord, 0);  // checksum, set below
    PutBE32(longRecord, 100);
    PutBE32(longRecord, kCreateImage);
    const HostileCase cases[] = {
        {"long record", longRecord, "eng/imp/eng_imp_link.record_length"},
        {"cut length", {0, 0, 0, 0, 0, 0}, "eng/imp/eng_imp_link.length_cut"},
        {"id 0", MakePacket({Typed(kCreateImage, 0)}), "eng/imp/eng_imp_servtlink.illegal_id"},
        {"id -1", MakePacket({Typed(1, 0xFFFFFFFFu)}), "eng/imp/eng_imp_servtlink.illegal_id"},
        {"huge id", MakePacket({Typed(kCreateImage, 1u << 30)}), "eng/imp/eng_imp_servtlink.illegal_id"},
    };
    // Each case is copied, because its checksum is rewritten below.
    for (HostileCase c : cases) {
        // With a wrong checksum the server would throw before looking at a record, so the sum is
        // made right and the case fails for its own reason.
        if (c.packet.size() > 4) {
            const Bytes rest(c.packet.begin() + 4, c.packet.end());
            const std::uint32_t sum = FoldByHand(0, rest);
            for (int i = 0; i < 4; ++i)
                c.packet[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (24 - 8 * i));
        }
        LinkEval eval;
        MsgRecorder msgs;
        const v3d_CUtilPtr<v3d_CEngImpServLink> server(
            new v3d_CEngImpServLink(msgs.Handler(), "serv", nullptr, nullptr, "", ""));
        server->SetEval(&eval);
        // Joining without a client puts the server past the handshake, so the first record is read
        // as a request.
        server->JoinClient(nullptr);
        // A malformed record fails the link and its message is kept there; nothing is thrown,
        // unlike for a wrong checksum.
        EXPECT_EQ(ThrownKey([&] { Deliver(*server, c.packet); }), "") << c.what;
        EXPECT_FALSE(server->IsConnected()) << c.what;
        EXPECT_EQ(server->GetErrorMsg().m_Code, c.key) << c.what;
        EXPECT_EQ(msgs.infos.size(), 1u) << c.what;
        EXPECT_TRUE(eval.images.empty() && eval.binaries.empty()) << c.what;
    }
}

TEST(EngLinkPacketTest, ARequestBeyondTheServerTablesThrowsAndLeavesTheLinkFailed) {
    LinkEval eval;
    const v3d_CUtilPtr<v3d_CEngImpServLink> server(new v3d_CEngImpServLink(nullptr, "serv", nullptr, nullptr, "", ""));
    server->SetEval(&eval);
    server->JoinClient(nullptr);
    // The first record makes binary 2. The next two name id 1, which lies inside the table but
    // holds nothing, so they are dropped and the link stays connected.
    Deliver(*server, MakePacket({Typed(1, 2), Typed(2, 1), Typed(3, 1, {1, 2})}));
    ASSERT_EQ(eval.binaries.size(), 1u);
    EXPECT_TRUE(server->IsConnected()) << "an empty slot drops the request";

    // Id 40 lies beyond the table, which has grown only as far as id 2 needs. This throws to the
    // caller, and the link ends up failed with no message of its own.
    EXPECT_NE(ThrownKey([&] { Deliver(*server, MakePacket({Typed(2, 40)})); }), "");
    EXPECT_FALSE(server->IsConnected());
    EXPECT_EQ(server->GetErrorMsg().m_Code, "");
}

}  // namespace
