// The light source over a real engine state and the standard shader module: its instance, channel
// modes and shader, when a change rebuilds the shader and when it only retargets the modes, saving
// and loading, and tear-down.
#include "game/world/light_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "eng/shader_std/module.h"
#include "mod/engbase/module.h"
#include "positions_fixture.h"

namespace {

class LightSourceTest : public PositionsTest {
protected:
    LightSourceTest() {
        disp->Admit(rec.Handler(), "shell", "eng_shader_std", v3d_EngShaderStdEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engbase", v3d_ModEngBaseEntry, nullptr);
        made.push_back(Make("mod_engbase.stdgfxbatchmgr", "name \"batches\"", "batches"));
        made.push_back(Make("mod_engbase.stdshaderprogfactory", "name \"progs\"", "progs"));
        rec.errors.clear();
    }

    static std::string Config(int id, const std::string& more = "range 8. multiplier 2.") {
        return "id " + std::to_string(id) + " state \"world\" " + more +
               " basecolor_red 1. basecolor_green 0.5 basecolor_blue 0.25"
               " method_mask 0 method_mark 0 method_unmark 0 method_paint 0 method_pre 0 exclude_mask 0"
               " xpos 1. ypos 2. zpos 3. xrot 0. yrot 0. zrot 0."
               " bitmapparser_path \"\" texfactory_path \"\" shaderprogfactory_path \"progs\""
               " gfxbatchmgr_path \"batches\" shaderfactory_path \"\"";
    }

    world::LightSource* Light(int id, const std::string& more = "range 8. multiplier 2.") {
        v3d_FrmActorPtr actor = Make("mod_engobj_zantor.lightsource", Config(id, more), "light");
        made.push_back(actor);
        return dynamic_cast<world::LightSource*>(actor.Get());
    }

    /// Each channel mode's target against the wanted colour × multiplier / M.
    static void ExpectTargets(const world::LightSource& light, float r, float g, float b, float mul) {
        const float want[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) {
            ASSERT_NE(light.GetMode(c), nullptr);
            EXPECT_NEAR(light.GetMode(c)->GetTarget(), 1.0f - want[c] * mul / light.GetMaxMultiplier(), 1e-6f) << c;
        }
    }
};

TEST_F(LightSourceTest, AConfiguredLightIsASimpleLightAtItsOwnPosition) {
    world::LightSource* light = Light(100300);
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(rec.errors.empty()) << (rec.errors.empty() ? "" : rec.errors[0].msg.FormatText().View());
    EXPECT_EQ(light->GetSettings().kind, world::LightSource::kSimple);
    EXPECT_EQ(light->GetMaxMultiplier(), 100.0f);
    ASSERT_NE(light->GetInst(), nullptr);
    EXPECT_NE(light->GetShader(), nullptr);
    EXPECT_EQ(light->GetInst()->GetShader(), light->GetShader());
    EXPECT_EQ(light->GetShaderBuilds(), 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(light->GetInst()->GetAnimModeAt(1 + c), light->GetMode(c));
    ExpectTargets(*light, 1.0f, 0.5f, 0.25f, 2.0f);
    // Set up at time 0: the modes are at their targets at once, before any step of the clock, so that
    // the first frame shows the light's colour, not its shader's full white; and they stay there.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(light->GetMode(c)->GetPhase(), light->GetMode(c)->GetTarget(), 1e-6f) << c;
    EXPECT_NEAR(light->GetMode(0)->GetPhase(), 0.98f, 1e-5f);
    state->AdvanceTime(0.01f);
    EXPECT_NEAR(light->GetMode(0)->GetPhase(), 0.98f, 1e-5f);

    ASSERT_NE(light->GetPosActor(), nullptr);
    EXPECT_EQ(v3d_FrmFindActorReq(scope.Get(), "test", "100300_pos"), light->GetPosActor());
    v3d_EngTranslQuatf at;
    light->GetTotalTransf(at);
    EXPECT_EQ(at.t, (v3d_CUtilVec3<float>{1, 2, 3}));
    EXPECT_EQ(light->GetInst()->GetPos(), light->GetEngPos().Get());
    EXPECT_EQ(world::ObjectManager::Get()->GetObject(world::Identity(100300)), light);
}

TEST_F(LightSourceTest, ChangesWithinTheMultiplierRebuildNoShader) {
    world::LightSource* light = Light(100301);
    ASSERT_NE(light, nullptr);
    v3d_CEngShader* first = light->GetShader();
    state->AdvanceTime(0.01f);  // at the configured colour
    const float vel = light->GetMode(0)->GetVel();

    light->SetColor(1.0f, 0.5f, 0.25f, 5.0f);  // the same colour: nothing at all
    EXPECT_EQ(light->GetShaderBuilds(), 1);
    EXPECT_EQ(light->GetMode(0)->GetVel(), vel);

    light->SetColor(0.2f, 0.2f, 0.2f, 2.0f);  // darker
    EXPECT_EQ(light->GetShaderBuilds(), 1);
    EXPECT_EQ(light->GetShader(), first);
    ExpectTargets(*light, 0.2f, 0.2f, 0.2f, 2.0f);
    EXPECT_NEAR(light->GetMode(0)->GetVel(), (0.996f - 0.98f) / 2.0f, 1e-5f);

    light->SetMultiplier(0.0f, 2.0f);  // every channel to phase 1 within 2 s
    ExpectTargets(*light, 0, 0, 0, 0);
    state->AdvanceTime(1.0f);
    EXPECT_NEAR(light->GetMode(1)->GetPhase(), 0.995f, 1e-5f);  // halfway from 0.99
    state->AdvanceTime(1.01f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(light->GetMode(c)->GetPhase(), 1.0f, 1e-5f);
    EXPECT_EQ(light->GetShaderBuilds(), 1);

    light->SetColor(-1.0f, 400.0f, 0.0f, 0.0f);  // brighter than M: rebuilt for the new M
    EXPECT_EQ(light->GetSettings().red, 0.0f);
    light->SetMultiplier(1.0f, 0.0f);
    EXPECT_EQ(light->GetShaderBuilds(), 2);
    EXPECT_EQ(light->GetMaxMultiplier(), 400.0f);
    ExpectTargets(*light, 0.0f, 400.0f, 0.0f, 1.0f);
    EXPECT_NEAR(light->GetMode(1)->GetTarget(), 0.0f, 1e-6f);
}

TEST_F(LightSourceTest, RangeZeroHasNoShaderUntilARangeReturns) {
    world::LightSource* light = Light(100302, "range 0. multiplier 1.");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetShader(), nullptr);
    EXPECT_EQ(light->GetInst()->GetShader(), nullptr);
    world::LightSource::Settings s = light->GetSettings();
    s.range = 5.0f;
    light->SetLight(s, 0.0f);
    EXPECT_NE(light->GetShader(), nullptr);
    EXPECT_EQ(light->GetInst()->GetShader(), light->GetShader());
    // Another kind takes other factories: the paint light nests a light.
    light->SetLightOfKind("paintlight", light->GetSettings(), 0.0f);
    EXPECT_EQ(light->GetSettings().kind, world::LightSource::kPaint);
    EXPECT_NE(light->GetShader(), nullptr);
    light->SetLightOfKind("SIMPLE", light->GetSettings(), 0.0f);
    EXPECT_EQ(light->GetSettings().kind, world::LightSource::kSimple);
    EXPECT_TRUE(rec.errors.empty()) << (rec.errors.empty() ? "" : rec.errors[0].msg.FormatText().View());
}

TEST_F(LightSourceTest, AGrownMultiplierSurvivesSaveAndLoad) {
    world::LightSource* light = Light(100303);
    ASSERT_NE(light, nullptr);
    light->SetMultiplier(300.0f, 1.0f);  // M grows to 300
    ASSERT_EQ(light->GetMaxMultiplier(), 300.0f);
    v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(QlmChunk_New(), 1);
    light->Save(*save);
    EXPECT_EQ(Floats(*save, "maxmul"), std::vector<float>{300.0f});
    EXPECT_EQ(Ints(*save, "type"), std::vector<int>{world::LightSource::kSimple});

    // A fresh light of the same configuration (M 100) takes the saved M, rebuilds and is at its colour
    // at once.
    world::LightSource* again = Light(100304);
    ASSERT_NE(again, nullptr);
    v3d_CEngShader* before = again->GetShader();
    again->Load(*save);
    EXPECT_EQ(again->GetMaxMultiplier(), 300.0f);
    EXPECT_EQ(again->GetShaderBuilds(), 2);
    EXPECT_NE(again->GetShader(), before);
    EXPECT_EQ(again->GetSettings(), light->GetSettings());
    ExpectTargets(*again, 1.0f, 0.5f, 0.25f, 300.0f);
    EXPECT_NEAR(again->GetMode(0)->GetPhase(), 0.0f, 1e-5f) << "before a step";
    state->AdvanceTime(0.002f);
    EXPECT_NEAR(again->GetMode(0)->GetPhase(), 0.0f, 1e-5f);

    // Only M differs from the light's own settings: still rebuilt and retargeted.
    v3d_CUtilPtr<world::SaveGame> onlyMax = Saved("maxmul 600.");
    again->Load(*onlyMax);
    EXPECT_EQ(again->GetMaxMultiplier(), 600.0f);
    EXPECT_EQ(again->GetShaderBuilds(), 3);
    ExpectTargets(*again, 1.0f, 0.5f, 0.25f, 300.0f);

    // A "maxmul" not above 0, fields without values and an empty save change nothing.
    for (const char* text : {"maxmul -5.", "maxmul 0.", "type bred multi", ""}) {
        again->Load(*Saved(text));
        EXPECT_EQ(again->GetMaxMultiplier(), 600.0f) << text;
        EXPECT_EQ(again->GetShaderBuilds(), 3) << text;
        EXPECT_EQ(again->GetSettings(), light->GetSettings()) << text;
    }
    // A "load" with another object is ignored.
    again->callObj("test", nullptr, "load", again->GetEngPos().Get());
    EXPECT_EQ(again->GetMaxMultiplier(), 600.0f);
}

TEST_F(LightSourceTest, BadDataIsReportedAtItsPlaceAndTheLightSurvives) {
    std::string config = Config(100307, "range \"far\" multiplier 2.");
    v3d_FrmActorPtr actor = Make("mod_engobj_zantor.lightsource", config + " colour 1", "light");
    made.push_back(actor);
    auto* light = dynamic_cast<world::LightSource*>(actor.Get());
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(rec.errors.size(), 2u);  // the wrong kind and the unknown key, each at its place
    for (const auto& e : rec.errors) EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg")) << e.msg.FormatText();
    // The range kept its default, which counts as 0: no shader yet.
    EXPECT_EQ(light->GetShader(), nullptr);
    ASSERT_NE(light->GetInst(), nullptr);

    // Damaged saves: values of the wrong kind are passed over; a kind outside 1 to 3 applies nothing.
    for (const char* text : {"type \"two\" bred \"x\" multi maxmul { }", "type 7 bred 2. range 4."}) {
        rec.errors.clear();
        light->Load(*Saved(text));
        EXPECT_EQ(light->GetMaxMultiplier(), 100.0f) << text;
        EXPECT_EQ(light->GetSettings().kind, world::LightSource::kSimple) << text;
        EXPECT_TRUE(rec.errors.empty()) << text;
    }
    light->SetColor(1, 1, 1, 1);
    light->SetMultiplier(2, 1);
    world::LightSource::Settings s = light->GetSettings();
    s.range = 3;
    light->SetLight(s, 0);
    EXPECT_NE(light->GetShader(), nullptr);
}

TEST_F(LightSourceTest, WithoutAStateTheLightIsInert) {
    for (const char* state : {"", "liar", "nobody"}) {
        rec.errors.clear();
        std::string config = Config(100305);
        config.replace(config.find("\"world\""), 7, std::string("\"") + state + "\"");
        v3d_FrmActorPtr actor = Make("mod_engobj_zantor.lightsource", config, "light");
        made.push_back(actor);
        auto* light = dynamic_cast<world::LightSource*>(actor.Get());
        ASSERT_NE(light, nullptr) << state;
        EXPECT_EQ(light->GetInst(), nullptr) << state;
        EXPECT_EQ(light->GetPosActor(), nullptr) << state;
        EXPECT_EQ(world::ObjectManager::Get()->GetObject(world::Identity(100305)), nullptr) << state;
        light->SetColor(1, 1, 1, 1);
        v3d_CUtilPtr<world::SaveGame> save = new world::SaveGame(QlmChunk_New(), 1);
        light->Save(*save);
        light->Load(*save);
    }
}

TEST_F(LightSourceTest, DoneActorEndsThePositionActor) {
    world::LightSource* light = Light(100306);
    ASSERT_NE(light, nullptr);
    v3d_CUtilEye<v3d_CFrmActor> pos(light->GetPosActor());
    ASSERT_NE(pos.Get(), nullptr);
    light->DoneActor();
    EXPECT_EQ(light->GetPosActor(), nullptr);
    EXPECT_EQ(light->GetEngPos().Get(), nullptr);
    EXPECT_EQ(light->GetInst()->GetShader(), nullptr);
    v3d_EngTranslQuatf at;
    light->GetTotalTransf(at);  // no position: the identity, without touching the ended actor
    light->SetColor(0.1f, 0.1f, 0.1f, 1.0f);
    std::erase_if(made, [&](const v3d_FrmActorPtr& a) { return a.Get() == light; });
}

}  // namespace
