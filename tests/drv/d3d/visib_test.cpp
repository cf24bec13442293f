/*
 * Runs the Direct3D engine's visibility tests against a fake device whose call log and query
 * answers are set by hand. A test goes through BeginVisibTest, EndVisibTest, which hands out an
 * id, an optional PollVisibTest, and GetVisibTestResult, which frees the id and lets the query be
 * used again. The exact call log shows which query was asked, created or begun, so the order of
 * calls matters in these tests. The last test checks the engine's stored programs and batches
 * instead.
 */
#include "drv/d3d/d3d_fixture.h"

namespace {

using VisibTest = D3dFixture;

TEST_F(VisibTest, ATestIsBegunOnceEndedUnderAnIdAndReadWithoutWaiting) {
    v3d_CDrvD3dGfxEng& e = Make();
    const Calls calls = CallsOf([&] {
        e.BeginVisibTest();
        e.BeginVisibTest();
    });
    // The second BeginVisibTest adds nothing to the log, because a test is already running.
    EXPECT_EQ(calls, (Calls{"CreateQuery 1", "Issue 1 begin"}));
    const int id = e.EndVisibTest();
    EXPECT_EQ(id, 1);
    // Id 0 stands for no test, so real ids start at 1.
    EXPECT_EQ(e.EndVisibTest(), 0) << "no test runs";
    FakeQuery& query = *Dev().queries[0];
    // S_FALSE means the answer is not ready. With pixels at 0, a visible result can only come from
    // the busy answer and not from a pixel count.
    query.answers = {S_FALSE};
    query.pixels = 0;
    EXPECT_TRUE(e.PollVisibTest(id));
    // Busy counts as visible; the test is freed all the same, and its id then names nothing.
    EXPECT_TRUE(e.GetVisibTestResult(id, false));
    EXPECT_EQ(world.log.back(), "GetData 1");
    // The query would now answer with 0 pixels, which means hidden. The result is still visible,
    // because the id was freed by the call before and no longer leads to this query.
    query.answers = {S_OK};
    EXPECT_TRUE(e.GetVisibTestResult(id, false));
    EXPECT_EQ(world.CountPrefix("GetData"), 2) << "one look for the poll, one for the result";
}

TEST_F(VisibTest, ATestThatDrewNothingIsNotVisible) {
    v3d_CDrvD3dGfxEng& e = Make();
    e.BeginVisibTest();
    const int id = e.EndVisibTest();
    Dev().queries[0]->pixels = 0;
    EXPECT_FALSE(e.GetVisibTestResult(id, true));
    // The second argument asks for the flush; with false the log line is a plain "GetData 1".
    EXPECT_EQ(world.log.back(), "GetData 1 flush");
    e.BeginVisibTest();
    const int again = e.EndVisibTest();
    EXPECT_EQ(again, id) << "the freed id is handed out again";
    Dev().queries[0]->pixels = 12;
    EXPECT_TRUE(e.GetVisibTestResult(again, false));
}

TEST_F(VisibTest, QueriesAreReusedOldestFirstWhileTheyAreDone) {
    v3d_CDrvD3dGfxEng& e = Make();
    int ids[3];
    for (int& id : ids) {
        e.BeginVisibTest();
        id = e.EndVisibTest();
        e.GetVisibTestResult(id, false);
    }
    // Each round reads its result before the next one begins, so query 1 is back in time each
    // time.
    ASSERT_EQ(Dev().queries.size(), 1u) << "each read test's query was free again";
    // Two tests in flight at the same time need two queries.
    e.BeginVisibTest();
    // This result is left unread while the second test begins, so query 1 is still held and query
    // 2 has to be made.
    const int first = e.EndVisibTest();
    e.BeginVisibTest();
    const int second = e.EndVisibTest();
    EXPECT_EQ(Dev().queries.size(), 2u);
    // The order of these two reads sets the order of reuse: query 1 is now the oldest, query 2 the
    // next.
    e.GetVisibTestResult(first, false);
    e.GetVisibTestResult(second, false);
    // The oldest is busy: it keeps its place and a new query is made.
    Dev().queries[0]->answers = {S_FALSE, S_FALSE, S_FALSE};
    const Calls busy = CallsOf([&] { e.BeginVisibTest(); });
    // Only the oldest query is asked. Query 2 is free as well, but a busy oldest one leads
    // straight to a new query.
    EXPECT_EQ(busy, (Calls{"GetData 1", "CreateQuery 3", "Issue 3 begin"}));
    // The result is not read, so query 3 stays with its test and only queries 1 and 2 wait for
    // reuse below.
    e.EndVisibTest();
    // A query that fails is dropped and the next one taken.
    Dev().queries[0]->answers = {D3DERR_INVALIDCALL};
    const Calls failing = CallsOf([&] { e.BeginVisibTest(); });
    EXPECT_EQ(failing, (Calls{"GetData 1", "GetData 2", "Issue 2 begin"}));
}

TEST_F(VisibTest, WithoutQueriesEveryTestIsVisible) {
    for (const char* settings : {"no_visibtest 1", ""}) {
        // This has to be set before Make. The empty call log below shows that the engine no longer
        // tries the device once it is built.
        d3d->deviceSetup.failQueries = *settings == 0;
        v3d_CDrvD3dGfxEng& e = Make(settings);
        const Calls calls = CallsOf([&] {
            e.BeginVisibTest();
            EXPECT_EQ(e.EndVisibTest(), 0);
            // Ids 1, 0 and 7 name no test here, and each counts as visible, so a caller draws too
            // much rather than too little.
            EXPECT_TRUE(e.PollVisibTest(1));
            EXPECT_TRUE(e.GetVisibTestResult(0, true));
            EXPECT_TRUE(e.GetVisibTestResult(7, false));
        });
        EXPECT_EQ(calls, Calls{}) << settings;
        EXPECT_EQ(e.GetCapFlags() & v3d_DrvGfxCap::VisibTest, v3d_DrvGfxCap::None);
    }
}

// A stub program whose one variable answer is whether it has a vertex program. Its vertex flag is
// 6, which cannot be mistaken for the fallback values 0 and 1.
class TestProg final : public v3d_CDrvD3dProg {
public:
    explicit TestProg(bool vertex) : m_vertex(vertex) {}
    bool HasVertexProg() const override { return m_vertex; }
    int GetVertexFlag() const override { return 6; }
    void SetBonePalette(std::span<const v3d_CUtilMat4x4<float>>) override {}
    void Begin() override {}
    void End() override {}

private:
    bool m_vertex;
};

TEST_F(VisibTest, ProgramAndBatchAnswersComeFromTheirTables) {
    for (DWORD matrices : {4u, 2u}) {
        d3d->caps.MaxVertexBlendMatrices = matrices;
        v3d_CDrvD3dGfxEng& e = Make();
        const int vertex = e.StoreProg(new v3d_CDrvD3dProgObj(new TestProg(true)));
        const int pixel = e.StoreProg(new v3d_CDrvD3dProgObj(new TestProg(false)));
        const int broken = e.StoreProg(new v3d_CDrvD3dProgObj(nullptr));
        // The flag for whatever has no vertex program of its own: 1 when the device blends 4
        // matrices, 0 when it blends 2. Pixel-only, broken and unknown programs all get it.
        const int fixed = matrices >= 4 ? 1 : 0;
        EXPECT_EQ(e.GetProgVertFlag(vertex), 6);
        EXPECT_EQ(e.GetProgVertFlag(pixel), fixed);
        EXPECT_EQ(e.GetProgVertFlag(broken), fixed);
        EXPECT_EQ(e.GetProgVertFlag(99), fixed);
        EXPECT_TRUE(e.IsProgValid(vertex));
        EXPECT_FALSE(e.IsProgValid(broken));
        EXPECT_FALSE(e.IsProgValid(-1));
        // The test keeps its own pointer, so it can set valid after storing; IsBatchValid looks at
        // the flag at each call and not once in StoreBatch.
        v3d_CUtilPtr<v3d_CDrvD3dGfxEngBatch> batch = new v3d_CDrvD3dGfxEngBatch;
        const int id = e.StoreBatch(batch.Get());
        EXPECT_FALSE(e.IsBatchValid(id));
        batch->valid = true;
        EXPECT_TRUE(e.IsBatchValid(id));
        EXPECT_FALSE(e.IsBatchValid(id + 1));
        EXPECT_FALSE(e.IsBatchValid(0));
    }
}

}  // namespace
