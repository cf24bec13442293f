/*
 * Tests the graphics holder actor against the fake manager and the recording driver. `GfxConfig`
 * writes a configuration text, and `MakeGfx` loads it, makes the context and information actors
 * the holder refers to by name, empties the logs and then makes the holder. The tests compare the
 * holder's set-up through two records, the calls the manager logged and the information messages,
 * and its later commands through the recorder's call list and the collected text. The fakes'
 * switches are static and act during set-up, so they have to be set before `MakeGfx`.
 */
#include "mod/io/gfx_eng.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "mod/io/info_collect.h"
#include "mod/io/io_fixture.h"

namespace {

// The names in here must match what the fixture provides: the actors "ctx" and "info" made by
// `MakeGfx`, and the entries "gfx", "info.gfxbase" and "info.gfxstat" written by `GfxConfig`.
constexpr const char* kGfxActor =
    "name \"gfxeng\" ctx \"ctx\" infocollect \"info\" extconfig_actor \"config\" extconfig_entry_param \"gfx\" "
    "extconfig_entry_info_base \"info.gfxbase\" extconfig_entry_info_stat \"info.gfxstat\"";

/// The settings of a windowed mode with every required key; overrides holds "key value" pairs that
/// replace or add settings.
std::string GfxConfig(const std::string& overrides, int infoBase = 1, int infoStat = 1) {
    // A vector of pairs instead of a map keeps the settings in the order written here.
    std::vector<std::pair<std::string, std::string>> keys = {
        {"type", "\"iotest.gfxmgr\""},
        {"param", "{ tag \"gfx_param\" }"},
        {"device", "\"\""},
        {"width", "320"},
        {"height", "200"},
        {"depth", "32"},
        {"frequency", "60"},
        {"multisample", "2"},
        {"reportinfo", "0"},
        {"fullscreen", "0"},
        {"quality", "0"},
        {"singlebuffer", "0"},
        {"software", "0"},
        {"synch", "0"},
        {"noextensions", "0"},
        {"nostencil", "0"},
        {"nobatchobj", "0"},
        {"reportfullscr", "0"},
    };
    std::istringstream in(overrides);
    std::string key, value;
    // Key and value are split at white space, so a value cannot contain a blank. "synch 1
    // nobatchobj 1" gives two pairs, and a key left without a value at the end is dropped.
    while (in >> key >> value) {
        const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (found != keys.end()) {
            // Replacing in place keeps each key single in the text; appending "synch 1" after
            // "synch 0" would define it twice.
            found->second = value;
        } else {
            // Keys outside the required set, such as "make_window", reach the manager this way.
            keys.emplace_back(key, value);
        }
    }
    std::string text = "gfx {";
    for (const auto& [k, v] : keys) text += " " + k + " " + v;
    return text + " }\ninfo { gfxbase " + std::to_string(infoBase) + " gfxstat " + std::to_string(infoStat) +
           " }\ncontext { type \"iotest.ctx\" param { } }\n";
}

class GfxEngTest : public IoTest {
protected:
    v3d_CUtilPtr<v3d_CModIoGfxEng> MakeGfx(const std::string& extra, int infoBase = 1, int infoStat = 1) {
        // Gives up the references to the actors of an earlier call first, because the new ones are
        // made under the same names, "ctx" and "info".
        ctx = nullptr;
        info = nullptr;
        Config(GfxConfig(extra, infoBase, infoStat));
        ctx = Make(
            "mod_io.ctx",
            "name \"ctx\" src_actor \"\" src_cmd \"\" extconfig_actor \"config\" extconfig_entry_param \"context\"");
        info = MakeAs<v3d_CModIoInfoCollect>("mod_io.infocollect", "name \"info\"");
        // Emptied after the context and collector are made and before the holder is, so both
        // records start with the holder's own first line.
        DriverLog().clear();
        rec.infos.clear();
        return MakeAs<v3d_CModIoGfxEng>("mod_io.gfxeng", kGfxActor, "gfx");
    }
    std::string Text() const { return std::string(info->GetCollector()->m_Text.View()); }

    v3d_FrmActorPtr ctx;
    v3d_CUtilPtr<v3d_CModIoInfoCollect> info;
};

TEST_F(GfxEngTest, SetUpInitialisesTheManagerCreatesTheDriverAndListsTheModesAfterwards) {
    const auto gfx = MakeGfx("synch 1 nobatchobj 1 fullscreen 1");
    ASSERT_TRUE(gfx->GetEngine());
    // 0x2 full screen, 0x20 vertical sync, 0x100 no prepared batches.
    const std::vector<std::string> driverCalls = {
        "gfxmgr Init cfg.qlm scope=level param=gfx_param ctx=yes",
        "gfxmgr CreateGfxEng cfg.qlm|1,5 flags=290 320x200x32 f=60 ms=2",
        "gfxmgr EnumModes",
    };
    // The flags add up as 2 + 32 + 256 = 290. The enumeration comes last because "reportfullscr"
    // is 0 here; with 1 it moves before the creation.
    EXPECT_EQ(DriverLog(), driverCalls);
    const std::vector<std::string> infos = {
        "cfg.qlm|1,5: Creating the GfxMgr.",
        "cfg.qlm|1,5: Initializing the GfxMgr.",
        "cfg.qlm|1,5: Fullscreen gfx fullscreen mode enumeration not enabled.",
        "cfg.qlm|1,5: Creating a GfxEng.",
        "cfg.qlm|1,5: GfxEng creation done.",
        "gfx: GfxDrvKind: \"Recorder\"",
        "gfx: GfxDrvDetails: \"\"",
    };
    EXPECT_EQ(Infos(), infos);
    // The list is filled although the report was off: the setting governs the messages and the
    // moment, not whether the modes are known.
    ASSERT_EQ(gfx->GetFullscreenModes().size(), 2u);
    EXPECT_EQ(gfx->GetFullscreenModes()[1].width, 800);
    EXPECT_EQ(gfx->objCall("t", nullptr, "get_gfxengobj").Get(), FakeGfxMgr::lastEngine.Get());
    EXPECT_EQ(gfx->objCall("t", nullptr, "get_gfxmgrobj").Get(), gfx->GetManager());
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_EQ(gfx->GetActorState(), v3d_FrmActorState::Deactive);
}

TEST_F(GfxEngTest, TheModeReportListsEachModeBeforeTheDriverIsMade) {
    MakeGfx("reportfullscr 1");
    const std::vector<std::string> expected = {
        "gfx: Enumerating fullscreen modes.",
        "gfx: Enumerated 2 gfx fullscreen modes.",
        "gfx: Found gfx fullscreen device \"Adapter A\" mode 640x480x32x0.",
        "gfx: Found gfx fullscreen device \"Adapter A\" mode 800x600x16x60.",
        "cfg.qlm|1,5: Creating a GfxEng.",
    };
    const std::vector<std::string> infos = Infos();
    ASSERT_GE(infos.size(), 7u);
    // The first two messages are the creation and initialisation of the manager, so the report
    // occupies places 2 to 6 and the driver's creation closes the range.
    EXPECT_EQ(std::vector<std::string>(infos.begin() + 2, infos.begin() + 7), expected);
    EXPECT_EQ(DriverLog()[1], "gfxmgr EnumModes");

    // Set before the second holder is made, since the enumeration runs while it is being set up.
    // The failure message is at place 3, after the two manager messages and "Enumerating
    // fullscreen modes."
    FakeGfxMgr::enumFails = true;
    MakeGfx("reportfullscr 1");
    ASSERT_GE(Infos().size(), 4u);
    EXPECT_EQ(Infos()[3], "gfx: Fullscreen gfx fullscreen mode enumeration not possible.");
}

TEST_F(GfxEngTest, EndRenderEndsTheTargetBeforePresentingAndTheOtherCommandsReachTheDriver) {
    const auto gfx = MakeGfx("");
    GfxRecorder& engine = *FakeGfxMgr::lastEngine;
    // Drops whatever set-up recorded, so the comparison covers the three commands below and
    // nothing else.
    engine.calls.clear();
    gfx->call("t", nullptr, "end_render");
    gfx->call("t", nullptr, "store_next_screenshot");
    gfx->callStr("t", nullptr, "userfunc", "wire_on");
    const std::vector<std::string> expected = {"EndTarget()", "EndRender()", "StoreNextScreenshot()",
                                               "Command(\"wire_on\")"};
    EXPECT_EQ(engine.calls, expected);
    // Presenting is part of "end_render"; there is no command for it alone, and asking for one is
    // reported as unknown.
    gfx->call("t", nullptr, "present");
    EXPECT_EQ(rec.LastCode(), "frm/actor/frm_actor_.unknown_cmd");
}

TEST_F(GfxEngTest, UpdateInfoWritesTheDriverLinesAndTheCountersAndZeroesThem) {
    const auto gfx = MakeGfx("");
    // A reference into the recorder, so the values written here are the ones the holder reads and
    // zeroes at its next "update_info".
    v3d_CDrvGfxStats& stats = FakeGfxMgr::lastEngine->stats;
    stats.batches = {12, 3};
    stats.vertices = {40000, 4};
    // Larger than a 32-bit integer can hold, so the line is right only if the total stays wider
    // all the way from counter to text.
    stats.primitives = {5000000000, 1};
    stats.packets = {7, 0};
    stats.buffers = {2, 1};
    gfx->call("t", nullptr, "update_info");
    EXPECT_EQ(Text(),
              "win32 Recorder\n\n640x480x32\n"
              " tot/costly  bat=12/3 vtx=40000/4 prim=5000000000/1 pck=7/0 buf=2/1\n");
    info->GetCollector()->m_Text.Reset();
    // One counter is set again and the rest are left alone; their zeros in the next line show that
    // the first update cleared them.
    stats.vertices.total = 9;
    gfx->call("t", nullptr, "update_info");
    EXPECT_EQ(Text(), "win32 Recorder\n\n640x480x32\n tot/costly  bat=0/0 vtx=9/0 prim=0/0 pck=0/0 buf=0/0\n")
        << "only what was counted since the last line";

    info->GetCollector()->m_Text.Reset();
    gfx->call("t", nullptr, "set_info_base_off");
    gfx->call("t", nullptr, "set_info_stat_off");
    gfx->call("t", nullptr, "update_info");
    EXPECT_EQ(Text(), "");
    gfx->call("t", nullptr, "set_info_stat_on");
    gfx->call("t", nullptr, "update_info");
    // The basic lines are still off, so the counter line stands alone.
    EXPECT_EQ(Text(), " tot/costly  bat=0/0 vtx=0/0 prim=0/0 pck=0/0 buf=0/0\n");
}

TEST_F(GfxEngTest, TheInformationFlagsStartAsTheirEntriesSay) {
    const struct {
        int base;
        // The 5 checks that a value other than 0 counts as on, not 1 alone. The pairs also differ
        // in both directions, so swapped entries would fail.
        int stat;
    } cases[] = {{0, 0}, {1, 0}, {0, 5}};
    for (const auto& c : cases) {
        const auto gfx = MakeGfx("", c.base, c.stat);
        EXPECT_EQ(gfx->IsInfoBaseOn(), c.base != 0);
        EXPECT_EQ(gfx->IsInfoStatOn(), c.stat != 0);
    }
}

TEST_F(GfxEngTest, WithoutManagerOrDriverTheCommandsDoNothingAndTheKindIsEmpty) {
    auto gfx = MakeGfx("");
    FakeGfxMgr::answerNoEngine = true;
    // Releases the old holder before the new one is made. Without this line the assignment below
    // would let it go only after `MakeGfx` had returned, with two holders of one name alive
    // meanwhile.
    gfx = nullptr;
    gfx = MakeGfx("");
    EXPECT_TRUE(gfx->GetManager());
    EXPECT_FALSE(gfx->objCall("t", nullptr, "get_gfxengobj"));
    ASSERT_FALSE(DriverLog().empty());
    EXPECT_EQ(DriverLog().back(), "gfxmgr EnumModes") << "the modes are listed even so";
    EXPECT_EQ(Infos().back(), "gfx: GfxDrvDetails: \"\"");
    for (const char* cmd : {"end_render", "store_next_screenshot", "update_info"}) gfx->call("t", nullptr, cmd);
    gfx->callStr("t", nullptr, "userfunc", "wire_on");
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(rec.ErrorCount(), 0);

    rec.infos.clear();
    // With no configuration actor the type is empty, so the manager is neither made nor
    // initialised. The expected messages therefore lack the "Initializing" line, and the kind and
    // details are empty.
    const auto bare = MakeAs<v3d_CModIoGfxEng>(
        "mod_io.gfxeng",
        "name \"g2\" ctx \"\" extconfig_actor \"\" extconfig_entry_param \"\" extconfig_entry_info_base \"\" "
        "extconfig_entry_info_stat \"\"",
        "g2");
    EXPECT_FALSE(bare->GetManager());
    const std::vector<std::string> expected = {"Creating the GfxMgr.", "g2: GfxDrvKind: \"\"",
                                               "g2: GfxDrvDetails: \"\""};
    EXPECT_EQ(Infos(), expected);
    bare->call("t", nullptr, "end_render");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(GfxEngTest, AManagerTypeOfAnotherClassIsReportedAndNotKept) {
    // The type exists and can be created, but it is a network driver. The holder has to end up
    // without a manager and with exactly one error.
    const auto gfx = MakeGfx("type \"iotest.neteng\"");
    EXPECT_FALSE(gfx->GetManager());
    EXPECT_EQ(Codes(), std::vector<std::string>{"comp/core/comp_obj.factory.wrong_type"});
}

}  // namespace
