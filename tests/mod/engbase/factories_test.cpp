// The shader, object, texture, wave and physics factory actors, wired to each other by configuration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "eng/interf/tex.h"
#include "frm/eng/render/tex_anim.h"
#include "frm/eng/render/tex_cube.h"
#include "frm/eng/render/tex_static.h"
#include "mod/engbase/factory_fixture.h"
#include "mod/engbase/shader_factories.h"
#include "mod/engbase/tex_factories.h"
#include "mod/io/parser_list.h"

namespace {

/// Reads every stream as a 2 by 2 image.
class SquareReader final : public v3d_CDrvBitmapParser {
public:
    // Nothing is set up here, because ReadBitmap uses neither the environment nor any of its own
    // arguments.
    void Init(const v3d_CDrvParserEnv&) override {}
    // The stream is never looked at, so a test may store any text as the content of an image file.
    // A new bitmap is made on each call and handed over in the returned pointer.
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilStream&,
                                             const v3d_CUtilStr&) override {
        return new v3d_CUtilBitmap(2, 2);
    }
};

/// A configuration of the standard texture factory in which every pattern names its own kind of file.
constexpr const char* kTexConfig = R"(name "tex" bitmapparser "bitmaps" prefix_special "@"
    patexp_anim "*.anim|*.both" patexp_allowscale "*.scale" patexp_rect "*.rect" patexp_mipmap "*.mip"
    patexp_compress "*.dxt" patexp_dynamic "*.dyn" patexp_signed "*.sgn" patexp_comp1 "*.c1" patexp_comp2 "*.c2"
    patexp_comp3 "*.c3" patexp_comp4 "*.c4" patexp_cube "*?*.cube|*.both"
    ext_cube_negx "_nx" ext_cube_posx "_px" ext_cube_negy "_ny" ext_cube_posy "_py" ext_cube_negz "_nz"
    ext_cube_posz "_pz")";

// Puts a bitmap reader into the scope before a test body runs, under the name that kTexConfig
// gives as its bitmapparser. A test that makes the standard texture factory from kTexConfig
// therefore needs no further source actor.
class FactoryActorsTest : public FactoryTest {
protected:
    // The default initializer of reader has already run when this body starts, so reader.Get() is
    // set although the member is declared further down.
    FactoryActorsTest() { AddSource("bitmaps", "get_bitmapparserobj", reader.Get()); }

    v3d_CUtilPtr<SquareReader> reader{new SquareReader};

    // Asks for the factory by its interface class, so the same helper serves the standard, pool
    // and video actors. The actor must answer get_texfactoryobj, since the result is used without
    // a check. The returned pointer stays null when the factory makes no definition, as it does
    // for an empty name.
    v3d_CUtilPtr<v3d_CEngTexDef> TexDef(v3d_CFrmActor* actor, const char* name) {
        v3d_CUtilPtr<v3d_CEngTexDef> def;
        ObjOf<v3d_CEngTexFactory>(actor, "get_texfactoryobj")->CreateTexDef(def, "test", "", name);
        return def;
    }
};

// Covers each pattern key of kTexConfig except patexp_anim, which has no row here. The expected
// values are single bits from 0x1 to 0x400, and "a.tga" matches no pattern and so gives 0.
TEST_F(FactoryActorsTest, EachTexturePatternKeyGivesItsOwnOptionBit) {
    const v3d_FrmActorPtr tex = Make("mod_engbase.stdtexfactory", kTexConfig);
    EXPECT_TRUE(rec.errors.empty());
    auto* factory = ObjOf<v3d_CEngFrmStdTexFactory>(tex.Get(), "get_texfactoryobj");
    ASSERT_NE(factory, nullptr);
    const struct {
        const char* name;
        int props;
    } cases[] = {
        {"a.scale", 0x1}, {"a.rect", 0x2}, {"a?.cube", 0x4}, {"a.mip", 0x8},  {"a.dxt", 0x10}, {"a.dyn", 0x20},
        {"a.sgn", 0x40},  {"a.c1", 0x80},  {"a.c2", 0x100},  {"a.c3", 0x200}, {"a.c4", 0x400}, {"a.tga", 0},
    };
    // The name is added to the message because all rows share this one line, and a failing row
    // does not stop those after it.
    for (const auto& c : cases) EXPECT_EQ(factory->GetProps("test", c.name), c.props) << c.name;
}

TEST_F(FactoryActorsTest, TheKindOfATextureFollowsThePrefixAndThePatterns) {
    const v3d_FrmActorPtr tex = Make("mod_engbase.stdtexfactory", kTexConfig);
    // This name also matches the animation pattern "*.anim", so the result shows that the special
    // prefix "@" is tested before the patterns.
    EXPECT_NE(dynamic_cast<v3d_CFrmTexIdentDef*>(TexDef(tex.Get(), "@screen.anim").Get()), nullptr);
    EXPECT_NE(dynamic_cast<v3d_CEngFrmTexAnimDef*>(TexDef(tex.Get(), "fire.anim").Get()), nullptr);
    EXPECT_NE(dynamic_cast<v3d_CEngFrmTexAnimDef*>(TexDef(tex.Get(), "fire.both").Get()), nullptr)
        << "the animation pattern wins over the cube pattern";
    // The question mark is part of the texture name and marks the place where the face extension
    // goes.
    EXPECT_NE(dynamic_cast<v3d_CEngFrmTexCubeDef*>(TexDef(tex.Get(), "sky?.cube").Get()), nullptr);
    EXPECT_NE(dynamic_cast<v3d_CEngFrmTexStaticDef*>(TexDef(tex.Get(), "wall.tga").Get()), nullptr);
    // An empty name gives no definition and no report either, since the error list checked next
    // holds only the two animations.
    EXPECT_EQ(TexDef(tex.Get(), "").Get(), nullptr);
    // The list is compared as a whole. It shows that an animation definition is still made when
    // its file is missing, and that the cube and static definitions report nothing at this point
    // although their files do not exist either.
    EXPECT_EQ(ErrorsWithFirstArg(),
              (std::vector<std::string>{"frm/output/frm_tex_std.tex_animation_not_found fire.anim",
                                        "frm/output/frm_tex_std.tex_animation_not_found fire.both"}))
        << "animations read their file at once, and there is none";
}

TEST_F(FactoryActorsTest, ACubeTextureLoadsItsFacesInTheOrderOfTheFaceKeys) {
    const v3d_FrmActorPtr tex = Make("mod_engbase.stdtexfactory", kTexConfig);
    // The definition is made before any face file exists, which works because the faces are read
    // only when CreateGfx runs.
    const v3d_CUtilPtr<v3d_CEngTexDef> cube = TexDef(tex.Get(), "sky?.cube");
    // Each file name is the texture name with its question mark replaced by one of the ext_cube
    // values: "sky?.cube" with "_nx" becomes "sky_nx.cube".
    for (const char* face : {"sky_nx.cube", "sky_px.cube", "sky_ny.cube", "sky_py.cube", "sky_nz.cube", "sky_pz.cube"})
        files->files[face] = ResText("image");
    v3d_CUtilPtr<GfxRecorder> driver(new GfxRecorder);
    // The environment is filled by hand instead of through a gfxenv actor: a message handler, so
    // that reports land in rec, and the recorder as graphics engine.
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv(new v3d_CEngGfxEnv);
    gfxEnv->msgHandler = rec.Handler();
    gfxEnv->gfxEng = driver.Get();
    v3d_CUtilPtr<v3d_CEngTexGfx> gfx;
    cube->CreateGfx(gfx, gfxEnv.Get());
    const std::vector<std::string> faces = {"sky_nx.cube", "sky_px.cube", "sky_ny.cube",
                                            "sky_py.cube", "sky_nz.cube", "sky_pz.cube"};
    // Equality of the whole list also fails on a missing, repeated or additional request, not only
    // on a wrong order.
    EXPECT_EQ(files->requested, faces);
    // The streamed message is evaluated only when the check fails, so index 0 is used only when
    // there is at least one error.
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];
}

// Builds the chain video, pool, tex, in which each wrapper names the next factory as its
// child_texfactory. The innermost factory is made first, so that each child is already in the
// scope when its wrapper is made.
TEST_F(FactoryActorsTest, PoolAndVideoFactoriesWrapTheirChildInConfiguredOrder) {
    const v3d_FrmActorPtr tex = Make("mod_engbase.stdtexfactory", kTexConfig);
    const v3d_FrmActorPtr pool = Make("mod_engbase.texpoolfactory", R"(name "pool" child_texfactory "tex")");
    v3d_CUtilPtr<v3d_CCompObj> videoParser(new v3d_CModIoDrvVideoParser);
    AddSource("videos", "get_videoparserobj", videoParser.Get());
    const v3d_FrmActorPtr video =
        Make("mod_engbase.videotexfactory", R"(name "video" child_texfactory "pool" videoparser "videos" prefix "v:")");
    EXPECT_TRUE(rec.errors.empty());

    // The name lacks the prefix "v:", so the video factory passes it on, and the definition that
    // comes back is the one of the pool.
    const v3d_CUtilPtr<v3d_CEngTexDef> first = TexDef(video.Get(), "wall.tga");
    EXPECT_NE(dynamic_cast<v3d_CEngFrmTexPoolDef*>(first.Get()), nullptr);
    // The variable first keeps its definition alive during the second request, so equal addresses
    // do mean the same object and not reused memory.
    EXPECT_EQ(TexDef(video.Get(), "wall.tga").Get(), first.Get()) << "the pool shares equal requests";
    const v3d_CUtilPtr<v3d_CEngTexDef> intro = TexDef(video.Get(), "v:intro");
    auto* clip = dynamic_cast<v3d_CEngFrmTexVideoDef*>(intro.Get());
    ASSERT_NE(clip, nullptr);
    // The prefix is cut off before the name is stored: "v:intro" becomes "intro".
    EXPECT_EQ(clip->GetVideoName(), "intro");
    EXPECT_NE(dynamic_cast<v3d_CEngFrmTexStaticDef*>(TexDef(tex.Get(), "v:intro").Get()), nullptr)
        << "the inner factory knows no videos";
}

TEST_F(FactoryActorsTest, TheShaderManagerMakesNamedShadersThroughTheStandardFactoryAndItsEnvironment) {
    // The type text has two parts: "ebshader.echo" selects the module and its factory, and "basic"
    // after the bar is the type name that this factory receives, as the log shows later.
    files->files["s.sdr"] = ResText(R"(shaders { name "lit" type "ebshader.echo|basic" param { } })");
    const v3d_FrmActorPtr tex = Make("mod_engbase.stdtexfactory", kTexConfig);
    const v3d_FrmActorPtr prog = Make("mod_engbase.stdshaderprogfactory", R"(name "prog")");
    const v3d_FrmActorPtr batch = Make("mod_engbase.stdgfxbatchmgr", R"(name "batch")");
    // The two shader actors go into a child scope, while the texture, program and batch actors
    // stay in the outer one. This lets the test tell which of the two scopes ends up in the shader
    // environment.
    const v3d_CUtilPtr<v3d_CFrmAdmin> inner = NewScope("inner");
    inner->SetParent(scope.Get());
    // The caret leads a path to the parent scope, where "tex", "prog" and "batch" are registered.
    // The manager made next names "shf" without a caret because both live in the inner scope. An
    // empty bitmapparser is accepted without a report.
    const v3d_FrmActorPtr shf =
        Make("mod_engbase.stdshaderfactory",
             R"(name "shf" bitmapparser "" texfactory "^tex" shaderprogfactory "^prog" gfxbatchmgr "^batch")", "made",
             inner.Get());
    const v3d_FrmActorPtr shm = Make("mod_engbase.shadermgr", R"(name "shm" shaderfactory "shf")", "made", inner.Get());
    EXPECT_TRUE(rec.errors.empty()) << ErrorsWithFirstArg()[0];

    auto* shaderEnv = dynamic_cast<v3d_CModEngBaseStdShaderFactory*>(shf.Get())->GetShaderEnv();
    ASSERT_NE(shaderEnv, nullptr);
    EXPECT_EQ(shaderEnv->GetTexFactory(), ObjOf<v3d_CEngTexFactory>(tex.Get(), "get_texfactoryobj"));
    EXPECT_EQ(shaderEnv->GetShaderProgFactory(), ObjOf<v3d_CCompObj>(prog.Get(), "get_shaderprogfactoryobj"));
    EXPECT_EQ(shaderEnv->GetGfxBatchMgr(), ObjOf<v3d_CCompObj>(batch.Get(), "get_gfxbatchmgrobj"));
    EXPECT_EQ(shaderEnv->GetBitmapParser(), nullptr) << "none named";
    EXPECT_EQ(shaderEnv->GetNameScope(), inner.Get()) << "the scope of the factory actor, not of those it names";
    EXPECT_EQ(shaderEnv->GetResMgr(), files.Get());
    EXPECT_NE(shaderEnv->GetTexPool(), nullptr);

    auto* manager = ObjOf<v3d_CEngShaderFactory>(shm.Get(), "get_shaderfactoryobj");
    ASSERT_NE(dynamic_cast<v3d_CEngFrmShaderMgrFactory*>(manager), nullptr);
    // The part before "#" is the resource file and the part after it is the name of a shader in
    // that file.
    const v3d_CUtilPtr<v3d_CEngShaderDef> lit =
        v3d_EngCreateShaderDef(manager, "test", "", "s.sdr#lit", nullptr, nullptr);
    ASSERT_NE(lit.Get(), nullptr);
    // The echo factory must get its environment before it is asked for a definition, and the log
    // fixes both this order and the number of calls.
    EXPECT_EQ(ShaderLog(), (std::vector<std::string>{"SetEnv", "CreateDef basic"}));
    EXPECT_EQ(EchoShaderFactory::lastEnv, shaderEnv);

    v3d_CUtilPtr<v3d_CEngShaderDef> child;
    // Here the environment takes the type text directly, without a resource file, and reaches the
    // same echo factory. Only the last log entry is compared, so the check does not depend on
    // whether SetEnv is logged again.
    shaderEnv->CreateShaderDef(child, "test", "ebshader.echo|glow", nullptr);
    EXPECT_NE(child.Get(), nullptr);
    EXPECT_EQ(ShaderLog().back(), "CreateDef glow");
    EXPECT_TRUE(rec.errors.empty());
}

// Both factories get the same name "ebtestx", so only the exclude_pattern accounts for the
// difference. The excluding one goes first, while the error list is still empty, because a report
// stays in that list for the rest of the test.
TEST_F(FactoryActorsTest, TheObjectFactoryRefusesExcludedNamesAndReportsTypesWithoutSeparator) {
    const v3d_FrmActorPtr any = Make("mod_engbase.stdobjfactory", R"(name "any")");
    const v3d_FrmActorPtr picky = Make("mod_engbase.stdobjfactory", R"(name "picky" exclude_pattern "ebtest*")");
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(
        v3d_EngCreateObj(ObjOf<v3d_CEngObjFactory>(picky.Get(), "get_objfactoryobj"), "test", "", "ebtestx").Get(),
        nullptr);
    EXPECT_TRUE(rec.errors.empty()) << "an excluded name is refused silently";
    // The result is dropped because only the report counts: "ebtestx" has no separator between
    // module and class.
    v3d_EngCreateObj(ObjOf<v3d_CEngObjFactory>(any.Get(), "get_objfactoryobj"), "test", "", "ebtestx");
    EXPECT_EQ(Codes(), (std::vector<std::string>{"eng/frm/eng_frm_stdobjfactory.no_sep"}))
        << "an empty pattern excludes nothing";
}

TEST_F(FactoryActorsTest, WaveAndPhysicsActorsAnswerTheirCalls) {
    v3d_CUtilPtr<v3d_CCompObj> waveParser(new v3d_CModIoDrvWaveParser);
    AddSource("wavereaders", "get_waveparserobj", waveParser.Get());
    const v3d_FrmActorPtr waves = Make("mod_engbase.stdwavefactory", R"(name "waves" waveparser "wavereaders")");
    const v3d_FrmActorPtr phys = Make("mod_engbase.physfactory", R"(name "phys" enable 1 type "ode" param { g 9.8 })");
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_NE(ObjOf<v3d_CEngFrmStdWaveFactory>(waves.Get(), "get_wavefactoryobj"), nullptr);
    // The answer is null even with enable 1 and a type given. Only the empty error list afterwards
    // tells a known call without an object from an unknown call.
    EXPECT_EQ(phys->objCall("test", nullptr, "get_physfactoryobj").Get(), nullptr);
    EXPECT_TRUE(rec.errors.empty()) << "the physics actor knows its call";
    for (v3d_CFrmActor* actor : {waves.Get(), phys.Get()})
        EXPECT_EQ(actor->GetActorState(), v3d_FrmActorState::Deactive) << "factory actors are never stepped";
}

}  // namespace
