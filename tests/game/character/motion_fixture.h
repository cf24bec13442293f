// What the motion tests share: a character's parts made by the game's modules in a scope over an
// engine state with collision models (a floor of kind 0x1, walls of kind 0xA), a meta-state engine
// with every movement state, and speed segments that pass input speeds from 0.05 to 1 on unchanged.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/action/meta_state_engine.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/character/motion_manager.h"
#include "game/nav/nav_graph_fixture.h"
#include "game/nav/nav_scene.h"
#include "game/world/mode_manager.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "util/quilm/extract.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

namespace {

/// Hands out fixed engine objects the way scene actors do: "get_posobj" (through the position base),
/// "get_boxobj", "get_modeobj", "get_stateobj" and "get_modemgr".
class HandleActor final : public v3d_CModEngUtilPosBase {
public:
    // Whichever actor asks, the answer is this one position; it is null until Body fills it in.
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor*) override { return pos; }
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        // The four commands answered here hand out the fields as they are, so a body made without
        // a box answers "get_boxobj" with a null object. Other commands fall through to the
        // position base.
        if (cmd == "get_boxobj") return v3d_FrmObjPtr(box.Get());
        if (cmd == "get_modeobj") return v3d_FrmObjPtr(mode.Get());
        if (cmd == "get_stateobj") return state;
        if (cmd == "get_modemgr") return v3d_FrmObjPtr(modes.Get());
        return v3d_CModEngUtilPosBase::objCall(info, sender, cmd);
    }

    v3d_CUtilPtr<v3d_CEngPos> pos;
    v3d_CUtilPtr<v3d_CEngBox> box;
    v3d_CUtilPtr<v3d_CEngMode> mode;
    v3d_FrmObjPtr state;
    v3d_CUtilPtr<world::ModeManagerDef> modes;
    // The scope's registration record for this actor. It is a member so that it lives as long as
    // the actor it registers.
    v3d_CFrmAdminEntry entry;
};

/// A positioned object of the kind "Character", as the walking code finds the others.
class WalkingCharacter final : public world::PositionBase {
public:
    // Nothing is read from a configuration: the object is made with new and gets its one setting
    // through Bind.
    void InitActor(v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}
    void Bind(v3d_CFrmActor* posActor) { SetPosActor(posActor); }
};

// The first state of each group is its default, so a fresh engine starts with "Stopped",
// "slope_flat", "normal_actions" and so on active. The name at the top is the one ManagerConfig
// gives as meta_state_actor, and the tests look the states up by these exact spellings, capitals
// included.
constexpr const char* kMetaStates = R"(name "avatar_metastate" root_state_groups
  { group_name "fb" states { state_name "no-Y" default 1 } { state_name "forward" } { state_name "backwards" } }
  { group_name "side" states { state_name "no-X" default 1 } { state_name "left" } { state_name "right" } }
  { group_name "speed" states { state_name "Stopped" default 1 } { state_name "walk" } { state_name "Run" }
                              { state_name "stop-running" } { state_name "idle" } }
  { group_name "slope" states { state_name "slope_flat" default 1 } { state_name "slope_ascend" }
                              { state_name "slope_decend" } }
  { group_name "slopetype" states { state_name "slopetype_normal" default 1 } { state_name "slopetype_stairs" } }
  { group_name "lookh" states { state_name "NotLookHorizontal" default 1 } { state_name "look_left" }
                              { state_name "look_right" } }
  { group_name "lookv" states { state_name "NotLookVertical" default 1 } { state_name "look_up" }
                              { state_name "look_down" } }
  { group_name "turn" states { state_name "no_turn" default 1 } { state_name "turn_left" } { state_name "turn_right" } }
  { group_name "moving" states { state_name "still" default 1 } { state_name "Moving" } }
  { group_name "actions" states { state_name "normal_actions" default 1 } { state_name "ladder_actions" }
                               { state_name "ladder_exit" } { state_name "entered" } }
)";

/// Per group: a standing segment, then one that passes 0.05..1 on unchanged.
constexpr const char* kSegments = R"(retargetsegments
  { state "Stopped" speed_min 0.0 speed_max 0.0 trigger_down 0.0 trigger_up 0.05 }
  { state "walk" speed_min 0.05 speed_max 1.0 trigger_down 0.05 trigger_up 1.0 }
  { state "Stopped" speed_min 0.0 speed_max 0.0 trigger_down 0.0 trigger_up 0.05 group "combat" }
  { state "walk" speed_min 0.05 speed_max 1.0 trigger_down 0.05 trigger_up 1.0 group "combat" }
  { state "Stopped" speed_min 0.0 speed_max 0.0 trigger_down 0.0 trigger_up 0.05 group "ladder" }
  { state "walk" speed_min 0.05 speed_max 1.0 trigger_down 0.05 trigger_up 1.0 group "ladder" }
)";

// Builds, in the constructor, all that a motion manager's configuration refers to by name: the
// engine state, the meta-state engine, the three modes and the mode manager. A test then adds
// bodies and collision models and calls Manager last, since the names are looked up while the
// actor is being set up.
class MotionTest : public NavSceneTest {
protected:
    MotionTest() : env(new v3d_CFrmEnv), disp(new v3d_CCompFactoryDisp), scope(new v3d_CFrmAdmin) {
        // Singletons and globals outlive a single test, so what an earlier test left is dropped
        // before anything here is made.
        base::ReleaseGameSingletons();
        base::ResetGlobals();
        env->SetMsgHandler(rec.Handler());
        env->SetResMgr(resMgr.Get());
        env->SetMemStack(stack.Get());
        // Type names such as "mod_action_zantor.motionmanager" begin with the module's name, so
        // both modules have to be admitted before the first Make.
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        // The configurations say state "state"; this actor is what that name finds, and its
        // "get_stateobj" answer is the engine state that the bodies' positions and boxes are made
        // in.
        stateActor = Handle("state");
        stateActor->state = state.Get();
        // The temporary returned by Make lives to the end of this statement, so metaStates takes
        // hold of the engine before the temporary lets go. If creation failed or gave another
        // type, the cast leaves it null.
        metaStates =
            dynamic_cast<zt_CModMetaStateEngine*>(Make("mod_action_zantor.metastate_engine", kMetaStates).Get());
        // The configuration enables a character's modes.
        for (const char* mode : {"look_h", "look_v", "extra"}) {
            // Handle appends the new actor to handles, so handles.back() on the next line is this
            // same actor. The three names match the mode names in ManagerConfig.
            Handle(mode)->mode = state->NewMode("test", mode);
            handles.back()->mode->SetEnable(true);
        }
        Handle("modemgr")->modes = new world::ModeManagerDef;
    }
    ~MotionTest() override {
        // The object manager is itself one of the singletons, so the characters are taken out of
        // it before the singletons are released. Find can give null, and then there is nothing to
        // unregister from.
        for (auto& c : characters) {
            if (world::ObjectManager* objects = world::ObjectManager::Find()) objects->UnregisterKinds(c.Get());
        }
        characters.clear();
        // Members are destroyed only after this body has run, so the singletons go while the
        // environment, the scope and the actors still exist.
        base::ReleaseGameSingletons();
    }

    // Turns configuration text into the chunk that actor creation expects, by way of a memory
    // stream and the text reader. Syntax errors go to the recorder, where ErrorKeys can find them.
    v3d_CUtilQlmChunkPtr Chunk(const std::string& config) {
        v3d_CUtilPtr<v3d_CUtilMemStream> text = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        text->Write(static_cast<int>(config.size()), config.data());
        // Writing leaves the stream at its end; without going back to the start the reader would
        // find no text.
        text->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr param;
        v3d_UtilQlmTextLoadChunk(rec.Handler(), "cfg", text.Get(), true, encoding, param);
        return param;
    }
    // The literal "made" is the same for each actor. The name that counts for lookup is the one
    // inside the configuration: a manager configured as "hero_motion" is found in the scope under
    // that name.
    v3d_FrmActorPtr Make(const char* type, const std::string& config) {
        return v3d_FrmCreateActor(env.Get(), "made", type, scope.Get(), Chunk(config).Get());
    }
    v3d_CUtilPtr<HandleActor> Handle(const char* name) {
        v3d_CUtilPtr<HandleActor> actor = new HandleActor;
        actor->SetEnv(env.Get());
        actor->SetName(name);
        // Registering under the name is what lets a configuration string such as pos_actor "hero"
        // reach this object.
        scope->Register("fixture", actor->entry, name, actor.Get());
        // The fixture keeps its own reference, so a test may drop the returned pointer without
        // losing the actor.
        handles.push_back(actor);
        return actor;
    }
    /// A positioned actor at the point, facing +y, with a box of half size 0.3 and height 1.8 when asked.
    v3d_CUtilPtr<HandleActor> Body(const char* name, const nav::NavVec3f& at, bool withBox = true) {
        v3d_CUtilPtr<HandleActor> actor = Handle(name);
        actor->pos = state->NewPos("test", name);
        actor->pos->SetEnable(true);
        actor->pos->SetTransf({at, {0, 0, 0, 1}});
        if (withBox) {
            actor->box = state->NewBox("test", name);
            // The box is tied to the same position object that the actor hands out, so there is
            // one placement for both and not two to keep in step.
            actor->box->SetPos(actor->pos.Get());
            // Centre first, then half extents: in height 0.9 - 0.9 = 0 to 0.9 + 0.9 = 1.8, so the
            // body's position is at its feet and a floor at height 0 touches the bottom of the
            // box.
            actor->box->SetBounds({0, 0, 0.9f}, {0.3f, 0.3f, 0.9f});
        }
        return actor;
    }
    /// Registers the body as a character for the others' avoidance and blocking.
    void AddCharacter(HandleActor& body) {
        v3d_CUtilPtr<WalkingCharacter> c = new WalkingCharacter;
        c->Bind(&body);
        // Other managers look for obstacles under the kind "Character", so a body that was not
        // passed through here is not found that way.
        world::ObjectManager::Get()->RegisterKind("Character", c.Get());
        // Kept so that the destructor can unregister exactly the objects that were registered.
        characters.push_back(c);
    }
    /// A floor of kind 0x1 from (lo, lo) to (hi, hi) at height 0.
    void Floor(float lo = -20, float hi = 20) {
        // Two triangles share the diagonal from (lo, lo) to (hi, hi). Both run anticlockwise seen
        // from above, so their normals point up. With the defaults the floor is 40 by 40 and ends
        // at x = 20, an edge the ledge test relies on.
        Place("floor",
              {{nav::NavVec3f{lo, lo, 0}, nav::NavVec3f{hi, lo, 0}, nav::NavVec3f{hi, hi, 0}},
               {nav::NavVec3f{lo, lo, 0}, nav::NavVec3f{hi, hi, 0}, nav::NavVec3f{lo, hi, 0}}},
              Transf::Identity(), 0x1);
    }
    /// A wall of kind 0xA filling the box.
    void Wall(const std::string& name, const nav::NavVec3f& lo, const nav::NavVec3f& hi) {
        Place(name, BoxTriangles(lo, hi), Transf::Identity(), 0xA);
    }
    // Makes the 12 triangles of an axis-aligned box, two for each face, wound so that their
    // normals point outwards.
    static std::vector<Triangle> BoxTriangles(const nav::NavVec3f& lo, const nav::NavVec3f& hi) {
        std::vector<Triangle> out;
        const auto corner = [&](int i) {
            // The bits of i choose the side on each axis: 1 for x, 2 for y, 4 for z. Corner 5 is 1
            // + 4, so it lies at hi.x, lo.y, hi.z.
            return nav::NavVec3f{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        };
        // Neighbours in a row differ in a single bit, so each row walks round the edge of one
        // face; {0, 2, 6, 4} is the face at lo.x. That is what lets corners 0-1-2 and 0-2-3 of a
        // row cover it without overlap.
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        const nav::NavVec3f centre = (lo + hi) * 0.5f;
        for (const auto& f : faces) {
            Triangle a{corner(f[0]), corner(f[1]), corner(f[2])};
            Triangle b{corner(f[0]), corner(f[2]), corner(f[3])};
            for (Triangle* t : {&a, &b}) {
                // The normal is compared with the direction from the box's centre to the triangle.
                // In a unit box the first triangle is (0,0,0), (0,1,0), (0,1,1) with normal
                // (1,0,0); its first corner is (-0.5,-0.5,-0.5) from the centre, the product is
                // -0.5, so it points inwards and two corners are swapped. The rows above may
                // therefore run either way round.
                if ((t->at(1) - t->at(0)).Cross(t->at(2) - t->at(0)).Dot(t->at(0) - centre) < 0)
                    std::swap(t->at(1), t->at(2));
                out.push_back(*t);
            }
        }
        return out;
    }
    void Graph(const std::string& text) {
        // The file is put in place before the actor that names it is made.
        resMgr->Put("art/locations/pathfinder/yard.nav", GraphFile(text));
        navGraph =
            Make("mod_engobj_zantor.navigationgraphactor", "name \"navgraph\" filename \"yard.nav\" state \"state\"");
    }

    std::string ManagerConfig(const std::string& name, const std::string& pos, const std::string& extra = {}) {
        // One name serves as both position and box actor. "navgraph" is named whether or not Graph
        // was called; without it the set up reports a name that was not found and goes on. The
        // speed segments come before extra, so a test can append further entries.
        return "name \"" + name + "\" state \"state\" pos_actor \"" + pos +
               "\" navigationpath_actor \"navgraph\" box_actor \"" + pos +
               "\" meta_state_actor \"avatar_metastate\" modemgr_actor \"modemgr\" lookvertical_mode \"look_v\" "
               "lookhorizontal_mode \"look_h\" extraaction_mode \"extra\" " +
               kSegments + extra;
    }
    /// A motion manager over the body of that name.
    v3d_CUtilPtr<character::NewMotionManager> Manager(const std::string& name, const std::string& pos,
                                                      const std::string& extra = {}) {
        const v3d_FrmActorPtr actor = Make("mod_action_zantor.motionmanager", ManagerConfig(name, pos, extra));
        // The local actor pointer still holds the manager while the returned pointer takes its own
        // reference. Null means that no manager came out of Make, which a test should check before
        // using it.
        return dynamic_cast<character::NewMotionManager*>(actor.Get());
    }
    /// One frame: time passes in the manager and the engine's modes, then the update.
    void Frame(character::NewMotionManager& m, float dt = 0.05f) {
        // Action only adds up time and the update spends it, so the order matters: an update with
        // no time behind it moves nothing. With the default of 0.05 s there are 20 frames to a
        // second.
        m.Action(dt);
        state->AdvanceTime(dt);
        m.call("t", nullptr, "update");
    }
    bool Active(const char* name) const { return metaStates->IsStateActive(name); }

    // The codes of the recorded errors in the order they were reported, copied into strings so
    // that a test can compare the whole list.
    std::vector<std::string> ErrorKeys() const {
        std::vector<std::string> keys;
        for (const auto& e : rec.errors) keys.emplace_back(e.msg.m_Code.View());
        return keys;
    }

    // Members are destroyed in reverse order, so the environment declared first goes last, after
    // the scope and the actors that were given it.
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
    v3d_CUtilPtr<HandleActor> stateActor;
    v3d_CUtilPtr<zt_CModMetaStateEngine> metaStates;
    v3d_FrmActorPtr navGraph;
    std::vector<v3d_CUtilPtr<HandleActor>> handles;
    std::vector<v3d_CUtilPtr<WalkingCharacter>> characters;
};

}  // namespace
