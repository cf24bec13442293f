/*
 * Checks three layers of texture naming: a factory that turns a name into a texture definition,
 * the parser that reads a size out of video parameters, and the device side that makes the driver
 * texture. For the factory, configuration text is written to a memory stream, parsed to a chunk
 * and handed to an actor created through a component table. Names then go to the actor's factory
 * object, and the resulting definitions are flattened to short strings that tables of cases can
 * compare. Errors raised on the way land in a recorder that the tests read back. The device tests
 * skip the factory and build definitions directly.
 */
#include "game/render/game_tex_factory.h"

#include <string>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "drv/d3d/d3d_fixture.h"
#include "drv/d3d/tex_video.h"
#include "drv/support/gfx_recorder.h"
#include "eng/interf/gfx_env.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "frm/eng/render/tex_anim.h"
#include "frm/eng/render/tex_cube.h"
#include "frm/eng/render/tex_static.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

using render::TexFactoryObj;

namespace {

// The entry name is the second half of the actor class "textest.texfactory"; the first half is the
// module name given in TexModule. Changing either one alone leaves Make without a component to
// create.
constexpr v3d_CompTableEntry kTexComponents[] = {
    v3d_CompEntry<render::TexFactory>("texfactory"),
};

// The module is a function-local static, so it is built on the first call and the fixtures of all
// cases admit the same object. Its table is a constant with static storage and therefore outlives
// any use of it.
v3d_CCompModuleEntry* TexModule(const char* buildTag) {
    static v3d_CCompTableModule module("textest", kTexComponents);
    return module.Admit(buildTag);
}

/// Every pattern keyed to a part of the name, so that each bit can be asked for alone.
constexpr const char* kPatterns = R"(name "tex" bitmapparser "" prefix_special "@" patexp_anim "*.anm"
    patexp_allowscale "scale_*" patexp_rect "*_rect*" patexp_mipmap "*.mip*" patexp_compress "*.dxt*"
    patexp_dynamic "dyn_*" patexp_signed "*_s.*" patexp_comp1 "c1_*" patexp_comp2 "c2_*" patexp_comp3 "c3_*"
    patexp_comp4 "c4_*" patexp_cube "*_cube*" ext_cube_negx "_nx" ext_cube_posx "_px" ext_cube_negy "_ny"
    ext_cube_posy "_py" ext_cube_negz "_nz" ext_cube_posz "_pz")";

class TexFactoryTest : public ::testing::Test {
protected:
    // The member initialisers have already created the objects, so this body just connects them.
    // It has to finish before Make runs, because actor creation uses the environment, its
    // dispatcher and the scope, and the tests expect configuration errors in the recorder.
    TexFactoryTest() {
        env->SetMsgHandler(rec.Handler());
        disp->Admit(rec.Handler(), "shell", "textest", TexModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
    }

    // Builds the factory actor from configuration text and returns its factory object, or null if
    // no actor of that type came out, which callers check with ASSERT_NE. The fixture keeps the
    // actor in a member, so a second Make replaces it; do not go on using a pointer from an
    // earlier call.
    TexFactoryObj* Make(std::string_view config) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(config.size()), config.data());
        // Writing leaves the stream position behind the text, so it is rewound for the loader to
        // read from the start.
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        actor = v3d_FrmCreateActor(env.Get(), "made", "textest.texfactory", scope.Get(), chunk.Get());
        auto* factory = dynamic_cast<render::TexFactory*>(actor.Get());
        return factory != nullptr ? factory->GetObj() : nullptr;
    }

    // The resource base is fixed to "base/" here, and a later check on a video definition expects
    // exactly that string back.
    static v3d_CUtilPtr<v3d_CEngTexDef> Def(TexFactoryObj* factory, const char* name) {
        return v3d_EngCreateTexDef(factory, "test", "base/", v3d_CUtilStr(name));
    }

    /// "video <params>", "ident <identifier>", "anim <bits>", "cube <bits>", "static <bits>" or "none".
    static std::string KindOf(v3d_CEngTexDef* def) {
        // A null definition is an expected result for some names, so it gets a word of its own.
        // The casts below then try one type after another, and the closing "other" makes an
        // unforeseen type fail the comparison instead of passing as a known kind.
        if (def == nullptr) return "none";
        if (auto* v = dynamic_cast<render::BinkTexDef*>(def)) return "video " + std::string(v->GetParams().View());
        if (auto* i = dynamic_cast<v3d_CFrmTexIdentDef*>(def)) return "ident " + std::string(i->GetIdentifier().View());
        if (auto* a = dynamic_cast<v3d_CEngFrmTexAnimDef*>(def)) return "anim " + std::to_string(a->GetProps());
        if (auto* c = dynamic_cast<v3d_CEngFrmTexCubeDef*>(def)) return "cube " + std::to_string(c->GetProps());
        if (auto* s = dynamic_cast<v3d_CEngFrmTexStaticDef*>(def)) return "static " + std::to_string(s->GetProps());
        return "other";
    }

    // Picks the recorded errors whose code says that a field was not found and collects argument 1
    // of each, the key. Keys stay in the order they were reported, so the expected list in the
    // test depends on that order too.
    std::vector<std::string> Missing() const {
        std::vector<std::string> keys;
        for (const auto& e : rec.errors)
            if (e.msg.m_Code.View() == "util/quilm/util_qlm_extract.field_not_found")
                keys.emplace_back(e.msg.GetArg(1).View());
        return keys;
    }

    // Declared first and so destroyed last: the environment and dispatcher below hold its handler
    // and are gone before it is.
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env{new v3d_CFrmEnv};
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp{new v3d_CCompFactoryDisp};
    v3d_CUtilPtr<v3d_CFrmAdmin> scope{new v3d_CFrmAdmin};
    // Declared last, so the actor is released before the scope, dispatcher and environment it was
    // created with.
    v3d_FrmActorPtr actor;
};

TEST_F(TexFactoryTest, NamesResolveToTheirKindWithTheBitsOfEveryPatternTheyMatch) {
    TexFactoryObj* factory = Make(kPatterns);
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(rec.errors.empty());
    const struct {
        const char* name;
        // The number is the decimal sum of the property bits. For example, "scale_a_rect_s.png"
        // matches the scale, rect and signed patterns, which gives 64 + 2 + 1 = 67, while
        // "wall.mip.dxt" gives 8 + 16 = 24.
        const char* kind;
    } cases[] = {
        {"bink:320|240|tag", "video 320|240|tag"},
        {"bink:", "video "},
        {"Bink:320|240|tag", "static 0"},  // the video prefix is case-sensitive
        {"@screen", "ident screen"},
        {"@walk_cube.anm", "ident walk_cube.anm"},  // the prefix comes before the patterns
        {"walk_cube.anm", "anim 4"},                // animated before cube, with the cube bit
        {"sky_cube.png", "cube 4"},
        {"wall.mip.dxt", "static 24"},  // mipmap 0x8 and compress 0x10
        {"scale_a_rect_s.png", "static 67"},
        {"dyn_a", "static 32"},
        {"c1_a", "static 128"},
        {"c2_a", "static 256"},
        {"c3_a", "static 512"},
        {"c4_a", "static 1024"},
        {"plain.png", "static 0"},
        {"", "none"},
    };
    // The temporary smart pointer lives to the end of the full expression, so the raw pointer
    // stays valid while KindOf builds its string.
    for (const auto& c : cases) EXPECT_EQ(KindOf(Def(factory, c.name).Get()), c.kind) << c.name;

    // The first definition is held while the second is made. If it were released, the second could
    // be allocated at the same address and the comparison would mean nothing.
    const v3d_CUtilPtr<v3d_CEngTexDef> first = Def(factory, "plain.png");
    EXPECT_NE(first.Get(), Def(factory, "plain.png").Get()) << "no table of definitions";
    const v3d_CUtilPtr<v3d_CEngTexDef> video = Def(factory, "bink:4|2|1");
    auto* bink = dynamic_cast<render::BinkTexDef*>(video.Get());
    ASSERT_NE(bink, nullptr);
    EXPECT_EQ(bink->GetResBase().View(), "base/");
    // Starting from -1 shows that the extent is really written: untouched values would add up to
    // -3. The definition reports 0 although its parameters say 4|2|1.
    int w = -1, h = -1, d = -1;
    bink->GetExtent(w, h, d);
    EXPECT_EQ(w + h + d, 0);
    EXPECT_EQ(actor->objCall("test", nullptr, "get_texfactoryobj").Get(), factory) << "one object for every call";
    EXPECT_EQ(actor->objCall("test", nullptr, "get_texfactoryobj").Get(), factory);

    // A factory object built without configuration yields no definition even for a video name,
    // unlike one whose patterns are merely empty, which still resolves videos.
    v3d_CUtilPtr<v3d_CEngTexDef> noConfig;
    TexFactoryObj(nullptr, {}).CreateTexDef(noConfig, "test", "", v3d_CUtilStr("bink:1|1|1"));
    EXPECT_EQ(noConfig.Get(), nullptr);
}

TEST_F(TexFactoryTest, MissingRequiredKeysAreReportedAndTakenAsEmptyScaleAndRectMayBeAbsent) {
    TexFactoryObj* factory = Make(R"(name "tex" bitmapparser "")");
    ASSERT_NE(factory, nullptr);
    // kPatterns has 19 keys besides the name and the bitmap parser; 17 are listed here, and the
    // two left out are patexp_allowscale and patexp_rect.
    EXPECT_EQ(Missing(),
              (std::vector<std::string>{"prefix_special", "patexp_anim", "patexp_mipmap", "patexp_compress",
                                        "patexp_dynamic", "patexp_signed", "patexp_comp1", "patexp_comp2",
                                        "patexp_comp3", "patexp_comp4", "patexp_cube", "ext_cube_negx", "ext_cube_posx",
                                        "ext_cube_negy", "ext_cube_posy", "ext_cube_negz", "ext_cube_posz"}));
    // Empty patterns match nothing, an empty prefix makes no identity texture; videos still resolve.
    EXPECT_EQ(KindOf(Def(factory, "@walk.anm").Get()), "static 0");
    EXPECT_EQ(KindOf(Def(factory, "bink:8|8|1").Get()), "video 8|8|1");

    // The missing keys above are still recorded and would satisfy the final assertion on their
    // own, so they are cleared first.
    rec.errors.clear();
    std::string wrong = kPatterns;
    // The replaced text is 15 characters long: 12 for the key, a space and two quotes. "level" is
    // the name the constructor gave to the scope actor, which is no bitmap parser.
    wrong.replace(wrong.find("bitmapparser \"\""), 15, "bitmapparser \"level\"");
    Make(wrong);
    ASSERT_FALSE(rec.errors.empty()) << "an actor path that answers no bitmap parser";
}

// Blanks before a number are skipped, but one between the width and the bar makes parsing fail.
// Text after the height is ignored, a negative number is accepted, and a width too large for an
// int is clamped to 2147483647.
TEST(VideoTexNameTest, SizesReadAsTheScannerReadsThem) {
    EXPECT_EQ(render::VideoTex_Name(320, 240, 7).View(), "bink:320|240|7");
    const struct {
        const char* params;
        bool ok;
        int width, height;
    } cases[] = {
        {"320|240|tag", true, 320, 240},
        {" 16| 8", true, 16, 8},
        {"-4|3", true, -4, 3},
        {"320", false, 0, 0},
        {"320 |240", false, 0, 0},
        {"|240", false, 0, 0},
        {"x|1", false, 0, 0},
        {"7|", false, 0, 0},
        {"99999999999|2", true, 2147483647, 2},
    };
    for (const auto& c : cases) {
        // Both sizes start at 0 and must still be 0 after a failure, so "320" may not leave its
        // width behind although that part is readable.
        int w = 0, h = 0;
        EXPECT_EQ(render::VideoTex_ParseSize(c.params, w, h), c.ok) << c.params;
        EXPECT_EQ(w, c.width) << c.params;
        EXPECT_EQ(h, c.height) << c.params;
    }
}

/// The video textures' device side, on the Direct3D driver over the graphics device double.
class BinkTexGfxTest : public D3dFixture {};

// Parsing and creating have different limits: "-5|3|1" has a readable size, yet no texture is made
// for it. Sizes that are not positive end like unreadable text, with extent 0 and texture id 0.
TEST_F(BinkTexGfxTest, TheDirect3dDriverMakesAVideoTextureOfTheNamedSizeAndOthersMakeNone) {
    Make();
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv = new v3d_CEngGfxEnv;
    gfxEnv->gfxEng = eng.Get();
    const struct {
        const char* params;
        int width, height;
    } cases[] = {
        {"320|240|tag", 320, 240}, {"16| 8", 16, 8}, {"320", 0, 0}, {"0|240|1", 0, 0},
        {"-5|3|1", 0, 0},          {"4|0", 0, 0},    {"abc", 0, 0},
    };
    for (const auto& c : cases) {
        const v3d_CUtilPtr<v3d_CEngTexDef> def = new render::BinkTexDef("videos", c.params);
        v3d_CUtilPtr<v3d_CEngTexGfx> gfx = v3d_EngCreateTexGfx(def.Get(), gfxEnv.Get());
        auto* video = dynamic_cast<render::BinkTexGfx*>(gfx.Get());
        ASSERT_NE(video, nullptr) << c.params;
        int w = -1, h = -1, d = -1;
        video->GetExtent(w, h, d);
        EXPECT_EQ(w, c.width) << c.params;
        EXPECT_EQ(h, c.height) << c.params;
        EXPECT_EQ(video->GetFrameCount(), 1);
        const int id = video->GetTexId(0.0f);
        EXPECT_EQ(id, video->GetTexId(0.75f)) << "one texture for every time";
        // A width of 0 in the table marks the cases that must make no texture. The texture object
        // itself still exists and answers with id 0.
        if (c.width == 0) {
            EXPECT_EQ(id, 0) << c.params;
            EXPECT_EQ(eng->GetVideoFrameKind(id), v3d_DrvVideoFrameKind::None);
            continue;
        }
        ASSERT_NE(id, 0);
        EXPECT_EQ(video->GetDriver(), eng.Get());
        EXPECT_NE(dynamic_cast<v3d_CDrvD3dVideoTex*>(eng->FindTex(id)), nullptr);
        EXPECT_EQ(eng->GetVideoFrameKind(id), v3d_DrvVideoFrameKind::Bgra32) << "a device side to write frames to";
        // This drops the test's reference to the texture object, so the raw pointer in video must
        // not be used from here on.
        gfx.Reset();
        EXPECT_EQ(eng->FindTex(id), nullptr) << "the driver texture goes with its last reference";
    }

    // With a different driver the texture object is still created, but it has id 0 and the
    // recorder sees no texture creation call at all.
    v3d_CUtilPtr<GfxRecorder> other = new GfxRecorder;
    gfxEnv->gfxEng = other;
    const v3d_CUtilPtr<v3d_CEngTexDef> def = new render::BinkTexDef("videos", "4|4|1");
    v3d_CUtilPtr<v3d_CEngTexGfx> gfx = v3d_EngCreateTexGfx(def.Get(), gfxEnv.Get());
    ASSERT_NE(gfx, nullptr);
    EXPECT_EQ(gfx->GetTexId(0.0f), 0) << "only the Direct3D driver makes video textures";
    EXPECT_TRUE(other->CallsStartingWith("CreateTex").empty());
}

}  // namespace
