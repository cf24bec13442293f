// What the overlay tests share: the I/O fixture with a real temporary allocator, a font texture of
// 16 by 16 cells of 8 by 8 pixels (white glyphs on transparent cells, lower case drawn as upper case)
// held by an in-memory resource manager, and two stand-in actors: "ovtest.gfxenv" makes a graphics
// environment over the driver of its "gfxeng" actor, "ovtest.texfactory" hands out the standard
// texture factory over the font files.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "drv/d3d/tex_files.h"
#include "eng/interf/gfx_env.h"
#include "frm/actor/call_helpers.h"
#include "frm/eng/res/res_files.h"
#include "frm/eng/res/std_tex_factory.h"
#include "mod/io/info_collect.h"
#include "mod/io/io_fixture.h"
#include "util/mem/mem_stack.h"

namespace {

/// Rows of 5 pixels, the top row first, bit 4 the leftmost pixel.
struct Glyph {
    char c;
    std::uint8_t rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'"', {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'[', {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}}, {']', {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}}, {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

/// Whether pixel (x, y) of the 8 by 8 cell of code c is lit: the glyph sits one pixel in from the left.
inline bool GlyphPixel(int code, int x, int y) {
    const char c = static_cast<char>(std::toupper(code));
    if (x < 1 || x > 5 || y > 6) return false;
    for (const Glyph& g : kGlyphs) {
        if (g.c == c) return ((g.rows[y] >> (5 - x)) & 1) != 0;
    }
    return false;
}

/// The font as an A8R8G8B8 file of 128 by 128 pixels.
inline FileBytes FontDds() {
    DdsSpec layout;
    layout.width = 128;
    layout.height = 128;
    return WriteDds(layout, [](int, int, int x, int y, int) -> std::uint32_t {
        return GlyphPixel((y / 8) * 16 + x / 8, x % 8, y % 8) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    });
}

/// The files the texture factory reads; set by the fixture.
inline v3d_CUtilPtr<ResFiles>& FontFiles() {
    static v3d_CUtilPtr<ResFiles> files;
    return files;
}

/// Answers "get_gfxenvobj" with an environment over the driver of its "gfxeng" actor.
class GfxEnvActor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CUtilStr gfx;
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Require("gfxeng", gfx).Finish();
        cfg.Register(m_entry);
        m_env = new v3d_CEngGfxEnv;
        m_env->msgHandler = GetMsgHandler();
        m_env->gfxEng = FrmActorUtil_CallObj<v3d_CDrvGfxEng>(
            GetMsgHandler(), GetName(), scope->FindActorReq(GetName(), gfx.View()), this, "get_gfxengobj");
    }
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_gfxenvobj") return m_env.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_env;
};

/// Answers "get_texfactoryobj" with the standard factory over the font files: every name is a still
/// image.
class TexFactoryActor final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name().Finish();
        cfg.Register(m_entry);
        const v3d_CUtilPtr<v3d_CEngFrmStdTexFactoryEnv> env = new v3d_CEngFrmStdTexFactoryEnv;
        env->msgHandler = GetMsgHandler();
        env->resMgr = FontFiles().Get();
        m_factory = new v3d_CEngFrmStdTexFactory(env.Get(), {});
    }
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_texfactoryobj") return m_factory.Get();
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngFrmStdTexFactory> m_factory;
};

constexpr v3d_CompTableEntry kOverlayActors[] = {
    v3d_CompEntry<GfxEnvActor>("gfxenv"),
    v3d_CompEntry<TexFactoryActor>("texfactory"),
};

v3d_CCompModuleEntry* OverlayModule(const char* buildTag) {
    static v3d_CCompTableModule module("ovtest", kOverlayActors);
    return module.Admit(buildTag);
}

class OverlayTest : public IoTest {
protected:
    OverlayTest() {
        env->SetMemStack(stack.Get());
        disp->Admit(rec.Handler(), "shell", "ovtest", OverlayModule, nullptr);
        FontFiles() = new ResFiles;
        FontFiles()->files["font.dds"] = FontDds();
    }
    ~OverlayTest() override { FontFiles() = nullptr; }

    /// The collector "info", the graphics actor "gfxeng" on the configuration's "gfx" entry and the
    /// window context of the actor named ctx (none for ""), the
    /// environment "gfxenv", the factory "texfactory" and the painter "paint" with the layout of the
    /// configuration's entry "layout"; the configuration actor must exist.
    void MakeOverlay(std::string_view ctx = "") {
        collect = MakeAs<v3d_CModIoInfoCollect>("mod_io.infocollect", "name \"info\"", "info");
        gfxeng = Make("mod_io.gfxeng",
                      "name \"gfxeng\" ctx \"" + std::string(ctx) +
                          "\" infocollect \"info\" extconfig_actor \"config\" extconfig_entry_param \"gfx\" "
                          "extconfig_entry_info_base \"info.gfxbase\" extconfig_entry_info_stat \"info.gfxstat\"",
                      "gfxeng");
        gfxenv = Make("ovtest.gfxenv", "name \"gfxenv\" gfxeng \"gfxeng\"", "gfxenv");
        texfactory = Make("ovtest.texfactory", "name \"texfactory\"", "texfactory");
        paint = Make("mod_io.infopaint",
                     "name \"paint\" infocollect \"info\" gfxenv \"gfxenv\" texfactory \"texfactory\" tex \"font.dds\" "
                     "extconfig_actor \"config\" extconfig_entry_chunk \"layout\"",
                     "paint");
    }
    v3d_CUtilStrBuf& Text() const { return collect->GetCollector()->m_Text; }

    v3d_CUtilPtr<v3d_CUtilMemStackStd> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CModIoInfoCollect> collect;
    v3d_FrmActorPtr gfxeng;
    v3d_FrmActorPtr gfxenv;
    v3d_FrmActorPtr texfactory;
    v3d_FrmActorPtr paint;
};

}  // namespace
