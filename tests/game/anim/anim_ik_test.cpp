/*
 * Builds index texts and binary record files in memory, loads them through zt_CAnimIKRes and
 * checks the chains found under an animation id. The index names the data files, so a test stores
 * those before it loads the index. The phase test uses no files and fills a chain by hand, and the
 * last test sends damaged and shortened bytes down the same loading path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/anim/anim_ik.h"
#include "game/anim/skel_fixture.h"
#include "support/mutation.h"
#include "util/stream/byte_order.h"

namespace {

// The chain number picks the zt_IKChain: the tests expect 1 to be RightFoot, 2 LeftLeg and 4
// RightArm.
struct Record {
    int chain;
    float phase;
    float weight;
    float z = 0;
};

/// The data file of the records, each 96 bytes little-endian; only the first transform's z is set.
std::vector<std::uint8_t> DataFile(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) {
        // Zeroed, so that the bytes not set below read as 0.
        std::uint8_t rec[96] = {};
        auto put = [&](int at, float v) {
            std::uint32_t bits = 0;
            // memcpy takes the float's bits without breaking the aliasing rules. The encoder then
            // fixes the byte order: 0.5f, bits 0x3F000000, is stored as 00 00 00 3F on any host.
            std::memcpy(&bits, &v, sizeof bits);
            v3d_UtilEncodeU32LE(rec + at, bits);
        };
        v3d_UtilEncodeU32LE(rec, static_cast<std::uint32_t>(r.chain));
        put(4, r.phase);
        put(8, r.weight);
        // The transform starts after the 12 bytes of chain, phase and weight. Its x and y take
        // bytes 12 to 19, which puts z at 20.
        put(20, r.z);
        bytes.insert(bytes.end(), rec, rec + 96);
    }
    return bytes;
}

std::string Index(const std::string& entries, const char* format = "kvt2_ikr_0") {
    return std::string("format \"") + format + "\" entries " + entries;
}

class AnimIkTest : public SkelTest {
protected:
    v3d_CUtilPtr<zt_CAnimIKRes> Load(const std::string& index) {
        // Stored first, because Load reads it from there. A later Change of hero.ikr still reaches
        // the resource returned here.
        files->Put("hero.ikr", BytesOf(index));
        v3d_CUtilPtr<zt_CAnimIKRes> res = new zt_CAnimIKRes(rec.Handler(), files.Get(), "here", "hero.ikr");
        res->Load();
        return res;
    }
};

TEST_F(AnimIkTest, IndexEntriesReadTheirDataFiles) {
    files->Put("walk.ik", DataFile({{1, 0, 1, 0.1f}, {1, 0.5f, 0, 0.2f}, {2, 0, 1}, {1, 0.3f, 0.5f, 0.3f}}));
    // One byte short of a record, so the file holds no whole one.
    files->Put("short.ik", std::vector<std::uint8_t>(95, 0));
    const auto res =
        Load(Index("{ id 3 file \"walk.ik\" } { id 5 file \"walk.ik\" } { id -1 file \"walk.ik\" } "
                   "{ id 7 file \"short.ik\" } { id 8 file \"missing.ik\" } { id 9 } { file \"walk.ik\" }"));
    for (int id : {3, 5}) {
        const zt_CAnimIK* anim = res->GetData().Find(id);
        ASSERT_NE(anim, nullptr) << id;
        // Chain 1 started again after chain 2: its second run replaced the first.
        const zt_CAnimIKChain* foot = anim->GetChain(zt_IKChain::RightFoot);
        ASSERT_NE(foot, nullptr);
        ASSERT_EQ(foot->GetRecords().size(), 1u);
        EXPECT_EQ(foot->GetRecords()[0].limb.t.z, 0.3f);
        EXPECT_EQ(foot->GetRecords()[0].weight, 0.5f);
        ASSERT_NE(anim->GetChain(zt_IKChain::LeftLeg), nullptr);
        EXPECT_EQ(anim->GetChain(zt_IKChain::RightLeg), nullptr);
    }
    EXPECT_NE(res->GetData().Find(7), nullptr) << "listed, but its file of 95 bytes adds nothing";
    EXPECT_EQ(res->GetData().Find(7)->GetChain(zt_IKChain::RightLeg), nullptr);
    EXPECT_EQ(res->GetData().Find(9), nullptr);
    // The file of this entry is readable, so it is the negative id that keeps it out.
    EXPECT_EQ(res->GetData().Find(-1), nullptr);
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(AnimIkTest, AnotherFormatReadsNothingAndAChangedIndexReloads) {
    files->Put("walk.ik", DataFile({{4, 0, 1}}));
    const auto res = Load(Index("{ id 3 file \"walk.ik\" }", "kvt2_ikr_1"));
    EXPECT_EQ(res->GetData().Find(3), nullptr);
    // Load is not called again: the change itself has to make the resource read its index.
    files->Change("hero.ikr", BytesOf(Index("{ id 3 file \"walk.ik\" }")));
    ASSERT_NE(res->GetData().Find(3), nullptr);
    EXPECT_NE(res->GetData().Find(3)->GetChain(zt_IKChain::RightArm), nullptr);
}

TEST_F(AnimIkTest, RecordAndWeightAtAPhase) {
    zt_CAnimIKChain chain(zt_IKChain::RightFoot);
    for (const auto& [phase, weight] : {std::pair{0.1f, 0.0f}, {0.5f, 1.0f}, {0.8f, 0.5f}}) {
        zt_CAnimIKPhase r;
        r.phase = phase;
        r.weight = weight;
        chain.Append(r);
    }
    // The record is the last one at or before p, and the weight runs in a straight line to the
    // next. At 0.65, half way from 0.5 to 0.8, it is 0.75. After 0.8 the span wraps to 0.1, a
    // length of 0.3, so at 0.9 a third of the way from 0.5 to 0 is done.
    const struct {
        float p;
        int record;
        float weight;
    } cases[] = {
        {0.05f, 2, 0.5f - 0.5f * 0.25f / 0.3f},  // before the first phase: the span that wraps
        {0.3f, 0, 0.5f},
        {0.5f, 0, 1.0f},
        {0.65f, 1, 0.75f},
        {0.9f, 2, 0.5f - 0.5f * 0.1f / 0.3f},
        {0.8f, 2, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chain.RecordAt(c.p), c.record) << c.p;
        EXPECT_NEAR(chain.WeightAt(c.p), c.weight, 1e-5f) << c.p;
    }
    EXPECT_EQ(chain.Next(2), 0);
}

TEST_F(AnimIkTest, DamagedIndexesAndDataFilesAreSurvived) {
    const std::vector<std::uint8_t> data = DataFile({{0, 0, 1, 0.1f}, {0, 0.5f, 0, 0.2f}, {1, 0.2f, 1}});
    const std::string index = Index("{ id 3 file \"walk.ik\" } { id 4 file \"walk.ik\" }");
    // The weights are thrown away, since getting through the calls is the test. Ids and chains
    // lost to the damage are skipped, and phases outside 0 to 1 are asked for too.
    const auto query = [](const zt_CAnimIKRes& res) {
        for (int id : {3, 4}) {
            const zt_CAnimIK* anim = res.GetData().Find(id);
            for (int c = 0; c < 6 && anim != nullptr; ++c) {
                if (const zt_CAnimIKChain* chain = anim->GetChain(static_cast<zt_IKChain>(c))) {
                    for (float p : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) chain->WeightAt(p);
                }
            }
        }
    };
    const MutationReport dataCases = RunMutations(data, 0x1c0u, 400, [&](std::span<const std::uint8_t> bytes) {
        files->Put("walk.ik", {bytes.begin(), bytes.end()});
        query(*Load(index));
    });
    EXPECT_TRUE(dataCases.failures.empty()) << dataCases.Summary();
    // The intact data comes back, so that the next run damages the index alone.
    files->Put("walk.ik", data);
    const MutationReport indexCases =
        RunMutations(BytesOf(index), 0x1c1u, 400, [&](std::span<const std::uint8_t> bytes) {
            files->Put("hero.ikr", {bytes.begin(), bytes.end()});
            // Built by hand, since Load would store an index text of its own over the damaged
            // bytes.
            const v3d_CUtilPtr<zt_CAnimIKRes> res = new zt_CAnimIKRes(rec.Handler(), files.Get(), "here", "hero.ikr");
            res->Load();
            query(*res);
        });
    EXPECT_TRUE(indexCases.failures.empty()) << indexCases.Summary();
    const MutationReport cut = RunTruncations(data, [&](std::span<const std::uint8_t> bytes) {
        files->Put("walk.ik", {bytes.begin(), bytes.end()});
        const auto res = Load(index);
        // The one RightFoot record is the last of the three, so a cut of a single byte from the
        // 288 loses it. Id 3 itself stays listed, which is why Find is not checked for null.
        EXPECT_EQ(res->GetData().Find(3)->GetChain(zt_IKChain::RightFoot) != nullptr, bytes.size() == data.size());
    });
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
}

}  // namespace
