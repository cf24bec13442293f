/*
 * Gives actors and configuration command access to the one set of story variables. Each typed call
 * looks its command up in a table of rows and hands a command without a row to the base actor. The
 * "gamestate_get" and "gamestate_set" rows work on the name in m_selected, so "gamestate_select"
 * has to come before them; the "name|value" commands carry their own name and leave the selection
 * alone. Ints and bools are keyed by identity, floats and strings by the name's text.
 */
#include "game/world/game_state.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/hooks.h"
#include "game/base/number_parse.h"
#include "game/base/singletons.h"
#include "game/world/save_game.h"

namespace world {

GameState* GameState::Get() {
    return base::GameSingleton<GameState>::Get();
}

GameState* GameState::Find() noexcept {
    return base::GameSingleton<GameState>::Find();
}

void GameState::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
}

int GameState::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<GameState, int> kRows[] = {
        {"gamestate_get",
         [](GameState& self, v3d_FrmCaller) {
             // FromName makes the key: a selected "42" addresses int 42, a word addresses its row
             // in the name table. An unseen word is interned here, so even a read can grow that
             // table.
             const int* value = self.vars.ints.FindValue(Identity::FromName(self.m_selected));
             return value != nullptr ? *value : 0;
         }},
    };
    int answer = 0;
    // A matched row ends the call even when its answer is 0; the base actor is asked only about
    // commands without a row.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float GameState::floatCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<GameState, float> kRows[] = {
        {"gamestate_get",
         [](GameState& self, v3d_FrmCaller) {
             float value = 0.0f;
             self.vars.floats.Get(self.m_selected, value);
             return value;
         }},
    };
    float answer = 0.0f;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_CUtilStr GameState::strCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<GameState, v3d_CUtilStr> kRows[] = {
        {"gamestate_select", [](GameState& self, v3d_FrmCaller) { return self.m_selected; }},
        {"gamestate_get",
         [](GameState& self, v3d_FrmCaller) {
             v3d_CUtilStr value;
             self.vars.GetString(self.m_selected, value);
             return value;
         }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

v3d_FrmActorPtr GameState::actorCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<GameState, v3d_FrmActorPtr> kRows[] = {
        {"gamestate_get_ptr", [](GameState& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return &self; }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void GameState::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    static constexpr v3d_FrmCmdRow<GameState, int> kRows[] = {
        {"gamestate_set", [](GameState& self, v3d_FrmCaller,
                             int value) { self.vars.SetInt(Identity::FromName(self.m_selected), value); }},
        {"save_game", [](GameState&, v3d_FrmCaller, int) {}},
        {"load_game", [](GameState&, v3d_FrmCaller, int) {}},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void GameState::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    // Indexing creates a missing float before the assignment, so a variable needs no declaration
    // before its first set.
    static constexpr v3d_FrmCmdRow<GameState, float> kRows[] = {
        {"gamestate_set",
         [](GameState& self, v3d_FrmCaller, float value) { self.vars.floats[self.m_selected] = value; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void GameState::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<GameState, Text> kRows[] = {
        {"gamestate_select", [](GameState& self, v3d_FrmCaller, Text text) { self.m_selected = text; }},
        {"gamestate_set",
         [](GameState& self, v3d_FrmCaller, Text text) { self.vars.SetString(self.m_selected, text); }},
        {"setstr",
         [](GameState& self, v3d_FrmCaller, Text text) {
             // SetPair takes a plain function pointer, so the setters passed to it must not
             // capture anything.
             self.SetPair(text, [](VariableSet& vars, Text name, Text value) { vars.SetString(name, value); });
         }},
        {"setfloat",
         [](GameState& self, v3d_FrmCaller, Text text) {
             self.SetPair(text, [](VariableSet& vars, Text name, Text value) {
                 // A value that does not read as a number is stored as 0; the old value does not
                 // stay.
                 vars.floats[name] = base::ParseFloatOr0(value.View());
             });
         }},
        {"setint",
         [](GameState& self, v3d_FrmCaller, Text text) {
             self.SetPair(text, [](VariableSet& vars, Text name, Text value) {
                 // For "gold|12" this stores 12 under the identity of "gold"; for "7|3" it stores
                 // 3 under the number 7.
                 vars.SetInt(Identity::FromName(name.View()), base::ParseIntOr0(value.View()));
             });
         }},
        {"setbool",
         [](GameState& self, v3d_FrmCaller, Text text) {
             self.SetPair(text, [](VariableSet& vars, Text name, Text value) {
                 // Any non-zero number means true: "door|2" sets true, while "door|true" reads as
                 // 0 and sets false.
                 vars.SetBool(Identity::FromName(name.View()), base::ParseIntOr0(value.View()) != 0);
             });
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void GameState::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<GameState, SaveGame*> kRows[] = {
        {"save", [](GameState& self, v3d_FrmCaller, SaveGame* save) { self.Save(*save); }},
        {"load", [](GameState& self, v3d_FrmCaller, SaveGame* save) { self.Load(*save); }},
    };
    // The rows take a SaveGame, so the command is matched first and the object converted after. A
    // "save" or "load" whose object is no SaveGame ends here without effect and does not reach the
    // base actor.
    const auto* row = v3d_FrmFindCmd(kRows, cmd);
    if (row == nullptr) return v3d_CFrmActor::callObj(info, sender, cmd, param);
    if (SaveGame* save = AsSaveGame(param)) row->run(*this, {info, sender}, save);
}

bool GameState::TakeString(const v3d_CUtilStr& name, v3d_CUtilStr& out) {
    if (!vars.GetString(name, out)) return false;
    // Erased only after the copy, so a stored string is handed out once.
    vars.strings.Erase(name);
    return true;
}

void GameState::Load(const SaveGame& save) {
    vars.Load(save);
    // Run before the tables are replaced, the hooks would rebuild from the old variables.
    base::AfterLoadHooks().Run();
}

// For "a|b|c" the name is "a" and the value "b|c"; on false both outputs are untouched. The value
// is still read from text after name is assigned, so name must not be the same string as text.
bool GameState::SplitPair(const v3d_CUtilStr& text, v3d_CUtilStr& name, v3d_CUtilStr& value) {
    const std::string_view all = text.View();
    const std::size_t bar = all.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == all.size()) return false;
    name = v3d_CUtilStr(all.substr(0, bar));
    value = v3d_CUtilStr(all.substr(bar + 1));
    return true;
}

void GameState::SetPair(const v3d_CUtilStr& text,
                        void (*set)(VariableSet& vars, const v3d_CUtilStr& name, const v3d_CUtilStr& value)) {
    v3d_CUtilStr name;
    v3d_CUtilStr value;
    if (SplitPair(text, name, value)) set(vars, name, value);
}

}  // namespace world
