// What the world's tests share: an environment whose reports are recorded, a module with the object
// manager's row and a configurable data object, configuration written as Quilm text, and a clean
// game floor before and after each case.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/reset.h"
#include "game/world/data_object.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

/// What the test objects did, in order: "update 5", "load 7 value=3", ...
std::vector<std::string>& WorldLog() {
    static std::vector<std::string> log;
    return log;
}

/// A data object that logs its updates and loads, saves "value" when it has one (non-zero) and runs
/// the case's own step inside `Update`.
class TestObject : public world::DataObjectBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Get("value", value, 0).Finish();
        SetActorState(v3d_FrmActorState::Active);
    }
    bool Update(float frameTime) override {
        WorldLog().push_back("update " + std::to_string(GetIdentity().Get()) + (frameTime == 0.01f ? " start" : ""));
        if (onUpdate) onUpdate(*this);
        return true;
    }
    void Save(world::SaveGame& save) override {
        if (value != 0) save.SetInt("value", value);
    }
    void Load(world::SaveGame& save) override {
        value = 0;
        save.ReadInt("value", value);
        WorldLog().push_back("load " + std::to_string(GetIdentity().Get()) + " value=" + std::to_string(value));
    }
    void DumpInfo(v3d_FrmLines& lines) override {
        lines.PushBack(v3d_CUtilStr(("value " + std::to_string(value)).c_str()));
    }

    int value = 0;
    std::function<void(TestObject&)> onUpdate;
};

constexpr v3d_CompTableEntry kWorldComponents[] = {
    v3d_CompInstanceEntry<world::ObjectManager>("objectmanager"),
    v3d_CompEntry<TestObject>("object"),
};

v3d_CCompModuleEntry* WorldModule(const char* buildTag) {
    static v3d_CCompTableModule module("world", kWorldComponents);
    return module.Admit(buildTag);
}

class WorldTest : public ::testing::Test {
protected:
    WorldTest() {
        base::ResetGameBase();
        WorldLog().clear();
        env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "shell", "world", WorldModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope = new v3d_CFrmAdmin;
        scope->SetEnv(env.Get());
        scope->SetName("level");
    }
    ~WorldTest() override {
        objects.clear();
        manager.Reset();
        base::ResetGameBase();
    }

    v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        return chunk;
    }

    v3d_FrmActorPtr Make(const char* type, std::string_view config, const char* info = "made") {
        const v3d_CUtilQlmChunkPtr param = Chunk(config);
        return v3d_FrmCreateActor(env.Get(), info, type, scope.Get(), param.Get());
    }

    /// The manager placed in the scope as configuration places it.
    world::ObjectManager* PlaceManager() {
        manager = Make("world.objectmanager", "name \"objectmanager\"", "objectmanager");
        return dynamic_cast<world::ObjectManager*>(manager.Get());
    }

    /// A test object with the id (and further configuration), held by the fixture.
    TestObject* AddObject(int id, std::string_view more = {}) {
        const std::string config = "id " + std::to_string(id) + " " + std::string(more);
        v3d_FrmActorPtr made = Make("world.object", config, "object");
        objects.push_back(made);
        return dynamic_cast<TestObject*>(made.Get());
    }

    /// Drops the fixture's reference to the object, which then dies.
    void Destroy(const world::DataObjectBase* object) {
        std::erase_if(objects, [&](const v3d_FrmActorPtr& held) { return held.Get() == object; });
    }

    std::vector<std::string> Codes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_FrmActorPtr manager;
    std::vector<v3d_FrmActorPtr> objects;
};

}  // namespace
