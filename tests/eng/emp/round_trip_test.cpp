// A store replayed into a command stream and read back into another store holds the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/emp/cmd_stream.h"
#include "eng/emp/random_commands.h"
#include "eng/emp/store.h"
#include "eng/emp/store_dump.h"
#include "support/byte_stream.h"

namespace {

TEST(RoundTripTest, RandomSequenceThroughWriterAndReaderGivesAnEqualStore) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        v3d_CEngEmpStore original;
        RandomCommands commands(seed);
        commands.CreateAll(original);
        commands.Send(original, 500);

        v3d_CUtilPtr<ByteStream> stream(new ByteStream);
        v3d_CEngEmpSend writer(stream.Get());
        original.Replay(writer);

        // The receiver holds other objects before; the replay starts with a reset. A stream never
        // carries the local clock: the receiver keeps its own.
        v3d_CEngEmpStore copy;
        RandomCommands earlier(seed + 1000);
        earlier.CreateAll(copy);
        earlier.Send(copy, 200);
        EngEmp_ReadAllCommands(kRandomContext, copy, *stream);

        ASSERT_EQ(DumpStore(copy, DumpAs::Streamed), DumpStore(original, DumpAs::Streamed)) << "seed " << seed;
        for (const auto& pos : copy.GetPositions()) EXPECT_TRUE(!pos || pos->jumpCount == 1);
        for (const auto& mode : copy.GetModes()) EXPECT_TRUE(!mode || mode->mode.jumpCount == 1);
        for (const auto& inst : copy.GetInsts()) EXPECT_TRUE(!inst || inst->shaderNotices == 0);
    }
}

TEST(RoundTripTest, ReplayStraightIntoAStoreGivesTheSameStore) {
    v3d_CEngEmpStore original;
    RandomCommands commands(99);
    commands.CreateAll(original);
    commands.Send(original, 800);
    v3d_CEngEmpStore copy;
    original.Replay(copy);
    EXPECT_EQ(DumpStore(copy, DumpAs::Replayed), DumpStore(original, DumpAs::Replayed));
}

}  // namespace
