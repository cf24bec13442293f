// The framework's texture outputs over files held in memory, a reader that reads "<width>x<height>"
// as an image, and the driver that draws nothing: still textures reload when their file changes,
// animations find their numbered frames, cubes load their faces in order and stop where one fails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frm/eng/render/null_gfx.h"
#include "frm/eng/render/tex_anim.h"
#include "frm/eng/render/tex_create.h"
#include "frm/eng/render/tex_cube.h"
#include "frm/eng/render/tex_static.h"
#include "util/cont/notify.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// Files by name; what was asked for, and the watchers attached, to tell them of a change.
class MemFiles final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}
    // Answers from `files`, with a null stream for a name it lacks. Each request is logged as the
    // name, a "!" if a miss counts as an error, and the generosity, for example "wall.dds !
    // AllowMissing"; the tests compare these lines to see which files were looked for and in what
    // order.
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool missingIsError, v3d_DrvResGenerosity generosity) override {
        const std::string key(name.View());
        asked.push_back(key + (missingIsError ? " !" : "") + " " + v3d_DrvResGenerosityName(generosity));
        final = true;
        stream = nullptr;
        // The watcher is attached before the lookup, so a missing file is watched as well and a
        // later `Change` can announce it.
        if (watcher != nullptr) changes[key].Attach(watcher);
        const auto found = files.find(key);
        if (found == files.end()) return;
        auto* mem = new v3d_CUtilMemStream(nullptr, "", name);
        mem->Write(static_cast<int>(found->second.size()), found->second.data());
        // Writing leaves the position at the end of the stream; without the rewind a reader would
        // start behind the content.
        mem->SetPos(0);
        stream = mem;
    }
    // The content is stored before the watchers are told, because a texture reloads from within
    // the notification and would otherwise read the old content. Tests that write to `files`
    // directly change a file without telling anybody.
    void Change(const std::string& name, const std::string& content) {
        files[name] = content;
        changes[name].NotifyAll();
    }

    std::map<std::string, std::string> files;
    std::map<std::string, v3d_CUtilNotifyMgr> changes;
    std::vector<std::string> asked;
};

// Reads "<width>x<height>" as an opaque image of that size; anything else is no image.
class SizeReader final : public v3d_CDrvBitmapParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilStream& stream,
                                             const v3d_CUtilStr&) override {
        std::string text(static_cast<std::size_t>(stream.GetSize()), '\0');
        stream.Read(static_cast<int>(text.size()), text.data());
        int width = 0;
        int height = 0;
        // Both numbers must be read: "8x4" gives an 8 by 4 image, while "junk" matches none and
        // gives null, which is how the tests make a file that exists but cannot be read.
        if (std::sscanf(text.c_str(), "%dx%d", &width, &height) != 2) return nullptr;
        v3d_CUtilPtr<v3d_CUtilBitmap> bitmap(new v3d_CUtilBitmap(width, height));
        bitmap->Fill(0xFF000000u);
        return bitmap;
    }
};

class TexOutputsTest : public ::testing::Test {
protected:
    // The definitions of a test share `load`, through which their files, messages and bitmaps go,
    // and their textures share `env`, which leads to the driver. A test can therefore change a
    // file or a driver setting after the definition is made and watch the effect in the logs.
    TexOutputsTest() : files(new MemFiles), gfx(new NullGfx), env(new v3d_CEngGfxEnv) {
        env->gfxEng = gfx.Get();
        load.msgHandler = msgs.Handler();
        load.resMgr = files.Get();
        load.bitmapParser = new SizeReader;
    }

    /// The driver's log since the last call.
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        out.swap(gfx->log);
        return out;
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<MemFiles> files;
    v3d_CUtilPtr<NullGfx> gfx;
    v3d_CUtilPtr<v3d_CEngGfxEnv> env;
    v3d_CEngFrmTexLoadEnv load;
};

TEST_F(TexOutputsTest, AStillTextureReloadsWhenItsFileChanges) {
    files->files["wall.dds"] = "8x4";
    v3d_CUtilPtr<v3d_CEngTexDef> def(new v3d_CEngFrmTexStaticDef(load, "wall.dds", "level", 0));
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    def->CreateGfx(tex, env.Get());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(Log(), std::vector<std::string>{"CreateTexStream wall.dds -> 1"});
    EXPECT_EQ(tex->GetTexId(0.3f), 1);
    EXPECT_EQ(tex->GetTexId(0.9f), 1) << "every phase";
    EXPECT_EQ(tex->GetFrameCount(), 1);
    EXPECT_EQ(files->asked, std::vector<std::string>{"wall.dds ! AllowMissing"});

    // The old texture is destroyed before the new one is created. The driver's numbers keep
    // rising, so number 2 shows that the texture was really made again and not just kept.
    files->Change("wall.dds", "16x16");
    EXPECT_EQ(Log(), (std::vector<std::string>{"DestroyTex 1", "CreateTexStream wall.dds -> 2"}));
    EXPECT_EQ(tex->GetTexId(0), 2);
    // The content is the same as before, yet the notification alone causes a reload; a third
    // number appears only if the second load attached its watcher too.
    files->Change("wall.dds", "16x16");
    EXPECT_EQ(tex->GetTexId(0), 3) << "and again: the load watches the file anew";

    int w = 0, h = 0, d = 0;
    // The definition reports the size of the file as it is now, 16 by 16, and not the 8 by 4 it
    // had when the texture was created.
    def->GetExtent(w, h, d);
    EXPECT_EQ(std::vector<int>({w, h, d}), std::vector<int>({16, 16, 1}));
    // This is the test's only handle to the texture, so letting it go must destroy the driver's
    // texture, although the definition is still held.
    tex.Reset();
    EXPECT_EQ(Log().back(), "DestroyTex 3");
}

TEST_F(TexOutputsTest, AMissingStillFileHasNoTextureAndNoExtentWithoutAReport) {
    v3d_CUtilPtr<v3d_CEngTexDef> def(new v3d_CEngFrmTexStaticDef(load, "gone.dds", "level", 0));
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    def->CreateGfx(tex, env.Get());
    // Creating from a missing file still yields a texture object; only its driver number is 0, so
    // callers can ask for the number without a null check.
    EXPECT_EQ(tex->GetTexId(0), 0);
    // The sizes start at 7 so that the zeros below prove that the call writes all three even
    // without an image.
    int w = 7, h = 7, d = 7;
    def->GetExtent(w, h, d);
    EXPECT_EQ(std::vector<int>({w, h, d}), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(msgs.ErrorCount(), 0) << "no image loader asked for a stream that is not there";

    // Unlike the missing file, this one has a stream. The loader therefore runs, finds that the
    // parser returns no image, and reports one error.
    files->files["junk.dds"] = "junk";
    v3d_CUtilPtr<v3d_CEngTexDef> junk(new v3d_CEngFrmTexStaticDef(load, "junk.dds", "level", 0));
    junk->GetExtent(w, h, d);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(msgs.ErrorCount(), 1) << "the loader reports what no reader reads";
}

TEST_F(TexOutputsTest, AnAnimationFindsItsNumberedFramesInOrder) {
    for (int i = 0; i < 8; ++i) files->files["fire0" + std::to_string(i) + ".dds"] = "4x4";
    v3d_CUtilPtr<v3d_CEngTexDef> def(new v3d_CEngFrmTexAnimDef(load, "fire##.dds", "level", 0));
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    def->CreateGfx(tex, env.Get());
    ASSERT_EQ(tex->GetFrameCount(), 8);
    EXPECT_EQ(files->asked.front(), "fire00.dds ! AllowMissing") << "the first frame must be there";
    EXPECT_EQ(files->asked[1], "fire01.dds AllowMissing");
    EXPECT_EQ(files->asked.back(), "fire08.dds AllowMissing") << "the first missing frame ends the list";
    const struct {
        // The frame is the phase times the count, rounded down and held within the list: 0.12 * 8
        // = 0.96 picks frame 0, and 1.0 would give 8 but stops at 7. A phase far beyond the range
        // of an integer takes the last frame, and one that is not a number takes the first.
        float phase;
        int frame;
    } picks[] = {{0.999f, 7}, {1.0f, 7}, {-0.1f, 0}, {0.5f, 4}, {0.12f, 0}, {1e30f, 7}, {NAN, 0}};
    // The driver numbers its textures from 1 in the order of creation, so frame n has the number n
    // + 1.
    for (const auto& p : picks) EXPECT_EQ(tex->GetTexId(p.phase), p.frame + 1) << p.phase;
    EXPECT_EQ(msgs.ErrorCount(), 0);
    int w = 0, h = 0, d = 0;
    tex->GetExtent(w, h, d);
    EXPECT_EQ(w, gfx->streamTexWidth) << "frame 0's extent";
    // Drops the lines of the creation, so that the count below covers only what the release of the
    // texture logs.
    Log();
    tex.Reset();
    EXPECT_EQ(Log().size(), 8u) << "every frame destroyed";
}

TEST_F(TexOutputsTest, AnimationNamesOutsideTheRuleAreReportedAndStillLookedUp) {
    const struct {
        // Only the first run of "#" is numbered; a second run is reported and stays in the name as
        // it is. The length of the run limits the count: "one#" has one digit, so the list ends
        // after one9.dds although one10.dds exists. A name without a run is reported and no file
        // is asked for.
        const char* name;
        std::vector<std::string> existing;
        int frames;
        bool reported;
        const char* firstAsked;
    } cases[] = {
        {"a##b##.dds", {"a00b##.dds", "a01b##.dds"}, 2, true, "a00b##.dds ! AllowMissing"},
        {"one#.dds",
         {"one0.dds", "one1.dds", "one2.dds", "one3.dds", "one4.dds", "one5.dds", "one6.dds", "one7.dds", "one8.dds",
          "one9.dds", "one10.dds"},
         10,
         false,
         "one0.dds ! AllowMissing"},
        {"plain.dds", {"plain.dds"}, 0, true, nullptr},
    };
    for (const auto& c : cases) {
        // The cases share the fixture, so files, requests and errors are emptied first; leftovers
        // would falsify the first request and the error count.
        files->files.clear();
        files->asked.clear();
        msgs.errors.clear();
        for (const std::string& name : c.existing) files->files[name] = "2x2";
        v3d_CUtilPtr<v3d_CEngTexDef> def(new v3d_CEngFrmTexAnimDef(load, c.name, "level", 0));
        v3d_CUtilPtr<v3d_CEngTexGfx> tex;
        def->CreateGfx(tex, env.Get());
        EXPECT_EQ(tex->GetFrameCount(), c.frames) << c.name;
        // An animation without frames answers number 0, like a still texture without its file.
        EXPECT_EQ(tex->GetTexId(0.5f) != 0, c.frames > 0) << c.name;
        ASSERT_EQ(msgs.ErrorCount(), c.reported ? 1 : 0) << c.name;
        if (c.reported) {
            EXPECT_EQ(msgs.LastCode(), "frm/output/frm_tex_std.tex_animation_not_found");
            EXPECT_EQ(msgs.errors[0].msg.FormatText(),
                      "level: Illegal texture animation name \"" + std::string(c.name) + "\".");
        }
        if (c.firstAsked != nullptr) {
            ASSERT_FALSE(files->asked.empty());
            EXPECT_EQ(files->asked.front(), c.firstAsked);
        } else {
            EXPECT_TRUE(files->asked.empty()) << "a name without a run has no frames to look for";
        }
    }
}

class CubeTest : public TexOutputsTest {
protected:
    // The words take the place of the "?" in a cube's name, and a word's index is the number of
    // the face it is uploaded to: "px" is face 1, "pz" face 5.
    CubeTest() {
        const char* words[6] = {"nx", "px", "ny", "py", "nz", "pz"};
        for (int f = 0; f < 6; ++f) faces.faces[f] = words[f];
    }
    // The definition's handle ends with this call, so the returned texture must keep working,
    // reloads included, without the test holding its definition.
    v3d_CUtilPtr<v3d_CEngTexGfx> Make(const char* name) {
        v3d_CUtilPtr<v3d_CEngTexDef> def(
            new v3d_CEngFrmTexCubeDef(load, faces, name, "level", static_cast<int>(v3d_EngFrmTexOption::Cube)));
        v3d_CUtilPtr<v3d_CEngTexGfx> tex;
        def->CreateGfx(tex, env.Get());
        return tex;
    }
    v3d_CEngFrmCubeTexEnv faces;
};

TEST_F(CubeTest, FacesLoadInOrderAndAMissingOneEndsTheLoadSilently) {
    // The fourth word, "py", is left out while "pz" exists, which shows that the load stops at the
    // first gap and does not skip over it. The three faces already uploaded stay in use under
    // number 1.
    for (const char* face : {"sky_nx.dds", "sky_px.dds", "sky_ny.dds", "sky_pz.dds"}) files->files[face] = "32x32";
    v3d_CUtilPtr<v3d_CEngTexGfx> tex = Make("sky_?.dds");
    const std::vector<std::string> expected = {"CreateTex sky_nx.dds -> 1", "UpdateTex 1 face 0 32x32",
                                               "UpdateTex 1 face 1 32x32", "UpdateTex 1 face 2 32x32"};
    EXPECT_EQ(Log(), expected) << "no fourth face: the fifth and sixth are not looked for";
    EXPECT_EQ(files->asked.back(), "sky_py.dds ! AllowMissing");
    EXPECT_EQ(tex->GetTexId(0.7f), 1);
    EXPECT_EQ(msgs.ErrorCount(), 0);

    // A changed face loads the whole cube again.
    files->files["sky_py.dds"] = "32x32";
    // These two are added without a notification; the change of sky_px.dds, which the first load
    // watched, is what starts the reload. It logs eight lines: one destroy, one create and six
    // uploads.
    files->files["sky_nz.dds"] = "32x32";
    files->Change("sky_px.dds", "32x32");
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "DestroyTex 1");
    EXPECT_EQ(log[1], "CreateTex sky_nx.dds -> 2");
    EXPECT_EQ(log[7], "UpdateTex 2 face 5 32x32");
}

TEST_F(CubeTest, WithoutTheFirstFaceThereIsNoTextureAndABrokenFaceIsReported) {
    // Only the second face exists. The driver's texture is created once the first face has loaded,
    // so here the driver is not called at all.
    files->files["sky_px.dds"] = "32x32";
    v3d_CUtilPtr<v3d_CEngTexGfx> none = Make("sky_?.dds");
    EXPECT_EQ(none->GetTexId(0), 0);
    EXPECT_TRUE(Log().empty());

    files->files["sky_nx.dds"] = "32x32";
    // A face that exists but cannot be read ends the load as a missing one does, after faces 0 and
    // 1, but it is not silent: two errors are left, the face's own being the last.
    files->files["sky_ny.dds"] = "junk";
    v3d_CUtilPtr<v3d_CEngTexGfx> broken = Make("sky_?.dds");
    EXPECT_EQ(Log().size(), 3u) << "created, faces 0 and 1";
    ASSERT_EQ(msgs.ErrorCount(), 2) << "the loader's report, then the face's";
    EXPECT_EQ(msgs.LastCode(), "frm/output/frm_tex_std.tex_cubeface_not_found");
    EXPECT_EQ(msgs.errors.back().msg.FormatText(), "level: Cubemap face \"sky_ny.dds\" not found.");

    msgs.errors.clear();
    v3d_CUtilPtr<v3d_CEngTexGfx> odd = Make("sky_?_?.dds");
    ASSERT_GE(msgs.ErrorCount(), 1);
    EXPECT_EQ(msgs.errors[0].msg.m_Code, "frm/output/frm_tex_std.tex_cube_not_found");
    // The first 12 characters are the whole name "sky_nx_?.dds". As the last request it also shows
    // that the load went no further than the first face.
    EXPECT_EQ(files->asked.back().substr(0, 12), "sky_nx_?.dds") << "looked for with the first run replaced";
}

// A texture that draws without its image says so in one information line that names the file and who
// asked for it, whether the file is missing (the pack manager reports no miss) or the driver cannot read
// it; the draw falls back as before.
TEST_F(TexOutputsTest, ATextureWithoutItsImageGivesOneInformationLine) {
    // Collects the texts of the one message code under test and then empties all information
    // messages, so that each case sees only its own.
    const auto notLoaded = [&] {
        std::vector<std::string> lines;
        for (const auto& i : msgs.infos)
            if (i.msg.m_Code == "frm/output/frm_tex_std.tex_not_loaded") lines.emplace_back(i.msg.FormatText().View());
        msgs.infos.clear();
        return lines;
    };
    files->files["wall.tga"] = "8x8";
    files->files["sky_nx.dds"] = "8x8";
    const struct {
        const char* what;
        // Each case makes its definition only when it runs, after the driver has been told whether
        // it reads streams, and with its own origin text, which must open the message.
        std::function<v3d_CUtilPtr<v3d_CEngTexDef>()> make;
        bool driverReads;
        const char* line;
    } cases[] = {
        {"a missing still file", [&] { return new v3d_CEngFrmTexStaticDef(load, "gone.dds", "boat.smr#hull", 0); },
         true,
         "boat.smr#hull: Texture \"gone.dds\" is missing or not in a format it is read in (DDS or PNG); it is drawn "
         "without it."},
        {"a still file the driver cannot read",
         [&] { return new v3d_CEngFrmTexStaticDef(load, "wall.tga", "harbour.tre", 0); }, false,
         "harbour.tre: Texture \"wall.tga\" is missing or not in a format it is read in (DDS or PNG); it is drawn "
         "without it."},
        {"an animation without its first frame",
         [&] { return new v3d_CEngFrmTexAnimDef(load, "smoke##.dds", "smoke.sdr|4,7", 0); }, true,
         "smoke.sdr|4,7: Texture \"smoke00.dds\" is missing or not in a format it is read in (DDS or PNG); it is "
         "drawn without it."},
        {"a cube without a face",
         [&] {
             // The plain fixture has no face words, so this case fills its own. "sky_nx.dds"
             // exists, so the line must name the second face, the first one missing.
             v3d_CEngFrmCubeTexEnv faces;
             const char* words[6] = {"nx", "px", "ny", "py", "nz", "pz"};
             for (int f = 0; f < 6; ++f) faces.faces[f] = words[f];
             return new v3d_CEngFrmTexCubeDef(load, faces, "sky_?.dds", "sea.sdr|2,3", 0);
         },
         true,
         "sea.sdr|2,3: Texture \"sky_px.dds\" is missing or not in a format it is read in (TGA or DDS); it is drawn "
         "without it."},
    };
    for (const auto& c : cases) {
        gfx->readsStreams = c.driverReads;
        const v3d_CUtilPtr<v3d_CEngTexDef> def = c.make();
        v3d_CUtilPtr<v3d_CEngTexGfx> tex;
        def->CreateGfx(tex, env.Get());
        // Comparing the whole list checks the count as well: a second line for the same texture
        // would fail here.
        EXPECT_EQ(notLoaded(), std::vector<std::string>{c.line}) << c.what;
        EXPECT_EQ(msgs.ErrorCount(), 0) << c.what;
    }
    gfx->readsStreams = true;
    files->files["wall.dds"] = "8x8";
    v3d_CUtilPtr<v3d_CEngTexDef> loaded(new v3d_CEngFrmTexStaticDef(load, "wall.dds", "harbour.tre", 0));
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    loaded->CreateGfx(tex, env.Get());
    EXPECT_TRUE(notLoaded().empty()) << "a texture that loads says nothing";
}

TEST_F(TexOutputsTest, AnIdentifiedTextureIsTheDriversOwn) {
    // This definition takes no load environment. The name goes straight to the driver, and the
    // texture is still destroyed with its last handle.
    v3d_CUtilPtr<v3d_CEngTexDef> def(new v3d_CFrmTexIdentDef("level", "noise"));
    v3d_CUtilPtr<v3d_CEngTexGfx> tex;
    def->CreateGfx(tex, env.Get());
    EXPECT_EQ(Log(), std::vector<std::string>{"CreateTexRaw noise -> 1"});
    EXPECT_EQ(tex->GetTexId(0.5f), 1);
    tex.Reset();
    EXPECT_EQ(Log(), std::vector<std::string>{"DestroyTex 1"});
}

TEST_F(TexOutputsTest, CreatingATextureAppliesTheEnvironmentsSettings) {
    const auto options =
        static_cast<int>(v3d_EngFrmTexOption::Scalable) | static_cast<int>(v3d_EngFrmTexOption::Compress);
    env->texScale = 0.5f;
    const int id = EngFrm_CreateTex(env.Get(), "t", options, 0, 0, 100, 60, 1);
    int w = 0, h = 0, d = 0;
    gfx->GetTexExtent(id, w, h, d);
    // Half of 100 by 60 is 50 by 30; the depth of 1 would become 0.5 and is kept at 1.
    EXPECT_EQ(std::vector<int>({w, h, d}), std::vector<int>({50, 30, 1}));
    // A scale that rounds an extent to nothing keeps one texel; one beyond any size stops at 65,536.
    const struct {
        // With 0.001 the width of 100 comes to 0.1 and is raised to 1. With 3.0e38 the scaled
        // width is beyond the range of a float and even the depth is far beyond that of an
        // integer, so the limit must act before the conversion.
        float scale;
        std::vector<int> extent;
    } extremes[] = {{0.001f, {1, 1, 1}}, {3.0e38f, {65536, 65536, 65536}}};
    for (const auto& e : extremes) {
        env->texScale = e.scale;
        gfx->GetTexExtent(EngFrm_CreateTex(env.Get(), "x", options, 0, 0, 100, 60, 1), w, h, d);
        EXPECT_EQ(std::vector<int>({w, h, d}), e.extent) << e.scale;
    }
    env->texScale = 0.5f;
    // The options ask for compression, but `texCompress` is still off; both are needed.
    EXPECT_FALSE(v3d_DrvGfxHas(EngFrm_TexProps(*env, options, 0), v3d_DrvGfxTexProp::Compress))
        << "compression only where the environment allows it";
    env->texCompress = true;
    EXPECT_TRUE(v3d_DrvGfxHas(EngFrm_TexProps(*env, options, 0), v3d_DrvGfxTexProp::Compress));
    const struct {
        // Without an option for the components the image decides: four by default, three without
        // alpha. An option overrides the image, and of two such options the smaller count wins, as
        // the row that yields `Comp2` shows. Cube and mipmap are carried over beside the component
        // count.
        int options, image;
        v3d_DrvGfxTexProp props;
    } props[] = {
        {0, 0, v3d_DrvGfxTexProp::Comp4},
        {0, static_cast<int>(v3d_EngFrmImageFlag::NoAlpha), v3d_DrvGfxTexProp::Comp3},
        {0, static_cast<int>(v3d_EngFrmImageFlag::AlphaIsMask),
         v3d_DrvGfxTexProp::Comp4 | v3d_DrvGfxTexProp::AlphaIsMask},
        {static_cast<int>(v3d_EngFrmTexOption::TwoComp) | static_cast<int>(v3d_EngFrmTexOption::ThreeComp), 3,
         v3d_DrvGfxTexProp::Comp2},
        {static_cast<int>(v3d_EngFrmTexOption::Cube) | static_cast<int>(v3d_EngFrmTexOption::Mipmap), 0,
         v3d_DrvGfxTexProp::Cube | v3d_DrvGfxTexProp::Mipmap | v3d_DrvGfxTexProp::Comp4},
    };
    env->texCompress = false;
    for (const auto& p : props) EXPECT_EQ(EngFrm_TexProps(*env, p.options, p.image), p.props) << p.options;

    // An upload of another size is scaled to the texture's.
    const int target = EngFrm_CreateTex(env.Get(), "u", 0, 0, 0, 128, 128, 1);
    // Drops the line of the creation. The scale is still 0.5, but the texture was made without the
    // scalable option, so the uploads below must show the full 128 by 128.
    Log();
    v3d_CUtilBitmap small(64, 64);
    EngFrm_UploadBitmap(env.Get(), target, -1, &small);
    // A null bitmap is no error: an upload of the texture's full size still reaches the driver.
    EngFrm_UploadBitmap(env.Get(), target, -1, nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"UpdateTex " + std::to_string(target) + " face -1 128x128",
                                               "UpdateTex " + std::to_string(target) + " face -1 128x128"}));
}

}  // namespace
