// What the tests of positioned objects, the position register and modes share: the engine object
// module's test set-up (an engine state, the state actor "world", recorded reports) with the game's
// world module registered as "mod_engobj_zantor", a positioned and a plain data object class of the
// tests ("gametest.positioned", "gametest.plain"), position holders made from real engine actors, and a clean slate of
// game singletons for every test.
//
//     class MyTest : public PositionsTest {};
//     TEST_F(MyTest, Moves) { auto holder = Holder("h", NewPos("p")); auto obj = Positioned(100001, "h"); ... }
#pragma once

#include <string>
#include <vector>

#include "app/game/modules.h"
#include "game/base/reset.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "game/world/position_register.h"
#include "game/world/save_game.h"
#include "mod/engobj/engobj_fixture.h"

namespace {

using Pos = v3d_CUtilPtr<v3d_CEngPos>;

/// The smallest positioned data object: an id and a position actor.
class TestPositioned final : public world::PositionBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
};

/// A data object that stands nowhere.
class TestPlain final : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
};

constexpr v3d_CompTableEntry kGameTestComps[] = {
    v3d_CompEntry<TestPositioned>("positioned"),
    v3d_CompEntry<TestPlain>("plain"),
};

v3d_CCompModuleEntry* GameTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("gametest", kGameTestComps);
    return module.Admit(buildTag);
}

class PositionsTest : public EngObjTest {
protected:
    PositionsTest() {
        Reset();
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "gametest", GameTestModule, nullptr);
        manager = Make("mod_engobj_zantor.objectmanager", "name \"objectmanager\"", "objectmanager");
    }
    ~PositionsTest() override {
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        manager = nullptr;
        Reset();
    }

    static void Reset() {
        base::ResetGameBase();
        world::PositionBase::ResetInstanceMap();
    }
    static world::PositionRegister& Register() { return *world::PositionRegister::Get(); }

    /// A position of the fixture's state at the place, enabled.
    v3d_CUtilPtr<v3d_CEngPos> NewPos(const char* name, float x = 0, float y = 0, float z = 0) {
        v3d_CUtilPtr<v3d_CEngPos> p = state->NewPos("test", name);
        p->SetEnable(true);
        p->SetTransf(Moved(x, y, z));
        return p;
    }
    static v3d_EngTranslQuatf Moved(float x, float y, float z) { return {{x, y, z}, {0, 0, 0, 1}}; }

    /// An engine position actor ("mod_engobj.pos") named name, bound to the position.
    v3d_FrmActorPtr Holder(const char* name, v3d_CEngPos* position) {
        v3d_FrmActorPtr actor = Make("mod_engobj.pos", std::string("name \"") + name + "\"", name);
        actor->callObj("test", nullptr, "set_posobj", position);
        made.push_back(actor);
        return actor;
    }
    /// A positioned object of the id on the named position actor (none for an empty name).
    v3d_CUtilPtr<world::PositionBase> Positioned(int id, const char* posActor) {
        std::string config = "id " + std::to_string(id);
        if (*posActor != 0) config += std::string(" selectpos_actor \"") + posActor + "\"";
        v3d_FrmActorPtr actor = Make("gametest.positioned", config, "positioned");
        made.push_back(actor);
        return dynamic_cast<world::PositionBase*>(actor.Get());
    }

    /// The ints or floats of a saved field, empty when it is missing.
    static std::vector<int> Ints(const world::SaveGame& save, const char* name) {
        const v3d_CUtilQlmField* field = save.FindField(name);
        return field == nullptr
                   ? std::vector<int>{}
                   : std::vector<int>(field->m_Ints.GetData(), field->m_Ints.GetData() + field->m_Ints.GetCount());
    }
    static std::vector<float> Floats(const world::SaveGame& save, const char* name) {
        const v3d_CUtilQlmField* field = save.FindField(name);
        return field == nullptr ? std::vector<float>{}
                                : std::vector<float>(field->m_Floats.GetData(),
                                                     field->m_Floats.GetData() + field->m_Floats.GetCount());
    }

    /// A load over the Quilm text.
    v3d_CUtilPtr<world::SaveGame> Saved(std::string_view text) { return new world::SaveGame(Chunk(text), 1); }

    /// The object manager, placed in the scope as configuration places it.
    v3d_FrmActorPtr manager;
    std::vector<v3d_FrmActorPtr> made;
};

}  // namespace
