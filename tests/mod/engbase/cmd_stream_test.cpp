// Named command streams: every command kind written by the sender is replayed on the receiver's
// target; names travel once, then cost two bytes; the 257th name reuses the least recently used
// index; damaged blocks are reported and never crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mod/engbase/cmd_stream.h"
#include "mod/engbase/link_fixture.h"
#include "support/mutation.h"
#include "util/stream/mem_stream.h"

namespace {

// Joins a sender and a receiver by nothing but byte blocks: Take() removes what the sender wrote
// and Deliver() feeds bytes to the receiver. Both keep their name tables from block to block, so a
// block that defines a name must be delivered before a later one that uses it.
class CmdStreamTest : public LinkTest {
protected:
    CmdStreamTest() {
        target = AddSink("target");
        linkActor = AddSink("link");
        // The temporary pointer is gone after this statement, so the sender has to keep a
        // reference of its own to the stream.
        send = new v3d_CModEngBaseStreamSend(env.Get(), "sender", NewStream().Get());
        recv = new v3d_CModEngBaseStreamRecv(rec.Handler(), "stream", linkActor, target);
    }
    static v3d_CUtilPtr<v3d_CUtilStream> NewStream() { return new v3d_CUtilMemStream(nullptr, "test", "block"); }

    /// The bytes written since the last hand-over, and a new stream for the sender.
    std::vector<std::uint8_t> Take() {
        // Swaps the streams only; the sender's table of names stays, which is why a later block
        // can use a name without defining it.
        const v3d_CUtilPtr<v3d_CUtilStream> filled = send->TakeStream(NewStream().Get());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(filled->GetSize()));
        // The position is at the end after writing and has to go back to the front before reading.
        filled->SetPos(0);
        if (!bytes.empty()) filled->Read(static_cast<int>(bytes.size()), bytes.data());
        return bytes;
    }
    void Deliver(const std::vector<std::uint8_t>& bytes) {
        const v3d_CUtilPtr<v3d_CUtilStream> block = NewStream();
        if (!bytes.empty()) block->Write(static_cast<int>(bytes.size()), bytes.data());
        recv->Receive(*block);
    }

    LinkSink* target = nullptr;
    LinkSink* linkActor = nullptr;
    v3d_CUtilPtr<v3d_CModEngBaseStreamSend> send;
    v3d_CUtilPtr<v3d_CModEngBaseStreamRecv> recv;
};

TEST_F(CmdStreamTest, EveryCommandKindArrivesWithItsArgumentsAndTheLinkActorAsSender) {
    // This sender name does not travel: on the other side the link actor appears in its place.
    const v3d_CUtilStr at = "player";
    send->call(at, nullptr, "jump");
    send->callInt(at, nullptr, "take", -7);
    send->callIntInt(at, nullptr, "touch", 0x7FFFFFFF, -1);
    send->callFloat(at, nullptr, "speed", 1.5F);
    send->callStr(at, nullptr, "say", "hello");
    send->callStr(at, nullptr, "say", "");
    send->callVec3f(at, nullptr, "go", {1, -2, 3});
    send->callQuatf(at, nullptr, "turn", {0, 0, 0.5F, -1});
    send->callMat3x3f(at, nullptr, "frame", {{1, 2, 3, 4, 5, 6, 7, 8, 9}});
    send->callTranslquatf(at, nullptr, "place", {{1, 2, 3}, {0.25F, 0, 0, 1}});
    // Slots beyond the nine are not carried.
    send->callActor(at, nullptr, "follow", nullptr);
    // The refusal is reported on the sending side, before anything is delivered, and the block
    // stays usable for the ten commands already in it.
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_actor_.unknown_cmd"});
    rec.errors.clear();

    Deliver(Take());
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(target->log, (std::vector<std::string>{
                               "call jump",
                               "callInt take -7",
                               "callIntInt touch 2147483647 -1",
                               "callFloat speed 1.500000",
                               "callStr say 'hello'",
                               "callStr say ''",
                               "callVec3f go 1.000000 -2.000000 3.000000",
                               "callQuatf turn 0.000000 0.000000 0.500000 -1.000000",
                               "callMat3x3f frame 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 "
                               "8.000000 9.000000",
                               "callTranslquatf place 1.000000 2.000000 3.000000 0.250000 0.000000 0.000000 1.000000",
                           }));
    // Ten calls for nine kinds, because callStr is sent a second time with an empty string.
    EXPECT_EQ(target->senders, std::vector<std::string>(10, "link"));
}

TEST_F(CmdStreamTest, ARepeatedCommandCostsTwoBytesPlusItsArguments) {
    send->callInt("p", nullptr, "take", 0x01020304);
    const std::vector<std::uint8_t> first = Take();
    // Definition (code, index, "take", zero), then code, index and the big-endian int.
    EXPECT_EQ(first, (std::vector<std::uint8_t>{1, 0, 't', 'a', 'k', 'e', 0, 11, 0, 1, 2, 3, 4}));
    // One name with four argument kinds: the table holds names only, so all of them share index 0
    // and none defines it again.
    send->callInt("p", nullptr, "take", -2);
    send->callStr("p", nullptr, "take", "");
    send->call("p", nullptr, "take");
    send->callFloat("p", nullptr, "take", 1.0F);
    // Read as 11 0 FF FF FF FE for -2, 14 0 0 for the empty string with just its closing zero, 10
    // 0 for the plain call, and 13 0 3F 80 0 0 for 1.0.
    EXPECT_EQ(Take(),
              (std::vector<std::uint8_t>{11, 0, 0xFF, 0xFF, 0xFF, 0xFE, 14, 0, 0, 10, 0, 13, 0, 0x3F, 0x80, 0, 0}));
}

TEST_F(CmdStreamTest, ThreeHundredNamesArriveBothWaysAndTheOldestIndexIsReused) {
    const auto name = [](int i) { return "cmd" + std::to_string(i); };
    // In the second round each name has lost its index before its turn comes: cmd0 takes over from
    // cmd44, and so on. All 300 are therefore defined again, many under an index that the receiver
    // still knows by another name.
    for (int round = 0; round < 2; ++round) {
        target->log.clear();
        std::vector<std::string> expected;
        for (int i = 0; i < 300; ++i) {
            send->callInt("p", nullptr, name(i).c_str(), i);
            expected.push_back("callInt " + name(i) + " " + std::to_string(i));
        }
        Deliver(Take());
        // Indices change their meaning within a block, so this holds only if definitions and
        // commands are handled strictly in order.
        EXPECT_EQ(target->log, expected) << round;
        EXPECT_EQ(send->GetEntryCount(), 256);
    }
    // A new name still defines itself before its first use, and the receiver follows it.
    send->call("p", nullptr, "brand_new");
    // Held back and delivered only at the end.
    const std::vector<std::uint8_t> bytes = Take();
    ASSERT_GE(bytes.size(), 2U);
    EXPECT_EQ(bytes[0], 1);
    // The most recent old name keeps its index and costs two bytes.
    send->call("p", nullptr, name(299).c_str());
    // This block is never delivered. That does no harm, since at two bytes it contains no
    // definition that the receiver would miss.
    EXPECT_EQ(Take().size(), 2U);
    Deliver(bytes);
    EXPECT_EQ(target->log.back(), "call brand_new");
}

TEST_F(CmdStreamTest, TheLeastRecentlyUsedNameGivesUpItsIndex) {
    // Fills the table completely: n0 to n255 get the indices 0 to 255 in order.
    for (int i = 0; i < 256; ++i) send->call("p", nullptr, ("n" + std::to_string(i)).c_str());
    send->call("p", nullptr, "n0");  // n1 is now the least recently used
    (void)Take();
    send->call("p", nullptr, "fresh");
    EXPECT_EQ(Take(), (std::vector<std::uint8_t>{1, 1, 'f', 'r', 'e', 's', 'h', 0, 10, 1}));
    // n1 comes back under the next oldest index, n2's.
    send->call("p", nullptr, "n1");
    EXPECT_EQ(Take(), (std::vector<std::uint8_t>{1, 2, 'n', '1', 0, 10, 2}));
    send->call("p", nullptr, "n0");
    // n0 still has index 0, thanks to its second use above. By order of definition alone it would
    // have been the first to go.
    EXPECT_EQ(Take(), (std::vector<std::uint8_t>{10, 0}));
}

TEST_F(CmdStreamTest, IllegalCodesAreReportedWithTheSenderAndTheStreamAndStopTheBlock) {
    // 0 and 255 are the ends of the byte range; 2 and 9 lie between the definition code 1 and the
    // plain call's code 10.
    for (const std::uint8_t code : {0, 2, 9, 19, 255}) {
        rec.errors.clear();
        target->log.clear();
        // Defines "go" as index 5, calls it, meets the bad code, and would call it again. Exactly
        // one call must arrive: what came before the bad code stays done, and the rest is dropped,
        // since the length of an unknown command cannot be known.
        Deliver({1, 5, 'g', 'o', 0, 10, 5, code, 10, 5});
        EXPECT_EQ(target->log, std::vector<std::string>{"call go"}) << int(code);
        ASSERT_EQ(Codes(), std::vector<std::string>{"mod/eng/mod_engbase_stream.illegal_cmd_received"}) << int(code);
        // The first argument names the link actor, the second is the name given to the receiver.
        EXPECT_EQ(std::string(rec.errors[0].msg.GetArg(0).View()), "link");
        EXPECT_EQ(std::string(rec.errors[0].msg.GetArg(1).View()), "stream");
    }
    // Definitions alone call nothing; without a target the commands are read and dropped.
    target->log.clear();
    rec.errors.clear();
    Deliver({1, 0, 'a', 0, 1, 1, 'b', 0});
    EXPECT_TRUE(target->log.empty());
    // A new receiver starts with an empty name table, so the next block has to define index 0
    // itself.
    recv = new v3d_CModEngBaseStreamRecv(rec.Handler(), "stream", nullptr, nullptr);
    // The int's four bytes must be read even though nobody receives them. Left in place, the zeros
    // would be taken for command codes, and 0 is illegal.
    Deliver({1, 0, 'a', 0, 10, 0, 11, 0, 0, 0, 0, 1});
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(CmdStreamTest, DamagedBlocksAreReportedAndNeverCrash) {
    // A string, a run of floats and a pair of ints, so that damage can hit both variable and fixed
    // lengths.
    send->callStr("p", nullptr, "say", "hello");
    send->callTranslquatf("p", nullptr, "place", {{1, 2, 3}, {0, 0, 0, 1}});
    send->callIntInt("p", nullptr, "touch", 1, 2);
    const std::vector<std::uint8_t> image = Take();
    // The damaged blocks go to the same receiver one after another, so names spoiled by one are
    // still in its table for the next.
    const MutationReport report = RunMutations(image, 11, 1500, [&](std::span<const std::uint8_t> bytes) {
        Deliver(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    });
    // Reported errors are expected here and not compared; only the failures collected by the
    // mutation run count.
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
}

}  // namespace
