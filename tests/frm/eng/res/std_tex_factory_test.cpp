/*
 * Checks the factory that turns a texture name into a definition, choosing static, animated, cube
 * or identifier textures and their option bits by matching the name against patterns. The first
 * test looks at definitions alone; the second goes on to graphics objects and checks which files
 * are requested and which calls reach the graphics recorder. Files come from an in-memory store
 * and decode to one fixed image, so they need only exist.
 */
#include "frm/eng/res/std_tex_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drv/support/gfx_recorder.h"
#include "frm/eng/render/tex_anim.h"
#include "frm/eng/render/tex_static.h"
#include "frm/eng/res/res_files.h"
#include "util/stream/msg_recorder.h"

namespace {

// Every stream decodes to a 2 by 2 image.
class SquareReader final : public v3d_CDrvBitmapParser {
public:
    void Init(const v3d_CDrvParserEnv&) override {}
    v3d_CUtilPtr<v3d_CUtilBitmap> ReadBitmap(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CUtilStream&,
                                             const v3d_CUtilStr&) override {
        // The stream is not read, which is why the tests can store the text "img" as a picture.
        return new v3d_CUtilBitmap(2, 2);
    }
};

class StdTexFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        env->msgHandler = msgs.Handler();
        env->resMgr = files.Get();
        env->bitmapParser = new SquareReader;
        env->prefixSpecial = "@@";
        env->patexpAnim = "*#*";
        // After the C++ escape the pattern reads *\?*, so the question mark stands for itself and
        // "sky?.dds" matches while "wall_c.tga" does not.
        env->patexpCube = "*\\?*";
        env->patexpAllowScale = "gui/*";
        env->patexpMipmap = "*.dds";
        env->patexpCompress = "*_c.*";
        // The bar joins two alternatives: "fire##.dds" matches by the first, "both#?_rgba" by
        // either.
        env->patexpComp4 = "*#*|*_rgba*";
        const char* faces[] = {"negx", "posx", "negy", "posy", "negz", "posz"};
        // The order counts, since the faces are requested in index order; the second test lists
        // its files in the same order.
        for (int i = 0; i < 6; ++i) cube.faces[i] = faces[i];
        factory = new v3d_CEngFrmStdTexFactory(env.Get(), cube);
        gfxEnv->gfxEng = gfx.Get();
    }
    v3d_CUtilPtr<v3d_CEngTexDef> Def(const char* name) {
        return v3d_EngCreateTexDef(factory.Get(), "t", "base/", name);
    }

    MsgRecorder msgs;
    v3d_CUtilPtr<ResFiles> files{new ResFiles};
    v3d_CUtilPtr<v3d_CEngFrmStdTexFactoryEnv> env{new v3d_CEngFrmStdTexFactoryEnv};
    v3d_CEngFrmCubeTexEnv cube;
    v3d_CUtilPtr<v3d_CEngFrmStdTexFactory> factory;
    v3d_CUtilPtr<GfxRecorder> gfx{new GfxRecorder};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
};

TEST_F(StdTexFactoryTest, PatternsChooseTheKindAndTheOptionBits) {
    struct Case {
        const char* name;
        const char* kind;
        int props;
    };
    // "gui/a.dds" matches the patterns for scaling and mipmaps and gets 0x1 | 0x8. "both#?_rgba"
    // matches the patterns for animation and cube: it becomes an animation but still carries the
    // 0x4 that "sky?.dds" has. "@@screen" starts with the special prefix; "@screen" is one "@"
    // short of it and is a plain static name without bits.
    const Case cases[] = {
        {"gui/a.dds", "static", 0x1 | 0x8}, {"wall_c.tga", "static", 0x10},       {"fire##.dds", "anim", 0x8 | 0x400},
        {"sky?.dds", "cube", 0x4 | 0x8},    {"both#?_rgba", "anim", 0x4 | 0x400}, {"@@screen", "ident", -1},
        {"@screen", "static", 0},
    };
    for (const Case& c : cases) {
        v3d_CUtilPtr<v3d_CEngTexDef> def = Def(c.name);
        ASSERT_TRUE(def) << c.name;
        // Both start values are ones that show up in a failure: a definition of an unexpected
        // class keeps "other". An identifier keeps props at -1, as its case expects.
        std::string kind = "other";
        int props = -1;
        if (auto* s = dynamic_cast<v3d_CEngFrmTexStaticDef*>(def.Get())) kind = "static", props = s->GetProps();
        if (auto* a = dynamic_cast<v3d_CEngFrmTexAnimDef*>(def.Get())) kind = "anim", props = a->GetProps();
        // For a cube the bits are asked of the factory by name, not read from the definition.
        if (dynamic_cast<v3d_CEngFrmTexCubeDef*>(def.Get()) != nullptr)
            kind = "cube", props = factory->GetProps("t", c.name);
        if (dynamic_cast<v3d_CFrmTexIdentDef*>(def.Get()) != nullptr) kind = "ident";
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(props, c.props) << c.name;
    }
    EXPECT_FALSE(Def(""));
    EXPECT_TRUE(files->requested.empty()) << "definitions load nothing yet";
    EXPECT_TRUE(msgs.errors.empty());
}

TEST_F(StdTexFactoryTest, AnimatedAndCubeTexturesLoadTheirFramesAndFacesInOrder) {
    // "fire03.dds" is left out on purpose. Frames are counted by asking for the next number until
    // one is missing, so four requests give three frames.
    for (const char* frame : {"fire00.dds", "fire01.dds", "fire02.dds"}) files->files[frame] = ResText("img");
    v3d_CUtilPtr<v3d_CEngTexGfx> anim = v3d_EngCreateTexGfx(Def("fire##.dds").Get(), gfxEnv.Get());
    ASSERT_TRUE(anim);
    EXPECT_EQ(files->requested, (std::vector<std::string>{"fire00.dds", "fire01.dds", "fire02.dds", "fire03.dds"}));
    EXPECT_EQ(anim->GetFrameCount(), 3);
    // With three frames, phase 0.4 lies in the second third (0.4 * 3 = 1.2) and 0.9 in the last
    // (2.7).
    const std::vector<int> ids{anim->GetTexId(0.0f), anim->GetTexId(0.4f), anim->GetTexId(0.9f)};
    EXPECT_TRUE(ids[0] > 0 && ids[0] < ids[1] && ids[1] < ids[2]) << "frames in file order over the phase";

    files->requested.clear();
    const char* faces[] = {"sky_negx.dds", "sky_posx.dds", "sky_negy.dds",
                           "sky_posy.dds", "sky_negz.dds", "sky_posz.dds"};
    for (const char* face : faces) files->files[face] = ResText("img");
    // Drops the calls the animation made, which would otherwise be counted as CreateTex calls of
    // the cube.
    gfx->calls.clear();
    v3d_CUtilPtr<v3d_CEngTexGfx> sky = v3d_EngCreateTexGfx(Def("sky_?.dds").Get(), gfxEnv.Get());
    ASSERT_TRUE(sky);
    EXPECT_EQ(files->requested, std::vector<std::string>(std::begin(faces), std::end(faces)));
    EXPECT_EQ(gfx->CallsStartingWith("CreateTex(").size(), 1u) << "one cube texture, made with the first face";
    // The closing parenthesis belongs to the prefix, so that id 1 does not also match a call for
    // id 10.
    const std::string probe = "GetTexExtent(" + std::to_string(sky->GetTexId(0)) + ")";
    EXPECT_EQ(gfx->CallsStartingWith(probe).size(), 6u) << "each face is uploaded into it";
    EXPECT_TRUE(msgs.errors.empty());
}

}  // namespace
