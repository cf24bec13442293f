#include "drv/gfxdetect/gfx_mgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "drv/gfxdetect/gl_probe.h"
#include "drv/gfxdetect/module.h"
#include "drv/support/gfx_recorder.h"
#include "platform/gpu/renderer_probe.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// The factory creates the drivers, so a test has no pointer to them and learns of their calls
// here. The list is shared by the whole program and has to be cleared before a new run is
// compared.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

/// Logs its calls, with the "tag" of the settings it was initialised with.
class TaggedMgr final : public v3d_CDrvGfxMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx*, v3d_CFrmAdmin*,
              v3d_CUtilQlmChunk* settings) override {
        // Both null settings and settings without a tag are logged as "none", so a driver that got
        // the wrong chunk shows up in the log.
        const v3d_CUtilQlmField* tag = settings != nullptr ? settings->FindField("tag") : nullptr;
        Log().push_back("Init " + std::string(info.View()) + " " +
                        (tag != nullptr ? std::string(tag->m_Strs[0].View()) : "none"));
    }
    bool EnumModes(v3d_CUtilArray<v3d_CDrvGfxEnumEntry>& out) override {
        // A single made-up mode is enough to show that EnumModes was passed on: the test expects a
        // count of 1.
        out.PushBack({"A", 640, 480, 32, 0, 0});
        return true;
    }
    v3d_CUtilPtr<v3d_CDrvGfxEng> CreateGfxEng(const v3d_CUtilStr&, v3d_DrvGfxFlag flags, int width, int height, int,
                                              int, int) override {
        Log().push_back("CreateGfxEng " + std::to_string(int(flags)) + " " + std::to_string(width) + "x" +
                        std::to_string(height));
        return new GfxRecorder;
    }
};

// A valid component that is not a graphics manager, used to provoke the wrong type error.
class NotAMgr final : public v3d_CCompObj {};

// The factory finds an entry by module and entry name together, so the first one is
// "gfxtest.gfxmgr" in the settings.
constexpr v3d_CompTableEntry kDrivers[] = {
    v3d_CompEntry<TaggedMgr>("gfxmgr"),
    v3d_CompEntry<NotAMgr>("other"),
};

v3d_CCompModuleEntry* DriverModule(const char* buildTag) {
    // Static, because the returned entry is used long after this function has ended.
    static v3d_CCompTableModule module("gfxtest", kDrivers);
    return module.Admit(buildTag);
}

// The probe is set as a plain function pointer and cannot carry state, so its answer and its call
// count are globals.
v3d_DrvGfxDetectGlFound g_found;
int g_probes = 0;
v3d_DrvGfxDetectGlFound Probe() {
    ++g_probes;
    return g_found;
}

class GfxDetectTest : public ::testing::Test {
protected:
    GfxDetectTest() {
        Log().clear();
        g_probes = 0;
        // The default answer is a software renderer, which leads to d3d9 unless a test sets
        // something else.
        g_found = {v3d_DrvGfxDetectGlFound::Stage::Context, "GDI Generic"};
        v3d_DrvGfxDetectSetProbe(&Probe);
        disp->Admit(rec.Handler(), "shell", "gfxtest", DriverModule, nullptr);
        disp->Admit(rec.Handler(), "shell", "drv_gfxdetect", v3d_DrvGfxDetectEntry, nullptr);
    }
    // Null puts the platform's own probe back, so the fake one does not stay in place for later
    // tests.
    ~GfxDetectTest() override { v3d_DrvGfxDetectSetProbe(nullptr); }

    v3d_CUtilPtr<v3d_CDrvGfxDetectGfxMgr> Detect(std::string_view settings) {
        v3d_CUtilPtr<v3d_CDrvGfxDetectGfxMgr> mgr = v3d_CompCreateTyped<v3d_CDrvGfxDetectGfxMgr>(
            rec.Handler(), "t", disp.Get(), "drv_gfxdetect.gfxmgr", v3d_CompBuildKey);
        EXPECT_TRUE(mgr);
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(settings.size()), settings.data());
        // Writing leaves the position at the end of the text, so it has to go back to the start
        // before the loader reads.
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        // The dispatcher is passed on because the manager creates the chosen driver through it by
        // its type name.
        mgr->Init(rec.Handler(), "gfx", disp.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, chunk.Get());
        return mgr;
    }
    std::vector<std::string> Infos() const {
        std::vector<std::string> texts;
        for (const auto& e : rec.infos) texts.emplace_back(e.msg.FormatText().View());
        return texts;
    }

    // Declared before disp and so destroyed after it, which keeps the message handler alive for as
    // long as the dispatcher that was given it.
    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
};

// Both names lead to the same class, so only the tag in the log tells which settings block reached
// the driver.
constexpr const char* kAll =
    "type_opengl \"gfxtest.gfxmgr\" param_opengl { tag \"gl\" } type_d3d9 \"gfxtest.gfxmgr\" "
    "param_d3d9 { tag \"d3d9\" } ";

TEST_F(GfxDetectTest, AnExplicitSelectionSkipsTheProbeAndPassesItsOwnSettings) {
    const auto mgr = Detect(std::string("select \"d3d9\" ") + kAll);
    // With a selection given, the probe is not run at all.
    EXPECT_EQ(g_probes, 0);
    ASSERT_TRUE(mgr->GetSelected());
    EXPECT_EQ(Infos(), std::vector<std::string>{"gfx: Selecting graphics driver \"d3d9\" of type \"gfxtest.gfxmgr\"."});
    EXPECT_TRUE(mgr->CreateGfxEng("x", v3d_DrvGfxFlag::Fullscreen, 720, 480, 32, 0, 0));
    v3d_CUtilArray<v3d_CDrvGfxEnumEntry> modes;
    EXPECT_TRUE(mgr->EnumModes(modes));
    EXPECT_EQ(modes.GetCount(), 1);
    // The log has one Init, so the other driver was never set up. The 2 is the Fullscreen flag
    // written as a number.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Init gfx d3d9", "CreateGfxEng 2 720x480"}));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(GfxDetectTest, ASelectionWithoutATypeOrOfAnotherNameSelectsNothing) {
    // The settings in kAll name no type for d3d8 or vulkan, and "D3D9" differs from "d3d9" only in
    // case, so names are compared with case.
    for (const char* selection : {"d3d8", "D3D9", "vulkan"}) {
        // The recorder lives through all rounds, and each one expects exactly one error.
        rec.errors.clear();
        const auto mgr = Detect(std::string("select \"") + selection + "\" " + kAll);
        ASSERT_EQ(rec.ErrorCount(), 1) << selection;
        EXPECT_EQ(rec.errors[0].msg.FormatText(),
                  std::string("gfx: Cannot select graphics driver \"") + selection + "\".");
        EXPECT_FALSE(mgr->GetSelected());
        // With nothing selected the manager stays usable: EnumModes answers false and CreateGfxEng
        // gives null.
        v3d_CUtilArray<v3d_CDrvGfxEnumEntry> modes;
        EXPECT_FALSE(mgr->EnumModes(modes));
        EXPECT_FALSE(mgr->CreateGfxEng("x", v3d_DrvGfxFlag::None, 1, 1, 32, 0, 0));
    }
    // No driver was initialised in any of the three rounds.
    EXPECT_TRUE(Log().empty());
}

TEST_F(GfxDetectTest, WithoutASelectionTheProbeDecidesAndSaysWhatItFound) {
    using S = v3d_DrvGfxDetectGlFound::Stage;
    // Only a renderer that is not known as software leads to opengl; the other rows, from a
    // missing library to llvmpipe, end at d3d9. Each row lists the probe's own messages, and the
    // line about the selection is added in the loop.
    const struct {
        v3d_DrvGfxDetectGlFound found;
        std::vector<std::string> said;
        const char* selected;
    } cases[] = {
        {{S::NoLibrary, ""}, {"gfx: No valid OpenGL driver DLL found. "}, "d3d9"},
        {{S::NoEntryPoints, ""}, {"gfx: OpenGL DLL is invalid. "}, "d3d9"},
        {{S::Context, ""}, {"gfx: Found OpenGL renderer \"\".", "gfx: Cannot initialize OpenGL."}, "d3d9"},
        {{S::Context, "GDI Generic"},
         {"gfx: Found OpenGL renderer \"GDI Generic\".", "gfx: Software OpenGL renderer found. "},
         "d3d9"},
        {{S::Context, "llvmpipe (LLVM 15.0.6, 256 bits)"},
         {"gfx: Found OpenGL renderer \"llvmpipe (LLVM 15.0.6, 256 bits)\".", "gfx: Software OpenGL renderer found. "},
         "d3d9"},
        {{S::Context, "Radeon RX 580"},
         {"gfx: Found OpenGL renderer \"Radeon RX 580\".", "gfx: Hardware OpenGL renderer found. "},
         "opengl"},
    };
    for (const auto& c : cases) {
        rec.infos.clear();
        Log().clear();
        // Set before Detect, because the probe already runs during Init.
        g_found = c.found;
        const auto mgr = Detect(kAll);
        std::vector<std::string> said = c.said;
        said.push_back(std::string("gfx: Selecting graphics driver \"") + c.selected +
                       "\" of type \"gfxtest.gfxmgr\".");
        EXPECT_EQ(Infos(), said) << c.found.renderer;
        // The first letter of the selected name picks the expected tag: "opengl" gives "gl" and
        // "d3d9" gives itself.
        EXPECT_EQ(Log(), std::vector<std::string>{std::string("Init gfx ") + (c.selected[0] == 'o' ? "gl" : "d3d9")});
    }
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(GfxDetectTest, ThePlatformsProbeReadsTheRendererOfARealContext) {
    // The headless display has OpenGL through Mesa's software renderer, which must not count as hardware.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The constructor installed the fake probe, so it has to be removed here for the platform's
    // probe to run.
    v3d_DrvGfxDetectSetProbe(nullptr);
    // Asked directly first, both to skip the test where no OpenGL exists and to have a name to
    // compare the message with.
    const std::string renderer = platform::gpu::ProbeRenderer("test", 16, 16).renderer;
    if (renderer.empty()) GTEST_SKIP() << "no OpenGL here";
    const bool hardware = v3d_DrvGfxDetectProbeOpenGl(rec.Handler(), "p");
    const std::vector<std::string> infos = Infos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], "p: Found OpenGL renderer \"" + renderer + "\".");
    // The expected answer follows from the renderer's name, so the test also holds on a machine
    // with a hardware renderer.
    EXPECT_EQ(hardware, !v3d_DrvGfxDetectIsSoftwareRenderer(renderer));
    EXPECT_EQ(infos[1], hardware ? "p: Hardware OpenGL renderer found. " : "p: Software OpenGL renderer found. ");
}

TEST_F(GfxDetectTest, ATypeThatIsNoGraphicsManagerIsReportedAndNotKept) {
    const auto mgr = Detect("select \"d3d9\" type_d3d9 \"gfxtest.other\" unknown_key 1");
    EXPECT_FALSE(mgr->GetSelected());
    std::vector<std::string> codes;
    for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
    const std::vector<std::string> expected = {"util/quilm/util_qlm_extract.field_unknown",
                                               "comp/core/comp_obj.factory.wrong_type"};
    // The order is part of the check: the unknown key is reported while the settings are read, and
    // the wrong type only when the driver is created afterwards.
    EXPECT_EQ(codes, expected);
}

}  // namespace
