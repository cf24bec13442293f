// What the focus tests share: the world-query scene (an engine state whose instances show models that
// the model builder makes, with collision trees) under the game's modules, a state actor "world"
// answering that state, a camera actor "camera" looking along +y, a test character that can be made
// busy, a story port that plays criterion and action scripts from a table, and items made from
// configuration text with their interaction tables in memory.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_character.h"
#include "game/focus/focus_field_manager.h"
#include "game/nav/nav_scene.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "mod/core/module.h"
#include "mod/engobj/module.h"
#include "mod/quilm/module.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

/// Answers "get_stateobj" with the scene's state.
class WorldActor final : public v3d_CFrmActor {
public:
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_stateobj") return state;
        return v3d_CFrmActor::objCall(info, sender, cmd);
    }
    v3d_FrmObjPtr state;
    v3d_CFrmAdminEntry entry;
};

/// A camera at a transformation with a 90-degree perspective (near 0.1, far 100), looking along its
/// local +z with its local -y up.
class CameraActor final : public v3d_CFrmActor {
public:
    v3d_FrmTranslQuatf translquatfCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd == "get_totaltransf") return transf;
        return v3d_CFrmActor::translquatfCall(info, sender, cmd);
    }
    v3d_FrmMat4x4f mat4x4fCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd != "get_proj") return v3d_CFrmActor::mat4x4fCall(info, sender, cmd);
        const float n = 0.1f, f = 100.0f;
        return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (f - n), -2 * f * n / (f - n), 0, 0, 1, 0}};
    }
    /// At p, looking along world +y with world +z up.
    void LookAlongY(const Vec3& p) {
        const float h = std::sqrt(0.5f);
        transf = {p, {-h, 0, 0, h}};
    }
    v3d_FrmTranslQuatf transf{{0, 0, 0}, {0, 0, 0, 1}};
    v3d_CFrmAdminEntry entry;
};

/// A character as the focus sees one: a focusable object that may be busy, and counts its halts.
class TestCharacter final : public focus::FocusBase, public focus::FocusCharacter {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
    bool IsFreeToAct() const override { return free; }
    void HaltMotion() override { ++halts; }
    zt_CModMetaStateEngine* GetMetaStateEngine() const override { return nullptr; }
    v3d_CFrmActor* GetMotionActor() const override { return nullptr; }

    bool free = true;
    int halts = 0;
};

class TestMainCharacter final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return character; }
    v3d_CFrmActor* character = nullptr;
};

/// Criterion and action scripts by the script object's id: a criterion's outcome, and which action
/// scripts were started.
class TestStory final : public base::StoryPort {
public:
    CriterionRun RunCriterionScript(v3d_CFrmActor* object) override {
        const auto* data = dynamic_cast<world::DataObjectBase*>(object);
        if (data == nullptr) return {};
        ++criterionRuns;
        const auto found = criteria.find(data->GetIdentity().Get());
        return found != criteria.end() ? found->second : CriterionRun{};
    }
    bool StartActionScript(v3d_CFrmActor* object) override {
        const auto* data = dynamic_cast<world::DataObjectBase*>(object);
        if (data == nullptr || !actions.contains(data->GetIdentity().Get())) return false;
        started.push_back(data->GetIdentity().Get());
        return true;
    }
    std::map<int, CriterionRun> criteria;
    std::map<int, bool> actions;
    std::vector<int> started;
    int criterionRuns = 0;
};

/// A data object standing for a script object.
class TestScript final : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
};

class FocusTest : public NavSceneTest {
protected:
    FocusTest() {
        base::ResetGameBase();
        world::PositionBase::ResetInstanceMap();
        frm = new v3d_CFrmEnv;
        frm->SetMsgHandler(rec.Handler());
        frm->SetResMgr(resMgr.Get());
        frm->SetMemStack(stack.Get());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "mod_core", v3d_ModCoreEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_qlm", v3d_ModQlmEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engobj", v3d_ModEngObjEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        frm->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(frm.Get());
        scope->SetName("level");
        world = new WorldActor;
        world->SetEnv(frm.Get());
        world->SetName("world");
        world->state = state.Get();
        scope->Register("fixture", world->entry, "world", world.Get());
        camera = new CameraActor;
        camera->SetEnv(frm.Get());
        camera->SetName("camera");
        camera->LookAlongY({0, -3, 1.5f});
        scope->Register("fixture", camera->entry, "camera", camera.Get());
        base::GamePort<base::StoryPort>::Set(&story);
        base::GamePort<base::MainCharacterPort>::Set(&mainCharacter);
    }
    ~FocusTest() override {
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        character = nullptr;
        field = nullptr;
        base::ResetGameBase();
        world::PositionBase::ResetInstanceMap();
    }

    /// The text read as a chunk with positions "cfg.qlm|line,column".
    v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> s = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        s->Write(static_cast<int>(text.size()), text.data());
        s->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", s.Get(), true, encoding, chunk);
        return chunk;
    }
    v3d_FrmActorPtr Make(const char* type, std::string_view config, const char* info = "made") {
        const v3d_CUtilQlmChunkPtr param = Chunk(config);
        v3d_FrmActorPtr actor = v3d_FrmCreateActor(frm.Get(), info, type, scope.Get(), param.Get());
        if (actor) made.push_back(actor);
        return actor;
    }

    /// The focus field manager of the fixture's scene: normal field 10 m wide open (2 rad), 2 m above
    /// and 1 below the character's feet; search field 20 m.
    focus::FocusFieldManager& MakeField(const char* nearAngle = "2.0") {
        const std::string config = std::string(R"(name "focusfield" focusmesh "" state "world" viewportname "camera"
            near_focus 10.0 near_angle )") +
                                   nearAngle + R"( near_field_over 2.0 near_field_under 1.0
            far_focus 20.0 far_angle 2.0 far_field_over 2.0 far_field_under 1.0
            lookat_delay 2.0 lookat_delay_rand 0.0 lookat_ignore_time 5.0)";
        field = dynamic_cast<focus::FocusFieldManager*>(Make("mod_engobj_zantor.focusfieldmanager", config).Get());
        EXPECT_NE(field, nullptr);
        return *field;
    }

    /// A position actor named name over a new enabled position of the state at p.
    v3d_CEngPos* PositionActor(const std::string& name, const Vec3& p) {
        v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("test", name.c_str());
        pos->SetEnable(true);
        pos->SetTransf({p, {0, 0, 0, 1}});
        const v3d_FrmActorPtr actor = Make("mod_engobj.pos", "name \"" + name + "\"", name.c_str());
        actor->callObj("test", nullptr, "set_posobj", pos.Get());
        positions.push_back(pos);
        return pos.Get();
    }

    /// The character at the origin, facing +y, made the main character of the port and the field.
    TestCharacter& MakeCharacter(int id = 100100) {
        PositionActor("hero_pos", {0, 0, 0});
        character = new TestCharacter;
        character->SetEnv(frm.Get());
        character->InitActor(scope.Get(),
                             Chunk("id " + std::to_string(id) +
                                   " selectpos_actor \"hero_pos\" focusfieldmanager \"focusfield\" it_res \"\"")
                                 .Get());
        mainCharacter.character = character.Get();
        if (field != nullptr) field->callActor("test", nullptr, "set_main_char", character.Get());
        return *character;
    }

    /// An item of the id standing at p with the interaction table resource (written when text given).
    focus::FocusBase* MakeItem(int id, const Vec3& p, const std::string& table) {
        const std::string pos = "item_pos_" + std::to_string(id);
        PositionActor(pos, p);
        const v3d_FrmActorPtr item =
            Make("mod_engobj_zantor.item", "id " + std::to_string(id) + " selectpos_actor \"" + pos +
                                               "\" focusfieldmanager \"focusfield\" it_res \"" + table + "\"");
        return dynamic_cast<focus::FocusBase*>(item.Get());
    }

    /// A script object of the id.
    void MakeScript(int id) {
        v3d_CUtilPtr<TestScript> script = new TestScript;
        script->SetEnv(frm.Get());
        script->InitActor(scope.Get(), Chunk("id " + std::to_string(id)).Get());
        made.push_back(script.Get());
    }

    void PutTable(const std::string& name, std::string_view text) {
        resMgr->Put(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    void Update(float frameTime = 0.1f) {
        field->Action(frameTime);
        field->call("test", nullptr, "update");
    }

    std::vector<std::string> TakeCodes() {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        rec.errors.clear();
        return codes;
    }

    v3d_CUtilPtr<v3d_CFrmEnv> frm;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<WorldActor> world;
    v3d_CUtilPtr<CameraActor> camera;
    std::vector<v3d_FrmActorPtr> made;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    v3d_CUtilPtr<TestCharacter> character;
    focus::FocusFieldManager* field = nullptr;
    TestStory story;
    TestMainCharacter mainCharacter;
};

/// A table of one interaction of the action script, in the category, with the icon.
inline std::string OneInteraction(int action, const char* category = "use",
                                  const char* icon = "art/gui/textures/actionicons/icon_open.png") {
    return "interactiontable { actionscript " + std::to_string(action) + " actiondesc 100900 visualres \"" + icon +
           "\" category \"" + category + "\" }\n";
}

}  // namespace
