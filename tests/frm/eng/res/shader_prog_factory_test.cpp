/*
 * Checks a factory that makes graphics programs from resource files and keeps one for each pair of
 * environment and name. Prog() requests a program; the factory reads the file from ResFiles and
 * creates the program through the environment's GfxRecorder, whose log shows when programs are
 * made and destroyed. ResFiles::Change() leads to Signal() in the stores that were passed with a
 * request, and a ProgUser then lets go of its program.
 */
#include "frm/eng/res/shader_prog_factory.h"

#include <gtest/gtest.h>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/res/res_files.h"
#include "util/stream/msg_recorder.h"

namespace {

// A user that drops its program when its store says the program changed.
class ProgUser final : public v3d_CUtilNotifyStore {
public:
    // Clear() ends the store's old registrations, so a user that wants to hear of the next change
    // must pass its store with a new request.
    void Signal() override {
        ++changes;
        prog = nullptr;
        Clear();
    }
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog;
    int changes = 0;
};

class ShaderProgTest : public ::testing::Test {
protected:
    // With a null store the caller gets its program but no notice when the file changes.
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> Prog(v3d_CEngGfxEnv* env, const char* name, v3d_CUtilNotifyStore* store) {
        v3d_CUtilPtr<v3d_CEngShaderProgGfx> prog;
        factory->CreateProgGfx(prog, "pass", store, env, name);
        return prog;
    }
    // Each call makes a separate environment, but all share one recorder, so their calls appear in
    // a single log.
    v3d_CUtilPtr<v3d_CEngGfxEnv> Env() {
        v3d_CUtilPtr<v3d_CEngGfxEnv> env(new v3d_CEngGfxEnv);
        env->gfxEng = gfx.Get();
        return env;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<ResFiles> files{new ResFiles};
    v3d_CUtilPtr<v3d_CEngFrmStdShaderProgFactory> factory{
        new v3d_CEngFrmStdShaderProgFactory(msgs.Handler(), files.Get())};
};

TEST_F(ShaderProgTest, OneProgramPerEnvironmentAndNameAndTheLastReleaseFreesIt) {
    files->files["p.prg"] = ResText("vertex { }");
    v3d_CUtilPtr<v3d_CEngGfxEnv> env1 = Env(), env2 = Env();
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> a = Prog(env1.Get(), "p.prg", nullptr);
    EXPECT_EQ(Prog(env1.Get(), "p.prg", nullptr).Get(), a.Get());
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> b = Prog(env2.Get(), "p.prg", nullptr);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(files->loads, 2);
    EXPECT_EQ(files->lastGenerosity, v3d_DrvResGenerosity::WantFinal);
    // Three requests lead to two creations, one for each environment.
    EXPECT_EQ(gfx->CallsStartingWith("CreateProg"), (std::vector<std::string>(2, "CreateProg(\"p.prg\", true, true)")));
    EXPECT_GT(a->GetProgId(), 0);
    EXPECT_TRUE(a->IsValid());
    const int id = a->GetProgId();
    // The second request for this environment was a temporary, so this was the last reference. The
    // program of env2 is still held by b and is the one left in the cache.
    a = nullptr;
    EXPECT_EQ(gfx->CallsStartingWith("DestroyProg"),
              std::vector<std::string>{"DestroyProg(" + std::to_string(id) + ")"});
    EXPECT_EQ(factory->GetCacheCount(), 1);

    // A missing program has id 0 and counts as valid; the empty name gives none.
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> missing = Prog(env1.Get(), "none.prg", nullptr);
    EXPECT_EQ(missing->GetProgId(), 0);
    EXPECT_TRUE(missing->IsValid());
    EXPECT_FALSE(Prog(env1.Get(), "", nullptr));
    EXPECT_TRUE(msgs.errors.empty());
}

TEST_F(ShaderProgTest, AChangedFileGivesNewRequestsANewProgramWhileHoldersKeepTheOld) {
    files->files["p.prg"] = ResText("vertex { }");
    v3d_CUtilPtr<v3d_CEngGfxEnv> env = Env();
    ProgUser user, keeper;
    user.prog = Prog(env.Get(), "p.prg", &user);
    keeper.prog = Prog(env.Get(), "p.prg", &keeper);
    ASSERT_EQ(user.prog.Get(), keeper.prog.Get());
    EXPECT_EQ(user.GetCount(), 1);
    // A third reference beside those of user and keeper. Both drop theirs in Signal(), so from
    // then on this one alone keeps the old program.
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> old = keeper.prog;
    const int oldId = old->GetProgId();

    files->Change("p.prg", "vertex { changed 1 }");
    EXPECT_EQ(user.changes, 1);
    EXPECT_EQ(keeper.changes, 1);
    EXPECT_EQ(old->GetProgId(), oldId) << "the holder keeps its program";
    EXPECT_TRUE(gfx->CallsStartingWith("DestroyProg").empty());
    // Registers user again, since its store was cleared by the first change. keeper is not
    // registered anew.
    v3d_CUtilPtr<v3d_CEngShaderProgGfx> fresh = Prog(env.Get(), "p.prg", &user);
    EXPECT_NE(fresh.Get(), old.Get());
    EXPECT_NE(fresh->GetProgId(), oldId);
    old = nullptr;
    EXPECT_EQ(gfx->CallsStartingWith("DestroyProg"),
              std::vector<std::string>{"DestroyProg(" + std::to_string(oldId) + ")"});

    // A second change reaches the new program's users too.
    user.prog = fresh;
    // Leaves user.prog as the only reference, so the Signal() of the next change destroys the
    // second program and empties the cache.
    fresh = nullptr;
    files->Change("p.prg", "vertex { }");
    EXPECT_EQ(user.changes, 2);
    EXPECT_EQ(gfx->CallsStartingWith("DestroyProg").size(), 2u);
    EXPECT_EQ(factory->GetCacheCount(), 0);
}

}  // namespace
