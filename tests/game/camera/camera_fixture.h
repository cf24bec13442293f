// What the camera tests share: the engine object module's scene (an engine state, its state actor
// "world", recorded reports, probes) with the game's modules registered, the object manager, a clean
// game floor before and after each case, a probe "view" that takes the cameras' view commands, a main
// character standing on an engine position of the state, and walls and floors placed in the state as
// instances of tree-only models of the collision kinds.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/game/modules.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/model.h"
#include "game/base/ports.h"
#include "game/base/reset.h"
#include "game/base/singletons.h"
#include "game/camera/camera_control.h"
#include "game/camera/camera_interface.h"
#include "game/camera/camera_state.h"
#include "game/gui/gui_render.h"
#include "game/world/object_manager.h"
#include "game/world/position_base.h"
#include "mesh_trees.h"
#include "mod/engobj/engobj_fixture.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Transf = v3d_CUtilTranslQuat<float>;
using Triangle = std::array<Vec3, 3>;

/// A positioned data object that stands for the main character.
class TestFigure final : public world::PositionBase {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        InitDataObject(scope, cfg);
        cfg.Finish();
    }
};

constexpr v3d_CompTableEntry kCameraTestComps[] = {
    v3d_CompEntry<TestFigure>("figure"),
};

v3d_CCompModuleEntry* CameraTestModule(const char* buildTag) {
    static v3d_CCompTableModule module("cameratest", kCameraTestComps);
    return module.Admit(buildTag);
}

/// The main character as the level's controller would hand it out.
class TestMainCharacter final : public base::MainCharacterPort {
public:
    v3d_CFrmActor* GetMainCharacter() override { return figure; }
    v3d_CFrmActor* figure = nullptr;
};

/// A model that draws nothing and answers its bound and a collision tree of its triangles.
class WallModelInst final : public v3d_CEngModelInst {
public:
    void AddNotify(v3d_CUtilNotify&) override {}
    void ReleaseSource() override {}
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack&, const v3d_CEngModelQuery&) override { return nullptr; }
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>&, v3d_CUtilMemStack&) override {}
    v3d_CEngModelCollisionTree GetCollisionTree(bool) override {
        v3d_CEngModelCollisionTree tree;
        tree.scaleAndOffset = tree_.scaleAndOffset;
        tree.nodeWords = tree_.nodeWords;
        tree.vertices = vertices;
        tree.indices = tree_.indices;
        return tree;
    }

    MeshCollisionTree tree_;
    std::vector<Vec3> vertices;
};

class WallModelDef final : public v3d_CEngModelDef {
public:
    explicit WallModelDef(const std::vector<Triangle>& triangles) {
        std::vector<std::uint16_t> indices;
        for (const Triangle& t : triangles) {
            for (const Vec3& p : t) {
                indices.push_back(static_cast<std::uint16_t>(inst->vertices.size()));
                inst->vertices.push_back(p);
            }
        }
        inst->tree_ = MeshTree_Collision(inst->vertices, indices);
        Vec3 lo = inst->vertices[0];
        Vec3 hi = lo;
        for (const Vec3& p : inst->vertices) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        centre = (lo + hi) * 0.5f;
        half = (hi - lo) * 0.5f;
    }
    void AddNotify(v3d_CUtilNotify&) override {}
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    void GetBound(Vec3& c, Vec3& e, std::span<const Transf>, bool) override {
        c = centre;
        e = half;
    }
    v3d_EngModelMethod GetMethodMask(bool) override { return v3d_EngModelMethod::None; }
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override { return inst; }
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return 0; }
    void AllowSourceRelease() override {}

    v3d_CUtilPtr<WallModelInst> inst{new WallModelInst};
    Vec3 centre;
    Vec3 half;
};

class CameraTest : public EngObjTest {
protected:
    static constexpr int kWallKind = 0x8;
    static constexpr int kFloorKind = 0x1;

    CameraTest() {
        gui::ResetGuiRender();
        base::ResetGameBase();
        world::PositionBase::ResetInstanceMap();
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "mod_action_zantor", zt_ModActionZantorEntry, nullptr);
        disp->Admit(rec.Handler(), "shell", "cameratest", CameraTestModule, nullptr);
        manager = Make("mod_engobj_zantor.objectmanager", "name \"objectmanager\"", "objectmanager");
        view = AddProbe("view");
        base::GamePort<base::MainCharacterPort>::Set(&mainCharacter);
    }
    ~CameraTest() override {
        base::GamePort<base::MainCharacterPort>::Clear(&mainCharacter);
        for (const v3d_FrmActorPtr& actor : made) actor->DoneActor();
        made.clear();
        manager = nullptr;
        m_walls.clear();
        base::ResetGameBase();
        gui::ResetGuiRender();
        world::PositionBase::ResetInstanceMap();
    }

    v3d_FrmActorPtr Keep(v3d_FrmActorPtr actor) {
        if (actor) made.push_back(actor);
        return actor;
    }
    /// An actor made by its module and kept for the case.
    template <class T>
    T& Kept(const char* type, std::string_view config, const char* info = "made") {
        const v3d_CUtilPtr<T> actor = MakeAs<T>(type, config, info);
        made.push_back(actor.Get());
        return *actor;
    }
    /// The codes and places of the errors so far, one a line.
    std::string ErrorList() const {
        std::string out;
        for (const auto& e : rec.errors)
            out += std::string(e.msg.m_Code.View()) + " @" + std::string(e.msg.GetArg(0).View()) + ": " +
                   std::string(e.msg.FormatText().View()) + "\n";
        return out;
    }

    /// The camera control, configured to tell the probe "view" (named by its path).
    camera::CameraControl& Control() {
        if (!control)
            control = Keep(Make("mod_engobj_zantor.cameracontrol",
                                "name \"cameracontrol\" cmd_target \"/view\" set_camera_cmd \"set_camera_pos\"",
                                "cameracontrol"));
        return *dynamic_cast<camera::CameraControl*>(control.Get());
    }

    /// A camera interface of the id standing on the camera actor of that name.
    camera::CameraInterface& Interface(int id, const char* camera) {
        const v3d_FrmActorPtr actor =
            Keep(Make("mod_engobj_zantor.camerainterface",
                      "id " + std::to_string(id) + " selectpos_actor \"" + camera + "\"", "interface"));
        return *dynamic_cast<camera::CameraInterface*>(actor.Get());
    }

    /// The main character, standing on a position of the state at the transformation.
    void PlaceFigure(const Transf& at) {
        if (!figurePos) {
            figurePos = state->NewPos("test", "figure");
            figurePos->SetEnable(true);
            const v3d_FrmActorPtr holder = Keep(Make("mod_engobj.pos", "name \"figure_pos\"", "figure_pos"));
            holder->callObj("test", nullptr, "set_posobj", figurePos.Get());
            figure = Keep(Make("cameratest.figure", "id 100900 selectpos_actor \"figure_pos\"", "figure"));
            mainCharacter.figure = figure.Get();
        }
        figurePos->SetTransf(at);
    }

    /// Places a model of the triangles (world coordinates) as an instance of the kind word.
    void PlaceGeometry(const std::vector<Triangle>& triangles, int kindWord) {
        Placed placed;
        placed.def = new WallModelDef(triangles);
        placed.model = state->NewModelFromDef("test", placed.def.Get());
        placed.pos = state->NewPos("test", "wall");
        placed.pos->SetEnable(true);
        placed.pos->SetTransf(Transf::Identity());
        placed.inst = state->NewInst("test", "wall");
        placed.inst->SetKindBase(1);
        placed.inst->SetIlkInt(kindWord);
        placed.inst->SetModel(placed.model.Get());
        placed.inst->SetPos(placed.pos.Get());
        m_walls.push_back(placed);
    }
    /// A vertical wall across the plane y = y0 from x = -10 to 30, facing +y.
    void PlaceWallFacingPlusY(float y0) {
        PlaceGeometry({{Vec3{-10, y0, -5}, Vec3{30, y0, 10}, Vec3{30, y0, -5}},
                       {Vec3{-10, y0, -5}, Vec3{-10, y0, 10}, Vec3{30, y0, 10}}},
                      kWallKind);
    }
    /// A vertical wall across the plane x = x0 from y = -10 to 10, facing +x.
    void PlaceWallFacingPlusX(float x0) {
        PlaceGeometry({{Vec3{x0, -10, -5}, Vec3{x0, 10, -5}, Vec3{x0, 10, 10}},
                       {Vec3{x0, -10, -5}, Vec3{x0, 10, 10}, Vec3{x0, -10, 10}}},
                      kWallKind);
    }
    /// A horizontal square at height z, facing up (a floor) or down (a ceiling), of the kind.
    void PlaceSlab(float z, float cx, float cy, float half, bool up, int kind) {
        const Vec3 a{cx - half, cy - half, z}, b{cx + half, cy - half, z}, c{cx + half, cy + half, z},
            d{cx - half, cy + half, z};
        if (up) {
            PlaceGeometry({{a, b, c}, {a, c, d}}, kind);
        } else {
            PlaceGeometry({{a, c, b}, {a, d, c}}, kind);
        }
    }

    /// The view probe's calls since the last look, without their info text.
    std::vector<std::string> ViewCalls() {
        std::vector<std::string> calls;
        for (const std::string& line : CallLog()) {
            if (!line.starts_with("view ")) continue;
            const std::size_t slotEnd = line.find(' ', 5);
            const std::size_t infoEnd = line.find(' ', slotEnd + 1);
            calls.push_back(line.substr(5, slotEnd - 5) + line.substr(infoEnd));
        }
        CallLog().clear();
        return calls;
    }

    static Quat Heading(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

    struct Placed {
        v3d_CUtilPtr<WallModelDef> def;
        v3d_CUtilPtr<v3d_CEngModel> model;
        v3d_CUtilPtr<v3d_CEngPos> pos;
        v3d_CUtilPtr<v3d_CEngInst> inst;
    };

    v3d_FrmActorPtr manager;
    v3d_FrmActorPtr control;
    v3d_FrmActorPtr figure;
    Probe* view = nullptr;
    TestMainCharacter mainCharacter;
    v3d_CUtilPtr<v3d_CEngPos> figurePos;
    std::vector<v3d_FrmActorPtr> made;
    std::vector<Placed> m_walls;
};

}  // namespace
