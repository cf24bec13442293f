/*
 * Decides on each "update" command which registered object has the player's focus, marks it on
 * screen and offers a point for the character to look at. Step visits the registered objects;
 * those that pass the distance, angle, sight and script tests become candidates sorted by
 * distance, from which the focus is taken according to the mode. The tests leave flags, distances
 * and screen rectangles on the objects, and RefreshHighlights reads them afterwards to show rings
 * or draw marks. The same visits maintain the list from which GetLookAtPoint picks its targets.
 * Action has to run before "update" for time to advance. Objects are held through eyes, because
 * scripts run by the tests can destroy them.
 */
#include "game/focus/focus_field_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "frm/actor/actor_path.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "game/action/meta_state_engine.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_character.h"
#include "game/gui/gui_render.h"
#include "game/nav/world_collision.h"
#include "game/world/load_tree.h"
#include "mod/engobj/actor_refs.h"
#include "platform/clock.h"
#include "util/math/mat4x4.h"
#include "util/math/quat_convert.h"

namespace focus {

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Transf = v3d_CUtilTranslQuat<float>;
using Quat = v3d_CUtilQuat<float>;

constexpr v3d_UtilMsgDef kNotRegistered{"FocusFieldManager::Unregister",
                                        "[0:] ID did not exist in the map. ID = \"[1]\"."};

/// What the engine objects made here name as their source.
constexpr const char* kSource = "game/focus/focus_field_manager.cpp";
constexpr const char* kHighlightTexture = "art/gui/textures/gui_hightlight_fx.png";
// Index 0 is the outer ring and 1 the inner one, the same order as in kRingShaders and in the
// positions of an effect.
constexpr const char* kRingModels[2] = {
    "eng_model_std.modelfactory|art/gui/focus_field/focus_ring.smr#focus_ring_outer",
    "eng_model_std.modelfactory|art/gui/focus_field/focus_ring.smr#focusring_inner"};
constexpr const char* kRingShaders[2] = {"art/gui/focus_field/shaders/focusfield.sdr#focusfield_ringouter",
                                         "art/gui/focus_field/shaders/focusfield.sdr#focusfield_ringinner"};
/// Speech must have been quiet this long before the focus may be asked for, in milliseconds.
constexpr std::uint32_t kSpeechQuiet = 1000;

// Alpha is the top byte: the focused colour is opaque, the plain one is white at about half
// strength (0x7F of 0xFF).
constexpr std::uint32_t kFocusedColour = 0xFF5AF09Au;
constexpr std::uint32_t kPlainColour = 0x7FFFFFFFu;

/// The integer noise hash of a tick count, 0 to 2^31 - 1.
std::uint32_t NoiseHash(std::uint32_t t) {
    // The unsigned wrap-around is part of the hash. Tick 0 gives x = 0 and so 1376312589, which
    // DrawNextInterval divides by 2^31 to get about 0.64.
    const std::uint32_t x = (t << 13) ^ t;
    return (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The view is the camera's placement in the world, so its inverse brings the point into camera
// space before the projection. The result is not yet divided by w, because ClipPolygon has to work
// before that division.
Vec4 ToClip(const Transf& view, const v3d_CUtilMat4x4<float>& proj, const Vec3& p) {
    return proj.Mul(Vec4::FromVec3(view.InverseTransformPoint(p), 1));
}

/// Keeps the part of a clip-space polygon on the inner side of one side plane (d >= 0).
template <class Dist>
std::vector<Vec4> ClipPolygon(const std::vector<Vec4>& in, Dist distance) {
    std::vector<Vec4> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Vec4& a = in[i];
        // The last corner pairs with the first, which closes the polygon. With empty input the
        // loop body does not run, so the remainder by a size of 0 is not reached.
        const Vec4& b = in[(i + 1) % in.size()];
        const float da = distance(a);
        const float db = distance(b);
        if (da >= 0) out.push_back(a);
        // The edge crosses the plane, so da and db lie on different sides and their difference is
        // not 0. With da = 3 and db = -1, t is 0.75 and the new corner lies three quarters of the
        // way from a to b.
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
        }
    }
    return out;
}

}  // namespace

// What the tests of one object need of the main character and the camera, filled in by TestObject.
// The height band is measured from centre and distances from eye; rotation gives the facing, which
// search mode takes from the focus mesh instead of the body.
struct FocusFieldManager::Viewer {
    Vec3 centre;
    Quat rotation;
    Vec3 eye;
    FocusField field;
    v3d_CFrmActor* viewport = nullptr;
    Transf view;
    v3d_CUtilMat4x4<float> proj;
};

FocusFieldManager* FocusFieldManager::GetInstance() {
    return base::GameSingleton<FocusFieldManager>::Get();
}

FocusFieldManager::FocusFieldManager() = default;

FocusFieldManager::~FocusFieldManager() = default;

void FocusFieldManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    // Has to come first: DrawNextInterval uses the delays read here, and MakeRingResources needs
    // the engine state.
    ReadConfig(scope, param);
    DrawNextInterval();
    if (m_focusMeshPos) m_focusMeshPos->SetEnable(false);
    m_highlightTex = gui::GUIRender_LoadTexture(kHighlightTexture);
    MakeRingResources();
    SetActorState(v3d_FrmActorState::Active);
    m_lookAtTimer = 0.0f;
}

void FocusFieldManager::ReadConfig(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilStr meshName, meshInfo, stateName, stateInfo;
    cfg.ExtractStr(meshName, meshInfo, "focusmesh", true, {});
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    m_viewportName = cfg.ExtractStr("viewportname", true, {});
    // The prefixes turn four suffixes into two sets of keys, for example "near_field_over" and
    // "far_field_over". TestObject uses the near set in normal mode and the far set in search
    // mode.
    for (auto [field, prefix] : {std::pair{&m_near, "near_"}, std::pair{&m_far, "far_"}}) {
        const std::string p(prefix);
        field->focus = cfg.ExtractFloat((p + "focus").c_str(), true, 0);
        field->angle = cfg.ExtractFloat((p + "angle").c_str(), true, 0);
        field->over = cfg.ExtractFloat((p + "field_over").c_str(), true, 0);
        field->under = cfg.ExtractFloat((p + "field_under").c_str(), true, 0);
    }
    m_lookAtDelay = cfg.ExtractFloat("lookat_delay", true, 0);
    m_lookAtDelayRand = cfg.ExtractFloat("lookat_delay_rand", true, 0);
    m_lookAtIgnoreTime = cfg.ExtractFloat("lookat_ignore_time", true, 0);
    cfg.Finish();
    cfg.Register(m_entry);

    // Without a mesh name m_focusMeshPos stays null, so its users test it first; TestObject then
    // keeps the body's rotation in search mode too.
    if (!meshName.IsEmpty()) {
        const v3d_FrmActorPtr mesh = v3d_FrmFindActorReq(scope, meshInfo, meshName);
        if (mesh) {
            mesh->callStr(GetName(), this, "select_pos", "scene_root");
            m_focusMeshPos = FrmActorUtil_CallObj<v3d_CEngPos>(GetMsgHandler(), meshInfo, mesh, this, "get_posobj");
        }
    }
    if (!stateName.IsEmpty())
        m_state = v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName)).Get();
}

// Loads the ring models and shaders once, for CreateFocusEffect to share among the rings of
// different characters. Without an engine state the slots stay empty, and CreateFocusEffect makes
// no rings in that case either.
void FocusFieldManager::MakeRingResources() {
    v3d_CEngState* state = m_state.Get();
    if (state == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        m_ringModel[i] = state->GetModel(kSource, kRingModels[i]);
        m_ringShader[i] = state->GetShader(kSource, kRingShaders[i]);
    }
}

// Stores the time for the "update" command to use. A Step that runs to its end sets it back to 0,
// so a second "update" before the next Action adds no time.
void FocusFieldManager::Action(float frameTime) {
    m_frameTime = frameTime;
}

int FocusFieldManager::intCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<FocusFieldManager, int> kRows[] = {
        {"is_active", [](FocusFieldManager& self, v3d_FrmCaller) { return self.m_enabled ? 1 : 0; }},
        {"is_in_search_mode",
         [](FocusFieldManager& self, v3d_FrmCaller) { return self.m_mode == Mode::Search ? 1 : 0; }},
    };
    int answer = 0;
    // A command outside the table goes on to the base actor, so the rows here take precedence over
    // the base class.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

void FocusFieldManager::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = FocusFieldManager;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"want_focus_on",
         [](Self& self, v3d_FrmCaller) {
             auto* character = AsFocusCharacter(self.m_mainChar.Get());
             if (character == nullptr) return;
             const zt_CModMetaStateEngine* states = character->GetMetaStateEngine();
             if (states != nullptr && states->IsStateActive("ladder_actions")) return;
             // The bound itself still counts as too early: with a last skip at 5000, a request at
             // 6000 is dropped and one at 6001 goes through.
             if (platform::TickCount() - base::Globals().lastSkipTime <= kSpeechQuiet) return;
             const v3d_CFrmActorHold target(self.FindDispatchInput());
             if (target) target->call(self.GetName(), &self, "set_focus_on");
         }},
        {"set_lookat_off", [](Self& self, v3d_FrmCaller) { self.m_lookAtOn = false; }},
        {"set_lookat_on", [](Self& self, v3d_FrmCaller) { self.m_lookAtOn = true; }},
        {"enable", [](Self& self, v3d_FrmCaller) { self.m_enabled = true; }},
        {"disable",
         [](Self& self, v3d_FrmCaller) {
             // Step returns before RefreshHighlights once the manager is disabled, so the clean-up
             // happens here. ClearFocus drops the highlighted flag of the focused object, and the
             // refresh reads that flag to switch its rings off.
             self.ClearFocus();
             self.RefreshHighlights();
             self.m_enabled = false;
         }},
        {"set_mode_normal", [](Self& self, v3d_FrmCaller) { self.m_mode = Mode::Normal; }},
        {"set_mode_search", [](Self& self, v3d_FrmCaller) { self.m_mode = Mode::Search; }},
        {"select_focus_next", [](Self& self, v3d_FrmCaller) { self.m_selectRequest = SelectRequest::Next; }},
        {"select_focus_prev", [](Self& self, v3d_FrmCaller) { self.m_selectRequest = SelectRequest::Previous; }},
        {"update", [](Self& self, v3d_FrmCaller) { self.Step(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void FocusFieldManager::callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) {
    using Self = FocusFieldManager;
    static constexpr v3d_FrmCmdRow<Self, v3d_CFrmActor*> kRows[] = {
        {"set_main_char",
         [](Self& self, v3d_FrmCaller, v3d_CFrmActor* actor) {
             auto* character = dynamic_cast<world::PositionBase*>(actor);
             // The actor must be both a positioned object and a focus character; otherwise, and
             // for null, the main character is cleared and Step chooses no focus until another is
             // set.
             self.m_mainChar = AsFocusCharacter(actor) != nullptr ? character : nullptr;
             if (!self.m_focusMeshPos || character == nullptr || !self.m_mainChar) return;
             const v3d_CUtilPtr<v3d_CEngPos> parent = character->GetEngPos();
             // The parent slot has to exist before SetParentAt fills it. With the character as
             // parent the mesh moves along with it, and it stays hidden until Step enables it in
             // search mode.
             if (self.m_focusMeshPos->GetParentCount() < 1) self.m_focusMeshPos->SetParentCount(1);
             self.m_focusMeshPos->SetParentAt(0, parent.Get());
             self.m_focusMeshPos->SetEnable(false);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callActor(info, sender, cmd, param);
}

void FocusFieldManager::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    // A save holds nothing of the manager; both are taken so that they are not reported as unknown.
    static constexpr v3d_FrmNameRow kTaken[] = {{"save"}, {"load"}};
    if (v3d_FrmFindCmd(kTaken, cmd) != nullptr) return;
    v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void FocusFieldManager::Register(FocusBase* object) {
    if (object == nullptr || m_registered.Contains(object->GetIdentity())) return;
    // Entered before the volume is looked up, so an object without a box is registered all the
    // same; hasVolume stays false and TestObject sends it to TestPoint.
    m_registered[object->GetIdentity()] = object;
    // The volume is a box of "instset_volumes" named like the object's engine position.
    const v3d_CUtilPtr<v3d_CEngPos> pos = object->GetEngPos();
    if (!pos) return;
    const v3d_CUtilStr name = pos->GetName();
    const world::LoadTree::Instance* node = world::LoadTree::FindNode("instset_volumes", name.View());
    v3d_CEngState* state = node != nullptr && node->inst ? node->inst->GetState() : nullptr;
    if (state == nullptr) return;
    object->hasVolume = FocusVolume_FromInstance(*state, *node->inst, object->volume);
}

void FocusFieldManager::Unregister(FocusBase* object) {
    if (object == nullptr) return;
    std::erase_if(m_effects, [&](const Effect& e) { return e.object.Get() == object || !e.object; });
    const v3d_CUtilEye<FocusBase>* entry = m_registered.FindValue(object->GetIdentity());
    // The entry may belong to another object with the same identity, because Register refuses
    // duplicates. When such a refused object goes, the registered one keeps its entry and nothing
    // is reported.
    if (entry != nullptr && entry->Get() == object) {
        m_registered.Erase(object->GetIdentity());
    } else if (entry == nullptr && GetMsgHandler() != nullptr) {
        // Objects unregister from their destructors: without a handler the report is dropped, not thrown.
        ReportError(kNotRegistered, GetName(), world::Identity::ToStr(object->GetIdentity()));
    }
    RemoveFromField(object);
}

void FocusFieldManager::RemoveFromField(const FocusBase* object) {
    std::erase_if(m_inField, [&](const v3d_CUtilEye<FocusBase>& e) { return e.Get() == object || !e; });
    // The index may equal the size, which GetLookAtPoint takes as the end of the list. With 4
    // entries and index 3, removing two leaves the index at 2.
    m_lookAtIndex = std::min(m_lookAtIndex, static_cast<int>(m_inField.size()));
}

// Compares addresses and does not dereference the pointer, so it can answer for an object that a
// script has destroyed. A lookup by GetIdentity would lose that property.
bool FocusFieldManager::IsRegistered(const FocusBase* object) const {
    return object != nullptr && std::any_of(m_registered.begin(), m_registered.end(),
                                            [&](const auto& e) { return e.value.Get() == object; });
}

std::vector<FocusBase*> FocusFieldManager::GetInField() const {
    std::vector<FocusBase*> out;
    for (const auto& e : m_inField)
        if (e) out.push_back(e.Get());
    return out;
}

void FocusFieldManager::RegisteredObjects(std::vector<FocusBase*>& out) const {
    // Clearing a vector keeps its capacity, so the list that ChooseFocus carries from frame to
    // frame seldom has to allocate.
    out.clear();
    out.reserve(static_cast<std::size_t>(m_registered.GetCount()));
    for (const auto& e : m_registered)
        if (e.value) out.push_back(e.value.Get());
}

InteractionTable* FocusFieldManager::GetFocusedInteractionTable() const {
    FocusBase* focus = m_focus.Get();
    return focus != nullptr ? &focus->GetInteractions() : nullptr;
}

// True means that the object has an effect, not that it has rings: for an object that is no
// character both pointers come back null. On false the pointers are left as they were.
bool FocusFieldManager::GetEffectRings(const FocusBase* object, v3d_CEngPos*& outer, v3d_CEngPos*& inner) const {
    for (const Effect& e : m_effects) {
        if (e.object.Get() != object) continue;
        outer = e.pos[0].Get();
        inner = e.pos[1].Get();
        return true;
    }
    return false;
}

// The focus step.

void FocusFieldManager::Step() {
    // Both clocks run on even when the step ends early below: m_time drives the pulsing of the
    // marks, m_lookAtTimer the change of look-at target.
    m_time += m_frameTime;
    m_lookAtTimer += m_frameTime;
    if (m_focusMeshPos) m_focusMeshPos->SetEnable(m_mode == Mode::Search && m_enabled);
    // Emptying the list leaves GetLookAtPoint nothing new to pick. The focus and the highlighted
    // flags are not touched here, so the focus outlasts an action of the character.
    if (!m_enabled || !MainCharacterFreeToAct()) {
        m_inField.clear();
        return;
    }
    // Focus_MainCharacterBusy answers false when there is no character, so a missing one passes
    // the test above and has to be caught here.
    if (!m_mainChar) return;
    // The order matters: TestObject reads the viewport found here and the mesh rotation set by
    // TurnFocusMesh, and RefreshHighlights needs the flags and rectangles that ChooseFocus leaves
    // behind.
    FindViewport();
    TurnFocusMesh();
    ChooseFocus();
    RefreshHighlights();
    // Cleared only now, because VisitObject counts the look-at cooldowns down by this time.
    m_frameTime = 0.0f;
}

bool FocusFieldManager::MainCharacterFreeToAct() const {
    return !Focus_MainCharacterBusy();
}

void FocusFieldManager::TurnFocusMesh() {
    FocusCharacter* character = AsFocusCharacter(m_mainChar.Get());
    const v3d_CFrmActorHold motion(character != nullptr ? character->GetMotionActor() : nullptr);
    if (!motion || !m_focusMeshPos) return;
    const float angle = motion->floatCall(GetName(), this, "get_lookatangle");
    // Reading the transform first keeps its translation, as only the rotation is replaced. The
    // axis points along negative z, so a positive look angle turns the mesh the opposite way to a
    // positive turn about z.
    Transf transf = m_focusMeshPos->GetTransf();
    transf.q = Quat::FromAxisAngle({0, 0, -1}, angle);
    m_focusMeshPos->SetTransf(transf);
}

// Tests the registered objects into m_candidates, nearest first, and then settles the focus by
// mode. Whatever is still in the list at the end becomes highlighted: nothing in normal mode, the
// unfocused candidates in search mode.
void FocusFieldManager::ChooseFocus() {
    m_candidates.clear();
    // The objects are listed first, into a list kept from frame to frame (taken out while visiting,
    // so that a choice started from a script within it lists into a list of its own).
    std::vector<FocusBase*> visiting = std::move(m_visiting);
    RegisteredObjects(visiting);
    for (FocusBase* found : visiting) {
        // A criterion script of an earlier object may have destroyed this one.
        const v3d_CUtilEye<FocusBase> object(found);
        if (!IsRegistered(found)) continue;
        // Keeps the object alive while its own criterion scripts run, since VisitObject still
        // writes to it afterwards.
        const v3d_CFrmActorHold hold(found);
        VisitObject(*found);
    }
    m_visiting = std::move(visiting);
    // The nearest candidate may have been destroyed by the script of an object visited after it,
    // so the first one whose eye still answers is taken.
    if (m_mode == Mode::Normal) {
        FocusBase* first = nullptr;
        for (const Candidate& c : m_candidates)
            if ((first = c.object.Get()) != nullptr) break;
        if (first != nullptr) {
            SetFocus(first);
        } else {
            ClearFocus();
        }
        m_candidates.clear();
    } else {
        SelectInSearchMode();
    }
    for (const Candidate& c : m_candidates) {
        FocusBase* object = c.object.Get();
        // The flag makes ShowFocusEffect run once when an object becomes highlighted, not on each
        // step while it stays so.
        if (object == nullptr || object->highlighted) continue;
        object->ShowFocusEffect();
        object->highlighted = true;
    }
}

void FocusFieldManager::VisitObject(FocusBase& object) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = object.GetEngPos();
    // A faded object cannot be focused: an alpha of 0.95 already fails. A missing engine position
    // does not fail this line; TestObject judges the focus position separately.
    const bool testable = (!pos || pos->GetEnable()) && object.GetAlpha() > 0.95f;
    const bool passed = testable && TestObject(object);
    if (!passed && object.highlighted) object.HideFocusEffect();
    // Counts down for visited objects whether or not they passed. The maximum makes it end at
    // exactly 0, the value GetLookAtPoint compares with.
    object.lookAtCooldown = std::max(0.0f, object.lookAtCooldown - m_frameTime);
    if (!passed) {
        object.highlighted = false;
        RemoveFromField(&object);
        return;
    }
    // upper_bound places an equal distance after the ones already there, so ties keep the visiting
    // order: a new 5 goes behind both fives of 2, 5, 5. The score is a copy, so the order holds
    // even if a candidate is destroyed.
    const auto at = std::upper_bound(m_candidates.begin(), m_candidates.end(), object.lastDistance,
                                     [](float score, const Candidate& c) { return score < c.score; });
    m_candidates.insert(at, Candidate{object.lastDistance, &object});
    const bool listed = std::any_of(m_inField.begin(), m_inField.end(),
                                    [&](const v3d_CUtilEye<FocusBase>& e) { return e.Get() == &object; });
    if (!listed) {
        m_inField.emplace_back(&object);
        // The list was empty before, so the round of look-at targets starts again from its first
        // entry.
        if (m_inField.size() == 1) m_lookAtIndex = 0;
    }
}

void FocusFieldManager::SelectInSearchMode() {
    // Dead entries go first, so that the indices and front() below refer to living objects.
    std::erase_if(m_candidates, [](const Candidate& c) { return !c.object; });
    const int count = static_cast<int>(m_candidates.size());
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (m_focus && m_candidates[static_cast<std::size_t>(i)].object.Get() == m_focus.Get()) index = i;
    if (index >= 0) {
        // Both steps wrap around. With 3 candidates, Next leads from 2 to 0, and Previous from 0
        // to (0 + 3 - 1) % 3 = 2; adding count avoids a negative remainder.
        if (m_selectRequest == SelectRequest::Next) index = (index + 1) % count;
        if (m_selectRequest == SelectRequest::Previous) index = (index + count - 1) % count;
        SetFocus(m_candidates[static_cast<std::size_t>(index)].object.Get());
        // The focused object leaves the list because SetFocus has already highlighted it;
        // ChooseFocus then highlights the rest.
        m_candidates.erase(m_candidates.begin() + index);
        // A request is used up only in this branch, so it waits while the focus is not among the
        // candidates.
        m_selectRequest = SelectRequest::None;
    } else if (count > 0) {
        SetFocus(m_candidates.front().object.Get());
        m_candidates.erase(m_candidates.begin());
    } else if (FocusBase* focus = m_focus.Get()) {
        focus->HideFocusEffect();
        focus->highlighted = false;
        m_focus = nullptr;
    }
}

// The effect entry stays in m_effects; RefreshHighlights switches its rings off because the flag
// is now false.
void FocusFieldManager::ClearFocus() {
    if (FocusBase* old = m_focus.Get()) {
        old->HideFocusEffect();
        old->highlighted = false;
    }
    m_focus = nullptr;
}

void FocusFieldManager::SetFocus(FocusBase* object) {
    // A different object, or null, empties the focus first. For the object already focused m_focus
    // is still set, so the next line returns and its effect is not restarted.
    if (object != m_focus.Get()) ClearFocus();
    if (m_focus || object == nullptr) return;
    // In search mode the object may already be highlighted as a mere candidate; that highlight is
    // ended before the focused one begins.
    object->HideFocusEffect();
    m_focus = object;
    object->highlighted = true;
    object->ShowFocusEffect();
}

// The test of one object.

bool FocusFieldManager::TestObject(FocusBase& object) {
    world::PositionBase* character = m_mainChar.Get();
    if (character == nullptr || object.GetIdentity() == character->GetIdentity()) return false;
    // Reset before the further tests, so an object refused early does not keep the distance of an
    // earlier step.
    object.lastDistance = FocusBase::kNoDistance;
    const v3d_CUtilPtr<v3d_CEngPos> focusPos = object.GetFocusPos();
    if (!focusPos || !focusPos->GetEnable()) return false;
    Viewer viewer;
    viewer.viewport = m_viewport.Get();
    if (viewer.viewport == nullptr) return false;
    const v3d_CFrmActorHold holdViewport(viewer.viewport);
    Transf body;
    character->GetTotalTransf(body);
    viewer.centre = body.t;
    viewer.rotation = body.q;
    const v3d_CUtilPtr<v3d_CEngPos> charPos = character->GetEngPos();
    viewer.eye = charPos ? charPos->GetAliasTotalTransf().t : body.t;
    if (m_mode == Mode::Search && m_focusMeshPos) viewer.rotation = m_focusMeshPos->GetTotalTransf().q;
    viewer.field = m_mode == Mode::Normal ? m_near : m_far;
    // An override of 0 means that the table sets none. It replaces only the radius, and only in
    // normal mode; the angle and the height band stay those of the near field.
    const float override = object.GetInteractions().GetNearRadiusOverride();
    if (m_mode == Mode::Normal && override != 0) viewer.field.focus = override;
    viewer.view = viewer.viewport->translquatfCall(GetName(), this, "get_totaltransf");
    viewer.proj = viewer.viewport->mat4x4fCall(GetName(), this, "get_proj");

    const Vec3 point = focusPos->GetAliasTotalTransf().t;
    // The band around the character's height includes its ends: with centre z 10, under 1 and over
    // 2, heights from 9 to 12 pass. Written as a negated condition, it also refuses a NaN height.
    if (!(point.z >= viewer.centre.z - viewer.field.under && point.z <= viewer.centre.z + viewer.field.over))
        return false;
    // The scripts come last and run only for an object that passed the geometric test, which keeps
    // their cost and side effects away from the others.
    const bool seen = object.hasVolume ? TestVolume(object, viewer) : TestPoint(object, viewer);
    return seen && object.UpdateShownInteractions();
}

bool FocusFieldManager::TestVolume(FocusBase& object, const Viewer& viewer) {
    const FocusVolume& volume = object.volume;
    const Vec3& e = viewer.eye;
    // Standing inside the volume counts as distance 0, which sorts the object ahead of those at a
    // positive distance.
    object.lastDistance = volume.Contains(e) ? 0.0f : volume.DistanceFrom(e);
    if (object.lastDistance > viewer.field.focus) return false;

    // The view wedge: some corner ahead must lie inside each of its two side planes.
    const Vec3 f = viewer.rotation.GetNormalized().RotateVector({0, 1, 0});
    // Theta is the complement of the half angle, which makes n1 and n2 the inward normals of the
    // two side planes. Facing (0, 1, 0) with an angle of 90 degrees, theta is 45 degrees and the
    // normals are about (0.71, 0.71, 0) and (-0.71, 0.71, 0).
    const float theta = std::numbers::pi_v<float> / 2 - viewer.field.angle / 2;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const Vec3 n1{f.x * c + f.y * s, f.y * c - f.x * s, f.z};
    const Vec3 n2{f.x * c - f.y * s, f.y * c + f.x * s, f.z};
    bool side1 = false;
    bool side2 = false;
    for (const Vec3& k : volume.corners) {
        // Corners behind the eye do not count. The two flags may come from different corners, so a
        // wide box passes when its corners lie left and right of the wedge and none is within it.
        if (f.Dot(k) < f.Dot(e)) continue;
        side1 = side1 || n1.Dot(k) > n1.Dot(e);
        side2 = side2 || n2.Dot(k) > n2.Dot(e);
        if (side1 && side2) break;
    }
    if (!(side1 && side2)) return false;

    // The screen rectangle of the triangles clipped to the view's sides.
    std::array<Vec4, FocusVolume::kCorners> clip;
    for (std::size_t i = 0; i < clip.size(); ++i) clip[i] = ToClip(viewer.view, viewer.proj, volume.corners[i]);
    // Starts inside out, so that the first projected corner replaces the bounds. If clipping
    // leaves nothing, the width stays -1 - 1 = -2 and onScreen becomes false.
    float rect[4] = {1, 1, -1, -1};
    for (std::size_t t = 0; t + 3 <= volume.triangles.size(); t += 3) {
        std::vector<Vec4> polygon{clip[volume.triangles[t]], clip[volume.triangles[t + 1]],
                                  clip[volume.triangles[t + 2]]};
        // Clipping comes before the division by w, as a triangle reaching behind the camera would
        // otherwise project to wrong places. The four planes together keep x and y between -w and
        // w, hence between -1 and 1 after dividing.
        polygon = ClipPolygon(polygon, [](const Vec4& v) { return v.w + v.x; });
        polygon = ClipPolygon(polygon, [](const Vec4& v) { return v.w - v.x; });
        polygon = ClipPolygon(polygon, [](const Vec4& v) { return v.w + v.y; });
        polygon = ClipPolygon(polygon, [](const Vec4& v) { return v.w - v.y; });
        for (const Vec4& v : polygon) {
            // After the clipping w cannot be negative apart from rounding, so this mainly keeps
            // out w = 0, which cannot be divided by.
            if (!(v.w > 0)) continue;
            const float x = v.x / v.w;
            const float y = v.y / v.w;
            rect[0] = std::min(rect[0], x);
            rect[1] = std::min(rect[1], y);
            rect[2] = std::max(rect[2], x);
            rect[3] = std::max(rect[3], y);
        }
    }
    std::copy(std::begin(rect), std::end(rect), object.screenRect);
    object.onScreen = rect[2] - rect[0] > 0 && rect[3] - rect[1] > 0;
    // Normal mode accepts an object outside the picture, as long as it is near and ahead of the
    // character.
    if (m_mode == Mode::Search && !object.onScreen) return false;

    const Vec3 camera = viewer.view.t;
    const v3d_CUtilPtr<v3d_CEngPos> focusPos = object.GetFocusPos();
    // Sight is judged from the camera, not from the character's eye. One free line is enough, so
    // the corners are tried only when the line to the focus position is blocked.
    if (focusPos && SegmentFree(camera, focusPos->GetAliasTotalTransf().t, false)) return true;
    return std::any_of(volume.corners.begin(), volume.corners.end(),
                       [&](const Vec3& k) { return SegmentFree(camera, k, false); });
}

bool FocusFieldManager::TestPoint(FocusBase& object, const Viewer& viewer) {
    const v3d_CUtilPtr<v3d_CEngPos> focusPos = object.GetFocusPos();
    const Vec3 o = focusPos->GetAliasTotalTransf().t;
    // Height is left out because TestObject has already checked it against the band. An object 3
    // across, 4 ahead and 2 up is at distance 5.
    const Vec3 flat{o.x - viewer.eye.x, o.y - viewer.eye.y, 0};
    object.lastDistance = flat.GetLength();
    if (!(object.lastDistance < viewer.field.focus)) return false;

    // An object exactly behind gives a half turn about z, not 0/0.
    const Vec3 direction = nav::NormalisedOrZero(flat);
    // An object straight above or below the eye has no horizontal direction, so the angle test is
    // skipped and the object stays eligible.
    if (!direction.IsZero()) {
        const Quat towards = v3d_UtilQuatRotationBetween({0, 1, 0}, direction);
        Quat between = viewer.rotation.GetNormalized().GetInverse() * towards;
        // A quaternion and its negative are the same rotation, and the one with w >= 0 gives the
        // shorter turn. A w of -0.9 would read as about 308 degrees, 0.9 as about 52.
        if (between.w < 0) between = -between;
        if (v3d_UtilQuatAngle(between) > viewer.field.angle / 2) return false;
    }

    Vec3 screen;
    object.onScreen = nav::ProjectToScreen(viewer.viewport, o, screen);
    if (m_mode == Mode::Search && !object.onScreen) return false;

    const Vec3 camera = viewer.view.t;
    // Five points around the object are tried, and one free line is enough. With n = (0, 1, 0), u
    // is (0.2, 0, 0) and w is (0, 0, -0.04), so they lie 0.2 in front of it, 0.2 to either side,
    // and 0.04 above and below.
    const Vec3 n = nav::NormalisedOrZero(o - camera);
    const Vec3 u = Vec3{n.y, -n.x, 0} * 0.2f;
    const Vec3 w = n.Cross(u) * 0.2f;
    const Vec3 targets[] = {o - n * 0.2f, o + u, o - u, o + w, o - w};
    return std::any_of(std::begin(targets), std::end(targets),
                       [&](const Vec3& t) { return SegmentFree(camera, t, true); });
}

bool FocusFieldManager::SegmentFree(const Vec3& from, const Vec3& to, bool measure) const {
    v3d_CEngState* state = m_state.Get();
    v3d_CUtilMemStack* stack = GetEnv() != nullptr ? GetEnv()->GetMemStack() : nullptr;
    if (stack == nullptr && state != nullptr) stack = state->GetMemStack();
    // Without a state or a memory stack no collision can be tested, and the line counts as free,
    // so sight then excludes no object.
    if (state == nullptr || stack == nullptr) return true;
    const nav::CollisionScene scene{*state, *stack};
    if (!measure) return nav::CollisionSegmentTest(from, to, scene);
    float distance = 0.0f;
    return nav::CollisionSegmentDistance(from, to, scene, distance);
}

// The marks of the objects in the field.

void FocusFieldManager::RefreshHighlights() {
    if (FindViewport() == nullptr) return;
    for (std::size_t i = 0; i < m_effects.size(); ++i) {
        FocusBase* object = m_effects[i].object.Get();
        if (object == nullptr) continue;
        const bool focused = object == m_focus.Get();
        Effect& effect = m_effects[i];
        // The flag was cleared by VisitObject or ClearFocus. The rings are only switched off and
        // stay with the effect, ready for the next highlight.
        if (!object->highlighted) {
            for (auto& pos : effect.pos)
                if (pos) pos->SetEnable(false);
            continue;
        }
        if (effect.pos[0] || effect.pos[1]) {
            // The inner ring marks a highlighted character, and the outer one is added only for
            // the one in focus.
            if (effect.pos[0]) effect.pos[0]->SetEnable(focused);
            if (effect.pos[1]) effect.pos[1]->SetEnable(true);
        } else if (object->hasVolume) {
            // Keeps the marks inside the picture and the rectangle at least 0.05 wide and high: an
            // object at x 0.95 to 1 is drawn from 0.8 to 0.85. The object's own rectangle is
            // overwritten; TestVolume fills it anew when it next gets that far.
            float* r = object->screenRect;
            r[0] = std::min(std::max(r[0], -0.85f), 0.8f);
            r[1] = std::min(std::max(r[1], -0.85f), 0.8f);
            r[2] = std::max(std::min(r[2], 0.85f), -0.8f);
            r[3] = std::max(std::min(r[3], 0.85f), -0.8f);
            if (object->onScreen && (focused || m_mode == Mode::Search)) DrawRectMarks(*object, focused);
        } else {
            const v3d_CUtilPtr<v3d_CEngPos> pos = object->GetFocusPos();
            Vec3 screen;
            if (pos && nav::ProjectToScreen(m_viewport.Get(), pos->GetTotalTransf().t, screen) &&
                (focused || m_mode == Mode::Search))
                DrawPointMarks(screen.x, screen.y, focused);
        }
    }
}

void FocusFieldManager::DrawRectMarks(const FocusBase& object, bool focused) {
    const float w = gui::GuiState().proj.aspect;
    const float side = 0.02f * w;
    const float* r = object.screenRect;
    // The marks of the focused object breathe outwards by 5 percent of its width, kept between
    // 0.01 and 0.03: a width of 0.4 gives 0.02 at the peak. The absolute sine repeats every pi/4,
    // about 0.79 seconds.
    const float gap = focused ? std::clamp((r[2] - r[0]) * 0.05f, 0.01f, 0.03f) * std::fabs(std::sin(4 * m_time)) : 0;
    const std::uint32_t colour = focused ? kFocusedColour : kPlainColour;
    // Maps -1 to 1 onto 0 to w across and 0 to 1 down the drawing area. With w = 1.6, an x of -0.5
    // becomes 0.8 - 0.4 = 0.4.
    const float left = w / 2 + r[0] * w / 2;
    const float top = 0.5f + r[1] * 0.5f;
    const float right = w / 2 + r[2] * w / 2;
    const float bottom = 0.5f + r[3] * 0.5f;
    DrawMark(left - gap, top - gap, side, 0, colour);
    DrawMark(right + gap, top - gap, side, 1, colour);
    DrawMark(right + gap, bottom + gap, side, 3, colour);
    DrawMark(left - gap, bottom + gap, side, 2, colour);
}

void FocusFieldManager::DrawPointMarks(float x, float y, bool focused) {
    const float w = gui::GuiState().proj.aspect;
    const float m = 0.02f * w;
    const float gap = focused ? 0.01f * std::fabs(std::sin(4 * m_time)) : 0;
    const std::uint32_t colour = focused ? kFocusedColour : kPlainColour;
    const float px = w / 2 + x * w / 2;
    const float py = 0.5f + y * 0.5f;
    // The position given is a corner of the mark, not its centre. The marks therefore cover 1.5 m
    // to 0.5 m on either side of the point and leave an open square of side m between them.
    DrawMark(px - 1.5f * m - gap, py - 1.5f * m - gap, m, 0, colour);
    DrawMark(px + 0.5f * m + gap, py - 1.5f * m - gap, m, 1, colour);
    DrawMark(px + 0.5f * m + gap, py + 0.5f * m + gap, m, 3, colour);
    DrawMark(px - 1.5f * m - gap, py + 0.5f * m + gap, m, 2, colour);
}

void FocusFieldManager::DrawMark(float x, float y, float side, int mirror, std::uint32_t argb) {
    // The marks are placed in an area as wide as the display's aspect ratio and 1 high; the renderer
    // takes the virtual screen.
    const gui::GuiRenderState& gs = gui::GuiState();
    // Both scales agree when the virtual screen has the display's proportions: 1280 by 800 at an
    // aspect of 1.6 gives 800 for each, so a square mark stays square.
    const float sx = gs.refWidth / gs.proj.aspect;
    const float sy = gs.refHeight;
    // Bit 0 mirrors left to right and bit 1 top to bottom, so one corner texture serves four
    // corners; 3 turns it both ways.
    const bool flipU = (mirror & 1) != 0;
    const bool flipV = (mirror & 2) != 0;
    gui::GUIRender_DrawTexturedRect(m_highlightTex.Get(), x * sx, y * sy, side * sx, side * sy, flipU ? 1 : 0,
                                    flipV ? 1 : 0, flipU ? 0 : 1, flipV ? 0 : 1, argb, 0);
}

void FocusFieldManager::CreateFocusEffect(FocusBase& object) {
    // An object has at most one effect. It outlives the end of a highlight, so showing the object
    // again finds it here.
    for (const Effect& e : m_effects)
        if (e.object.Get() == &object) return;
    Effect effect;
    effect.object = &object;
    v3d_CEngState* state = m_state.Get();
    const v3d_CUtilPtr<v3d_CEngPos> parent = object.GetEngPos();
    // Only characters get rings. Another object is recorded with empty positions, which
    // RefreshHighlights takes as the sign to draw marks instead.
    if (AsFocusCharacter(&object) != nullptr && state != nullptr && parent) {
        static constexpr const char* kPosNames[2] = {"focus_pos0", "focus_pos1"};
        static constexpr const char* kInstNames[2] = {"focus_effect0", "focus_effect1"};
        for (int i = 0; i < 2; ++i) {
            effect.pos[i] = state->NewPos(kSource, kPosNames[i]);
            effect.pos[i]->SetEnable(true);
            // The rings sit 1 below the parent's origin along its z axis, unrotated, and follow
            // the character through the parent link.
            effect.pos[i]->SetTransf({{0, 0, -1}, {0, 0, 0, 1}});
            effect.pos[i]->SetParentCount(1);
            effect.pos[i]->SetParentAt(0, parent.Get());
            effect.inst[i] = state->NewInst(kSource, kInstNames[i]);
            effect.inst[i]->SetModel(m_ringModel[i].Get());
            effect.inst[i]->SetShader(m_ringShader[i].Get());
            effect.inst[i]->SetPos(effect.pos[i].Get());
        }
    }
    m_effects.push_back(std::move(effect));
}

// The look-at point.

bool FocusFieldManager::GetLookAtPoint(Vec3& point) {
    // A new choice is due when the interval has passed, or at once while there is no target, so an
    // object entering the field need not wait.
    if (m_lookAtTimer > m_lookAtInterval || !m_lookAtTarget) {
        m_lookAtTimer = 0.0f;
        DrawNextInterval();
        // Must come before the count, because the entry picked below is used without a null test.
        std::erase_if(m_inField, [](const v3d_CUtilEye<FocusBase>& e) { return !e; });
        const int count = static_cast<int>(m_inField.size());
        if (count == 0) {
            m_lookAtTarget = nullptr;
        } else if (m_lookAtIndex < count) {
            FocusBase* object = m_inField[static_cast<std::size_t>(m_lookAtIndex)].Get();
            ++m_lookAtIndex;
            // An object still cooling down is passed over: the index has already moved on and the
            // previous target, if there is one, stays until the next choice.
            if (object->lookAtCooldown == 0) {
                m_lookAtTarget = object;
                object->lookAtCooldown = m_lookAtIgnoreTime;
                m_lookAtPending = true;
            }
        } else {
            m_lookAtTarget = nullptr;
        }
    }
    if (FocusBase* target = m_lookAtTarget.Get()) {
        const v3d_CUtilPtr<v3d_CEngPos> pos = target->GetFocusPos();
        // A zero vector stands for no point, so a target without a position, or exactly at the
        // origin, yields false.
        point = pos ? pos->GetTotalTransf().t : Vec3{};
        return !point.IsZero();
    }
    // Reached when there is no target. If one was chosen before, the position of the focused
    // object is given out once in its place, and after that the answer is false until a new target
    // is picked.
    if (!m_lookAtPending) return false;
    m_lookAtPending = false;
    FocusBase* focus = m_focus.Get();
    if (focus == nullptr) return false;
    Transf transf;
    focus->GetTotalTransf(transf);
    point = transf.t;
    return true;
}

void FocusFieldManager::DrawNextInterval() {
    const float r = static_cast<float>(NoiseHash(platform::TickCount())) / 2147483648.0f;
    // The interval spreads evenly around the delay: a delay of 4 with a share of 0.25 gives a
    // spread of 1 and intervals from 3 to 5, with r = 0.5 landing on 4.
    const float spread = m_lookAtDelay * m_lookAtDelayRand;
    m_lookAtInterval = (m_lookAtDelay - spread) + r * 2 * spread;
}

// Looks the viewport up when it is first needed and again whenever the eye is empty, so one that
// appears late or is replaced is still found.
v3d_CFrmActor* FocusFieldManager::FindViewport() {
    // A name or a path: the view ports live inside the I/O capsules, which only a path reaches.
    if (!m_viewport && m_scope && !m_viewportName.IsEmpty())
        m_viewport = Actor_FindByPath(m_viewportName.View(), m_scope.Get());
    return m_viewport.Get();
}

v3d_CFrmActor* FocusFieldManager::FindDispatchInput() {
    if (!m_dispatchLooked && m_scope) {
        // Set before the search, so a failed one is not repeated. Unlike the viewport, this actor
        // is not looked up again if it goes away.
        m_dispatchLooked = true;
        m_dispatchInput = m_scope->FindActor(base::GameActorPath::kDispatchInput);
    }
    return m_dispatchInput.Get();
}

}  // namespace focus
