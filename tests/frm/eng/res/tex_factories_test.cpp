/*
 * Checks two texture factories stacked as the fixture builds them: the pool asks the video
 * factory, which keeps names starting with "vid:" and passes the others to a fake child. The pool
 * shares equal definitions and graphics objects for as long as someone holds them, while videos
 * are made separately for each request. The fakes log requests and hand out counted ids, so a test
 * can tell a shared object from a new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/res/tex_pool_factory.h"
#include "frm/eng/res/video_tex.h"

namespace {

// A still texture whose graphics objects answer one driver id each, counted from 100.
class StillGfx final : public v3d_CEngTexGfx {
public:
    explicit StillGfx(int id) : id(id) {}
    // A still texture may be shared. The graphics object of a video is expected to answer true
    // here.
    bool IsUnique() override { return false; }
    void GetExtent(int& w, int& h, int& d) override { w = 8, h = 4, d = 1; }
    float GetLength() override { return 0; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return id; }
    void Goto(float) override {}
    void PlayFrom(float) override {}
    int id;
};

class StillDef final : public v3d_CEngTexDef {
public:
    explicit StillDef(std::string name) : name(std::move(name)) {}
    bool IsUnique() override { return false; }
    // The counter is raised before use, so the first graphics object of a definition has id 1, the
    // next 2. Each definition counts for itself, which lets the pool test tell which inner object
    // it has.
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv*) override { out = new StillGfx(++gfxMade); }
    void GetExtent(int& w, int& h, int& d) override { w = 8, h = 4, d = 1; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
    std::string name;
    int gfxMade = 0;
};

class StillFactory final : public v3d_CEngTexFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr&, const v3d_CUtilStr& resBase,
                      const v3d_CUtilStr& name) override {
        // Logged before the name is checked, so the failed request for "missing" counts as well.
        requests.push_back(std::string(resBase.View()) + std::string(name.View()));
        if (name != "missing") result = new StillDef(std::string(name.View()));
    }
    std::vector<std::string> requests;
};

// Videos of 320 by 240 pixels and 12.5 seconds, which log what is asked of them.
class LoggedVideo final : public v3d_CDrvVideo {
public:
    // The log belongs to the parser and has to outlive the video, whose destructor still writes to
    // it.
    explicit LoggedVideo(std::vector<std::string>* log) : m_log(log) { m_log->push_back("open"); }
    ~LoggedVideo() override { m_log->push_back("close"); }
    void GetSize(int& w, int& h) override { w = 320, h = 240; }
    float GetLength() override { return 12.5f; }
    // The position is cut to a whole number, so Goto(3) is logged as "goto 3".
    void Goto(float pos) override { m_log->push_back("goto " + std::to_string(int(pos))); }
    void PlayFrom(float pos) override { m_log->push_back("play " + std::to_string(int(pos))); }

private:
    std::vector<std::string>* m_log;
};

class LoggedVideoParser final : public v3d_CDrvVideoParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    void OpenVideo(v3d_CUtilPtr<v3d_CDrvVideo>& result, const v3d_CUtilStr&, const v3d_CUtilStr& name) override {
        names.emplace_back(name.View());
        // For "broken" the result is not set, but the name has been recorded as asked for.
        if (name != "broken") result = new LoggedVideo(&log);
    }
    std::vector<std::string> names;
    std::vector<std::string> log;
};

class TexFactoryTest : public ::testing::Test {
protected:
    v3d_CUtilPtr<v3d_CEngTexDef> Def(v3d_CEngTexFactory& factory, const char* base, const char* name) {
        return v3d_EngCreateTexDef(&factory, "tex", base, name);
    }
    // Each call makes a separate environment on the same recorder, so two of them differ as cache
    // keys while their calls end up in one list.
    v3d_CUtilPtr<v3d_CEngGfxEnv> Env() {
        v3d_CUtilPtr<v3d_CEngGfxEnv> env(new v3d_CEngGfxEnv);
        env->gfxEng = gfx.Get();
        return env;
    }

    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<StillFactory> still{new StillFactory};
    v3d_CUtilPtr<LoggedVideoParser> parser{new LoggedVideoParser};
    // Members are initialised in the order they are declared: this one needs still and parser, and
    // the pool needs this one, so the order must stay.
    v3d_CUtilPtr<v3d_CEngFrmVideoTexFactory> video{new v3d_CEngFrmVideoTexFactory(still.Get(), parser.Get(), "vid:")};
    v3d_CUtilPtr<v3d_CEngFrmTexPoolFactory> pool{new v3d_CEngFrmTexPoolFactory(video.Get())};
};

TEST_F(TexFactoryTest, EqualRequestsShareOneTextureUntilTheLastHolderLetsGo) {
    v3d_CUtilPtr<v3d_CEngTexDef> a = Def(*pool, "base/", "wall.dds");
    // This works because a still holds the definition; the pointer returned here is dropped at the
    // end of the line.
    EXPECT_EQ(Def(*pool, "base/", "wall.dds").Get(), a.Get());
    v3d_CUtilPtr<v3d_CEngTexDef> other = Def(*pool, "other/", "wall.dds");
    EXPECT_NE(other.Get(), a.Get()) << "the resource base is part of the key";
    EXPECT_EQ(still->requests, (std::vector<std::string>{"base/wall.dds", "other/wall.dds"}));
    // The child is asked but makes nothing, and the pool keeps no entry for a failure: its count
    // stays at the two walls.
    EXPECT_FALSE(Def(*pool, "", "missing"));
    EXPECT_EQ(pool->GetCacheCount(), 2);

    v3d_CUtilPtr<v3d_CEngGfxEnv> env1 = Env(), env2 = Env();
    v3d_CUtilPtr<v3d_CEngTexGfx> g1 = v3d_EngCreateTexGfx(a.Get(), env1.Get());
    EXPECT_EQ(v3d_EngCreateTexGfx(a.Get(), env1.Get()).Get(), g1.Get());
    v3d_CUtilPtr<v3d_CEngTexGfx> g2 = v3d_EngCreateTexGfx(a.Get(), env2.Get());
    EXPECT_NE(g2.Get(), g1.Get()) << "one graphics object per environment";
    // Ids 1 and 2 come from the counter of one StillDef, so both environments are served by the
    // same inner definition.
    EXPECT_EQ(g1->GetTexId(0.7f), 1);
    EXPECT_EQ(g2->GetTexId(0.0f), 2);
    int w = 0, h = 0, d = 0;
    g1->GetExtent(w, h, d);
    // Packs three checks into one number: 8 * 100 + 4 * 10 + 1 = 841.
    EXPECT_EQ(w * 100 + h * 10 + d, 841);

    // Released, the graphics object leaves the cache and the next request makes a new inner one.
    g1 = nullptr;
    // The pointer had to be cleared in a step of its own. In a plain assignment the old object
    // would still be held while the request runs, and the cache would find it.
    g1 = v3d_EngCreateTexGfx(a.Get(), env1.Get());
    EXPECT_EQ(g1->GetTexId(0), 3);
    a = nullptr;
    EXPECT_EQ(pool->GetCacheCount(), 1) << "graphics objects do not hold their definition";
    EXPECT_EQ(g1->GetTexId(0), 3);
    g1 = g2 = nullptr;
    a = Def(*pool, "base/", "wall.dds");
    // The four are "base/wall.dds", "other/wall.dds", "missing" and now "base/wall.dds" again.
    EXPECT_EQ(still->requests.size(), 4u) << "made anew from the child";
}

TEST_F(TexFactoryTest, VideosAreNeverSharedAndEachOwnsItsVideoAndDriverTexture) {
    v3d_CUtilPtr<v3d_CEngTexDef> first = Def(*pool, "base/", "vid:intro");
    v3d_CUtilPtr<v3d_CEngTexDef> second = Def(*pool, "base/", "vid:intro");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(dynamic_cast<v3d_CEngFrmTexVideoDef*>(first.Get()), nullptr) << "handed out as made, unwrapped";
    EXPECT_EQ(dynamic_cast<v3d_CEngFrmTexVideoDef&>(*first).GetVideoName(), "intro");
    EXPECT_TRUE(still->requests.empty());

    int w = 0, h = 0, d = 0;
    first->GetExtent(w, h, d);
    // The same packing as for the still texture, with 320 by 240 by 1.
    EXPECT_EQ(w * 100 + h * 10 + d, 320 * 100 + 2400 + 1);
    EXPECT_EQ(first->GetLength(), 12.5f);
    // Two pairs, one for GetExtent and one for GetLength. Making the two definitions opened
    // nothing.
    EXPECT_EQ(parser->log, (std::vector<std::string>{"open", "close", "open", "close"}))
        << "each definition query opens the video and closes it";

    v3d_CUtilPtr<v3d_CEngGfxEnv> env = Env();
    // From here on the log shows just what the graphics objects do.
    parser->log.clear();
    v3d_CUtilPtr<v3d_CEngTexGfx> g1 = v3d_EngCreateTexGfx(first.Get(), env.Get());
    v3d_CUtilPtr<v3d_CEngTexGfx> g2 = v3d_EngCreateTexGfx(first.Get(), env.Get());
    EXPECT_NE(g1.Get(), g2.Get());
    EXPECT_TRUE(g1->IsUnique());
    EXPECT_EQ(gfx->CallsStartingWith("CreateVideoTex").size(), 2u);
    EXPECT_NE(g1->GetTexId(0), g2->GetTexId(0));
    // The phase makes no difference, as one driver texture serves the whole video.
    EXPECT_EQ(g1->GetTexId(0), g1->GetTexId(0.9f));
    g1->Goto(3);
    g1->PlayFrom(4);
    // Two "open" entries and no "close": each graphics object keeps its own video open. Only g1 is
    // moved, so each command is logged once.
    EXPECT_EQ(parser->log, (std::vector<std::string>{"open", "open", "goto 3", "play 4"}));
    // Read before the release, since the id is needed to recognise the DestroyTex call.
    const int id = g1->GetTexId(0);
    g1 = nullptr;
    EXPECT_EQ(gfx->CallsStartingWith("DestroyTex"), std::vector<std::string>{"DestroyTex(" + std::to_string(id) + ")"});
    EXPECT_EQ(parser->log.back(), "close");

    // A video that cannot be opened: no driver texture, zeros, nothing to pass on.
    v3d_CUtilPtr<v3d_CEngTexDef> broken = Def(*video, "", "vid:broken");
    // Making the definition opens no video, so a bad name first shows here, as an extent of zeros.
    broken->GetExtent(w, h, d);
    EXPECT_EQ(w + h + d, 0);
    v3d_CUtilPtr<v3d_CEngTexGfx> none = v3d_EngCreateTexGfx(broken.Get(), env.Get());
    EXPECT_EQ(none->GetTexId(0), 0);
    EXPECT_EQ(none->GetLength(), 0.0f);
    none->Goto(1);
    none = nullptr;
    // Both counts are unchanged: one texture destroyed with g1, two created for g1 and g2. The
    // object without a video created none and so destroys none.
    EXPECT_EQ(gfx->CallsStartingWith("DestroyTex").size(), 1u);
    EXPECT_EQ(gfx->CallsStartingWith("CreateVideoTex").size(), 2u);
}

TEST_F(TexFactoryTest, AnEmptyPrefixSendsEveryNameToTheChild) {
    v3d_CUtilPtr<v3d_CEngFrmVideoTexFactory> plain(new v3d_CEngFrmVideoTexFactory(still.Get(), parser.Get(), ""));
    // An empty prefix turns the video part off instead of matching each name; even "vid:x" reaches
    // the child with its prefix intact.
    EXPECT_NE(dynamic_cast<StillDef*>(Def(*plain, "b/", "vid:x").Get()), nullptr);
    EXPECT_EQ(still->requests, std::vector<std::string>{"b/vid:x"});
    EXPECT_TRUE(parser->names.empty());
}

}  // namespace
