/// The focus field manager ("mod_engobj_zantor.focusfieldmanager"): decides which world object the
/// player's character attends to. Every focusable object registers with it; each "update" tests every
/// registered object against a field in front of the main character (distance, horizontal view angle,
/// height band, screen and a line of sight from the camera, and last whether the object offers an
/// interaction now), orders those that pass by distance and makes one the focus. It marks the objects
/// in the field (rings under characters, corner marks round other objects), turns a focus ring mesh
/// round the character in search mode, and gives the motion manager a point to glance at.
///
///     type "mod_engobj_zantor.focusfieldmanager"
///     param { name "focusfield" focusmesh "focusmesh" state "/client/state_world"
///             viewportname "/client/viewport" near_focus 3 near_angle 2 near_field_over 2
///             near_field_under 1 far_focus 10 far_angle 2.5 far_field_over 3 far_field_under 2
///             lookat_delay 2 lookat_delay_rand 0.5 lookat_ignore_time 6 }
///
/// There is one per process (`GetInstance`, made on first use; the factory answers the same one, which
/// its set-up configures). Without "set_main_char" no step runs; without a viewport no object passes
/// and nothing is drawn; without an engine state no rings are made and every line of sight counts as
/// free. Objects are visited in ascending id order, and the lists are never walked across the
/// criterion scripts they run: an object that dies meanwhile simply drops out. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/focus/focus_base.h"
#include "game/world/flat_map.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/math/vec.h"

namespace focus {

class InteractionTable;

}  // namespace focus
namespace world {
class PositionBase;
}  // namespace world

namespace focus {

/// The field in one mode.
struct FocusField {
    float focus = 0.0f;
    /// The full horizontal view angle, in radians.
    float angle = 0.0f;
    float over = 0.0f;
    float under = 0.0f;
};

class FocusFieldManager final : public v3d_CFrmActor {
public:
    enum class Mode : int { Normal = 0, Search = 1 };
    enum class SelectRequest : int { None = 0, Next = 1, Previous = 2 };

    /// The process-wide manager, made on first use.
    static FocusFieldManager* GetInstance();
    static FocusFieldManager* Get() { return GetInstance(); }

    FocusFieldManager();
    ~FocusFieldManager() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Keeps the frame time for the next "update".
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// "save" and "load" are taken; nothing is kept in a save.
    void callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) override;

    /// Adds the object unless one of its id is registered, and builds its focus volume.
    void Register(FocusBase* object);
    /// Drops the object's highlight objects and removes it, when it is the object registered under its
    /// id (an unregistered one is reported), from the field.
    void Unregister(FocusBase* object);
    /// Makes the object's highlight objects, once.
    void CreateFocusEffect(FocusBase& object);

    FocusBase* GetFocus() const noexcept { return m_focus.Get(); }
    /// The focused object's table, or null.
    InteractionTable* GetFocusedInteractionTable() const;
    /// A point for the main character to glance at; false without one.
    bool GetLookAtPoint(v3d_CUtilVec3<float>& point);
    /// The look-at switch that the motion manager reads before asking for a point.
    bool IsLookAtOn() const noexcept { return m_lookAtOn; }

    bool IsEnabled() const noexcept { return m_enabled; }
    /// The near field's reach ("near_focus"), for objects without a near distance of their own.
    float GetNearFocus() const noexcept { return m_near.focus; }
    Mode GetMode() const noexcept { return m_mode; }
    bool IsRegistered(const FocusBase* object) const;
    /// The objects in the field, in the order they entered it.
    std::vector<FocusBase*> GetInField() const;
    float GetLookAtInterval() const noexcept { return m_lookAtInterval; }
    v3d_CEngPos* GetFocusMeshPos() const noexcept { return m_focusMeshPos.Get(); }
    /// The highlight objects made for an object: its ring positions, null for objects other than
    /// characters; false when none were made.
    bool GetEffectRings(const FocusBase* object, v3d_CEngPos*& outer, v3d_CEngPos*& inner) const;

private:
    struct Effect {
        v3d_CUtilEye<FocusBase> object;
        v3d_CUtilPtr<v3d_CEngPos> pos[2];
        v3d_CUtilPtr<v3d_CEngInst> inst[2];
    };
    struct Candidate {
        float score = 0.0f;
        v3d_CUtilEye<FocusBase> object;
    };
    /// What one object's test sees of the scene.
    struct Viewer;

    void ReadConfig(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param);
    void MakeRingResources();
    void Step();
    bool MainCharacterFreeToAct() const;
    void TurnFocusMesh();
    void ChooseFocus();
    void VisitObject(FocusBase& object);
    void SelectInSearchMode();
    void SetFocus(FocusBase* object);
    void ClearFocus();
    bool TestObject(FocusBase& object);
    bool TestVolume(FocusBase& object, const Viewer& viewer);
    bool TestPoint(FocusBase& object, const Viewer& viewer);
    bool SegmentFree(const v3d_CUtilVec3<float>& from, const v3d_CUtilVec3<float>& to, bool measure) const;
    void RefreshHighlights();
    void DrawRectMarks(const FocusBase& object, bool focused);
    void DrawPointMarks(float x, float y, bool focused);
    void DrawMark(float x, float y, float side, int mirror, std::uint32_t argb);
    void DrawNextInterval();
    void RemoveFromField(const FocusBase* object);
    v3d_CFrmActor* FindViewport();
    v3d_CFrmActor* FindDispatchInput();
    /// The registered objects that are alive, in place of what `out` held.
    void RegisteredObjects(std::vector<FocusBase*>& out) const;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    bool m_enabled = true;
    FocusField m_near;
    FocusField m_far;
    float m_frameTime = 0.0f;
    Mode m_mode = Mode::Normal;
    SelectRequest m_selectRequest = SelectRequest::None;
    std::vector<Candidate> m_candidates;
    std::vector<FocusBase*> m_visiting;  ///< the objects that `ChooseFocus` visits
    std::vector<v3d_CUtilEye<FocusBase>> m_inField;
    int m_lookAtIndex = 0;
    float m_lookAtTimer = 0.0f;
    float m_lookAtInterval = 0.0f;
    float m_lookAtDelay = 0.0f;
    float m_lookAtDelayRand = 0.0f;
    float m_lookAtIgnoreTime = 0.0f;
    bool m_lookAtOn = true;
    bool m_lookAtPending = false;
    v3d_CUtilStr m_viewportName;
    v3d_CUtilEye<v3d_CFrmActor> m_viewport;
    bool m_dispatchLooked = false;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatchInput;

    v3d_CUtilPtr<v3d_CEngPos> m_focusMeshPos;
    v3d_CUtilEye<world::PositionBase> m_mainChar;
    world::FlatMap<world::Identity, v3d_CUtilEye<FocusBase>> m_registered;
    v3d_CUtilEye<FocusBase> m_focus;
    v3d_CUtilEye<FocusBase> m_lookAtTarget;
    v3d_CUtilEye<v3d_CEngState> m_state;
    float m_time = 0.0f;
    std::vector<Effect> m_effects;
    v3d_CUtilPtr<v3d_CEngTex> m_highlightTex;
    v3d_CUtilPtr<v3d_CEngModel> m_ringModel[2];
    v3d_CUtilPtr<v3d_CEngShader> m_ringShader[2];
};

}  // namespace focus
