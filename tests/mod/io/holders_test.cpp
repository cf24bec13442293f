/*
 * Tests the actors that hold a network driver, a window context and a sound driver. Each test
 * loads a configuration text, makes holders that pick their section by entry name, and asks them
 * for the driver with a "get_..." command. What the fakes wrote to the shared log shows whether a
 * driver was set up and with which arguments, while the error codes show what was reported. Logs
 * are compared whole, so they are cleared before the step under test.
 */
#include "mod/io/ctx.h"
#include "mod/io/io_fixture.h"
#include "mod/io/net_eng.h"
#include "mod/io/sound_eng.h"

namespace {

using HoldersTest = IoTest;

// The sections vary one thing at a time: switched off, empty type, and a type of another driver
// class. Those without "enable" rely on its default. The tags end up in the drivers' log lines and
// show which section was passed on.
constexpr const char* kDriverConfig = R"(
    net { enable 1 type "iotest.neteng" param { tag "net_param" } }
    net_off { enable 0 type "iotest.neteng" param { tag "net_param" } }
    net_none { type "" param { } }
    net_wrong { type "iotest.soundeng" param { } }
    context { type "iotest.ctx" param { tag "ctx_param" } }
    sound { type "iotest.soundeng" param { tag "sound_param" } }
    sound_off { enable 0 type "iotest.soundeng" param { tag "sound_param" } }
)";

// Builds a holder description that differs in the configuration entry alone; the actor's own name
// stays "net" for all cases.
std::string NetChunk(const char* entry) {
    return std::string("name \"net\" extconfig_actor \"config\" extconfig_entry_param \"") + entry + "\"";
}

TEST_F(HoldersTest, TheNetworkHolderMakesItsDriverOnlyWhenEnabledWithAType) {
    Config(kDriverConfig);
    const struct {
        const char* entry;
        bool held;
        std::vector<std::string> codes;
    } cases[] = {
        {"net", true, {}},
        {"net_off", false, {}},
        {"net_none", false, {}},
        {"net_wrong", false, {"comp/core/comp_obj.factory.wrong_type"}},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each case, since the checks below compare their full
        // content.
        DriverLog().clear();
        rec.errors.clear();
        const v3d_FrmActorPtr holder = Make("mod_io.neteng", NetChunk(c.entry), "net");
        ASSERT_TRUE(holder) << c.entry;
        // The driver is checked twice, for presence and for its class, so a kept driver of the
        // wrong class would not pass as a missing one.
        const v3d_FrmObjPtr driver = holder->objCall("t", nullptr, "get_netengobj");
        EXPECT_EQ(driver != nullptr, c.held) << c.entry;
        EXPECT_EQ(dynamic_cast<v3d_CDrvNetEng*>(driver.Get()) != nullptr, c.held) << c.entry;
        EXPECT_EQ(Codes(), c.codes) << c.entry;
        const std::vector<std::string> inits =
            c.held ? std::vector<std::string>{"net Init cfg.qlm scope=level param=net_param"}
                   : std::vector<std::string>{};
        EXPECT_EQ(DriverLog(), inits) << c.entry;
        EXPECT_EQ(holder->GetActorState(), v3d_FrmActorState::Deactive);
        // The holder is registered under its name even in the cases where it holds no driver.
        EXPECT_EQ(scope->FindActor("net"), holder.Get());
    }
}

TEST_F(HoldersTest, WithoutAConfigurationActorEverySettingIsItsDefaultWithoutAReport) {
    const v3d_FrmActorPtr net = Make("mod_io.neteng", "name \"n\" extconfig_actor \"\" extconfig_entry_param \"net\"");
    EXPECT_FALSE(net->objCall("t", nullptr, "get_netengobj"));
    const v3d_FrmActorPtr sound =
        Make("mod_io.soundeng", "name \"s\" ctx \"\" extconfig_actor \"\" extconfig_entry_param \"sound\"");
    EXPECT_FALSE(sound->objCall("t", nullptr, "get_soundengobj"));
    // Unlike the disabled case, the sound holder here becomes active; the empty type is what keeps
    // it from creating a driver.
    EXPECT_TRUE(sound->IsActive()) << "enabled by default, but without a type nothing is made";
    EXPECT_EQ(rec.ErrorCount(), 0);
    EXPECT_TRUE(DriverLog().empty());

    // An empty actor name means "no configuration" and is silent, while a name that finds no actor
    // is an error.
    Make("mod_io.neteng", "name \"m\" extconfig_actor \"absent\" extconfig_entry_param \"net\"");
    EXPECT_EQ(Codes(), std::vector<std::string>{"frm/actor/frm_admin.name_not_found"});
}

TEST_F(HoldersTest, TheContextHolderPrefersAnExternalContextAndStillInitialisesIt) {
    Config(kDriverConfig);
    const v3d_FrmActorPtr first =
        Make("mod_io.ctx",
             "name \"ctx\" src_actor \"\" src_cmd \"\" extconfig_actor \"config\" extconfig_entry_param \"context\"");
    const v3d_FrmObjPtr made = first->objCall("t", nullptr, "get_ctxobj");
    ASSERT_NE(dynamic_cast<v3d_CDrvCtx*>(made.Get()), nullptr);
    EXPECT_TRUE(first->IsActive());

    // Removes the first holder's set-up line, so the line expected below can only come from the
    // second holder.
    DriverLog().clear();
    const v3d_FrmActorPtr second =
        Make("mod_io.ctx",
             "name \"ctx2\" src_actor \"ctx\" src_cmd \"get_ctxobj\" extconfig_actor \"config\" "
             "extconfig_entry_param \"context\"");
    // Both holders give out the same object, yet it is initialised again with the second holder's
    // settings.
    EXPECT_EQ(second->objCall("t", nullptr, "get_ctxobj").Get(), made.Get()) << "nothing new is created";
    EXPECT_EQ(DriverLog(), std::vector<std::string>{"ctx Init cfg.qlm scope=level param=ctx_param"});
    EXPECT_EQ(rec.ErrorCount(), 0);

    DriverLog().clear();
    // Each holder pumps the context it holds, so the shared one is pumped twice, once per
    // `Action`.
    second->Action(0.5f);
    first->Action(0.5f);
    EXPECT_EQ(DriverLog(), (std::vector<std::string>{"ctx PumpMessages", "ctx PumpMessages"}));
}

TEST_F(HoldersTest, AContextHolderWithoutAnyContextSaysSoAndBecomesActive) {
    // A probe that exists but gives no context when asked, for the second case: a named source
    // without a usable answer ends in the same error as no source at all.
    AddProbe("not_a_ctx");
    const struct {
        const char* chunk;
        std::vector<std::string> codes;
    } cases[] = {
        {"name \"a\" src_actor \"\" src_cmd \"\" extconfig_actor \"\" extconfig_entry_param \"\"",
         {"mod/io/mod_io_ctx.no_ctx_driver"}},
        {"name \"b\" src_actor \"not_a_ctx\" src_cmd \"get_ctxobj\" extconfig_actor \"\" extconfig_entry_param \"\"",
         {"mod/io/mod_io_ctx.no_ctx_driver"}},
    };
    for (const auto& c : cases) {
        rec.errors.clear();
        const v3d_FrmActorPtr holder = Make("mod_io.ctx", c.chunk, "ctx");
        EXPECT_EQ(Codes(), c.codes) << c.chunk;
        EXPECT_EQ(rec.errors.back().msg.FormatText(),
                  "cfg.qlm: No context driver specified and no external context available.");
        EXPECT_TRUE(holder->IsActive());
        // With no context to pump, the action must pass without touching one.
        holder->Action(0.1f);
        EXPECT_FALSE(holder->objCall("t", nullptr, "get_ctxobj"));
    }
}

TEST_F(HoldersTest, ADisabledSoundHolderAsksNothingOfItsContextActor) {
    Config(kDriverConfig);
    // The probe stands in for the context actor and records being asked, which makes an unwanted
    // request visible in the call log.
    AddProbe("ctx");
    Make("mod_io.soundeng", "name \"s\" ctx \"ctx\" extconfig_actor \"config\" extconfig_entry_param \"sound_off\"");
    // Nothing was asked, so the holder looks at "enable" before it turns to the context actor.
    EXPECT_TRUE(CallLog().empty());
    EXPECT_TRUE(DriverLog().empty());

    const v3d_FrmActorPtr sound =
        Make("mod_io.soundeng", "name \"t\" ctx \"ctx\" extconfig_actor \"config\" extconfig_entry_param \"sound\"");
    EXPECT_EQ(CallLog(), std::vector<std::string>{"ctx objCall made get_ctxobj"});
    // The probe supplies no context, and the driver is still made and set up, with "ctx=none".
    EXPECT_EQ(DriverLog(), std::vector<std::string>{"sound Init cfg.qlm scope=level param=sound_param ctx=none"});
    EXPECT_TRUE(sound->IsActive());
    EXPECT_NE(dynamic_cast<v3d_CDrvSoundEng*>(sound->objCall("t", nullptr, "get_soundengobj").Get()), nullptr);
    sound->Action(0.1f);
    EXPECT_EQ(DriverLog().back(), "sound Update");
}

TEST_F(HoldersTest, TheSoundDriverGetsTheWindowContextOfItsContextActor) {
    Config(kDriverConfig);
    const v3d_FrmActorPtr ctx =
        Make("mod_io.ctx",
             "name \"ctx\" src_actor \"\" src_cmd \"\" extconfig_actor \"config\" extconfig_entry_param \"context\"");
    // Drops the context's own `Init` line, which would otherwise precede the sound driver's.
    DriverLog().clear();
    Make("mod_io.soundeng", "name \"s\" ctx \"ctx\" extconfig_actor \"config\" extconfig_entry_param \"sound\"");
    EXPECT_EQ(DriverLog(), std::vector<std::string>{"sound Init cfg.qlm scope=level param=sound_param ctx=yes"});
}

}  // namespace
