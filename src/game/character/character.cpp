/*
 * Ties the actors of one person together and keeps three things current on their behalf: the point
 * others look at, the clothing mesh on show and the lip-sync modes. Set-up resolves the links
 * first, builds the focus point from the skeleton and only then shows the first mesh, since
 * showing a mesh also aliases the focus point. After that the frame step compares the position's
 * jump count and enable flag with the values it last saw. A rebuild counter joins the frame step
 * to loading: both set it, and the lip-sync reset counts it down. Saving and loading use the same
 * field names, and loading puts the clothes back through the same path as set-up.
 */
#include "game/character/character.h"

#include <string>
#include <string_view>

#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/config.h"
#include "game/action/viseme_groups.h"
#include "game/anim/anim_system.h"
#include "game/anim/anim_system_def.h"
#include "game/anim/bones_skel_extend.h"
#include "game/character/level_player_controller.h"
#include "game/character/motion_manager.h"
#include "game/world/load_tree.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engbase/pos_base.h"

namespace character {

namespace {

constexpr const char* kKind = "Character";
constexpr const char* kAnimSystemName = "avatar_animsystem";
constexpr const char* kHeadMark = "_head";
// The index of the selected bone is appended after the bar, so bone 2 gives
// "eng_posgen_std.posgenfactory_select|2".
constexpr const char* kSelectSource = "eng_posgen_std.posgenfactory_select|";
constexpr const char* kFocusSource = "focus_point";
constexpr const char* kSceneRoot = "scene_root";
constexpr const char* kHair = "hair";
constexpr std::string_view kLipSyncMark = "lipsync_";
/// The lip-sync group is the animation system's second.
constexpr int kLipSyncGroup = 1;
constexpr int kMouthClosed = 1;
constexpr int kMouthMbpx = 8;

}  // namespace

// Takes the text behind the mark and compares it whole, case included. For "x_lipsync_m-b-p-x" the
// mark is at 2 and 8 long, so the rest starts at 10 and is "m-b-p-x".
int Character::LipSyncIndex(std::string_view packageName) {
    const std::size_t mark = packageName.find(kLipSyncMark);
    if (mark == std::string_view::npos) return -1;
    const std::string_view rest = packageName.substr(mark + kLipSyncMark.size());
    if (rest == "mouth closed") return kMouthClosed;
    const int viseme = action::VisemeGroupIndex(rest);
    // A group index of 0 or 1 is not accepted here; such a name goes on to the last test and ends
    // as -1 unless it is "m-b-p-x".
    if (viseme >= 2) return viseme;
    if (rest == "m-b-p-x") return kMouthMbpx;
    return -1;
}

namespace {

/// A sub-record of the save (sharing its identity words), added as a chunk field once written.
v3d_CUtilPtr<world::SaveGame> NewRecord(const world::SaveGame& save) {
    return save.NewPart();
}

// Callers fill the record before adding it, which lets Save look at a finished record and leave it
// out when it is empty.
void AddRecord(world::SaveGame& save, const char* name, const world::SaveGame& record) {
    v3d_UtilQlmAddChunkField(save.GetChunk(), name, record.GetChunkPtr());
}

/// The record of that name as a `SaveGame` over the saved chunk, or null when absent.
v3d_CUtilPtr<world::SaveGame> ReadRecord(const world::SaveGame& save, const char* name) {
    v3d_CUtilQlmChunk* chunk = save.ReadChunk(name);
    if (chunk == nullptr) return nullptr;
    return save.PartOver(v3d_CUtilQlmChunkPtr(chunk));
}

template <class T>
T* FindAs(v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    return dynamic_cast<T*>(v3d_FrmFindActorReq(scope, info, name));
}

}  // namespace

Character::Character() {
    // This sets the capacity only. The table has to stay empty, because ResetLipSyncModes takes an
    // empty table as the sign that it must be filled.
    m_lipSyncModes.reserve(kLipSyncSlots);
}

Character::~Character() {
    if (world::ObjectManager* manager = world::ObjectManager::Find()) manager->UnregisterKinds(this);
    m_focusPoint = nullptr;
    m_lipSyncModes.clear();
}

// Every key is read before Finish, and the links must be in place before the steps below it, which
// use the skeleton, the scope and the motion manager.
void Character::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    ReadLinks(cfg);
    v3d_CUtilStr meshToShow, meshInfo, fieldInfo;
    cfg.ExtractStr(m_jumpMessage, fieldInfo, "jump_message", true, {});
    cfg.ExtractInt(m_nameId, fieldInfo, "name_id", true, 0);
    // The info of this key is kept apart from fieldInfo so that ShowMesh can report an unknown
    // mesh at the place of the key.
    cfg.ExtractStr(meshToShow, meshInfo, "mesh_to_show", true, {});
    cfg.Finish();
    world::ObjectManager::Get()->RegisterKind(kKind, this);
    SetActorState(v3d_FrmActorState::Active);
    // Must come before ShowMesh: AliasFocusPoint returns at once without a focus point, and the
    // first mesh would then get no aliases.
    v3d_ModEngGuarded(*this, [&] { MakeFocusPoint(); });
    ShowMesh(meshToShow, meshInfo);
    RegisterSkeletonInstances();
}

// Name and info are scratch values that each look-up overwrites. Where a link needs a certain
// type, an actor of another type becomes a null link, just like a missing one, so users of a link
// test it for null.
void Character::ReadLinks(v3d_CUtilQlmExtract& cfg) {
    v3d_CFrmAdmin* scope = m_scope.Get();
    v3d_CUtilStr name, info;
    const auto find = [&](const char* key, bool required) {
        cfg.ExtractStr(name, info, key, required, {});
        return v3d_FrmFindActorReq(scope, info, name);
    };
    m_combat = find("combat_actor", true);
    m_dispatch = find("dispatch", true);
    m_criteria = find("criteria", true);
    m_motionServer = dynamic_cast<NewMotionManager*>(find("motionserver_actor", true));
    m_cameraLookAt = find("camera_lookat_actor", false);
    m_rightPalm = find("right_palm_actor", false);
    m_metaStates = dynamic_cast<zt_CModMetaStateEngine*>(find("metastate_actor", true));
    m_capsuleDeleg = find("capsule_deleg_actor", true);
    m_inventory = find("inventory_actor", false);
    m_movementHelper = dynamic_cast<input::MovementHelper*>(find("movementhelper_actor", false));
    m_skeleton = find("boneskel_actor", false);
    m_sound = dynamic_cast<sound::CharacterSound*>(find("character_sound", false));
}

// Builds a chain of positions: the skeleton's position feeds a head position that selects one
// bone, and the focus position hangs on that head. If a step fails after the skeleton's position
// was found, m_focusPoint stays null and GetFocusPos falls back to the character's own position.
void Character::MakeFocusPoint() {
    const v3d_CFrmActorHold skeleton(m_skeleton.Get());
    const v3d_CUtilPtr<v3d_CEngPos> skelPos =
        skeleton ? v3d_ModEngUtilGetPosObj(GetName(), this, skeleton.Get()) : v3d_CUtilPtr<v3d_CEngPos>();
    // Without a skeleton position the focus point is the character's own position object, so later
    // aliases are set on that object itself.
    if (!skelPos) {
        m_focusPoint = GetEngPos();
        return;
    }
    v3d_CEngPosGen* gen = skelPos->GetPosGen();
    v3d_CEngState* state = skelPos->GetState();
    if (gen == nullptr || state == nullptr) return;
    int bone = -1;
    // The loop ends at the first match, so with the names "root", "neck", "a_head", "b_head" the
    // bone is 2. The mark may stand anywhere in the name.
    for (int i = 0; i < gen->GetPosCount() && bone < 0; ++i) {
        if (gen->GetPosName(i).View().find(kHeadMark) != std::string_view::npos) bone = i;
    }
    if (bone < 0) return;
    // The same string fetches the generator and names the new position, so both refer to the same
    // bone.
    const v3d_CUtilStr selectName(std::string(kSelectSource) + std::to_string(bone));
    const v3d_CUtilPtr<v3d_CEngPosGen> select = state->GetPosGen(GetName(), selectName);
    const v3d_CUtilPtr<v3d_CEngPos> head = state->NewPos(GetName(), selectName);
    if (!head) return;
    head->SetPosGen(select.Get());
    head->SetParentAt(0, skelPos.Get());
    head->SetEnable(true);
    const v3d_CUtilPtr<v3d_CEngPos> focus = state->NewPos(GetName(), v3d_CUtilStr(kFocusSource));
    if (!focus) return;
    focus->SetEnable(true);
    focus->SetTransf(v3d_EngTranslQuatf::Identity());
    focus->SetParentAt(0, head.Get());
    const v3d_CUtilPtr<v3d_CEngPos> own = GetEngPos();
    // The focus position has two parents: the head in slot 0 and the character's own position in
    // slot 1.
    focus->SetParentAt(1, own.Get());
    m_focusPoint = focus;
}

// A missing skeleton and one of another type both fail the cast, and no instance is registered
// then.
void Character::RegisterSkeletonInstances() {
    auto* skeleton = dynamic_cast<zt_CModBonesSkelExtend*>(m_skeleton.Get());
    if (skeleton == nullptr) return;
    for (const int id : skeleton->GetInstanceIds()) RegisterInstanceOwner(id, this);
}

v3d_CUtilPtr<v3d_CEngPos> Character::GetFocusPos() {
    if (auto* lookAt = dynamic_cast<v3d_CModEngUtilPosBase*>(m_cameraLookAt.Get())) {
        const v3d_CFrmActorHold hold(lookAt);
        // The look-at actor's answer is final: if it gives null, null is returned and the focus
        // point is not tried.
        return lookAt->GetPos(this);
    }
    if (m_focusPoint) return m_focusPoint;
    return GetEngPos();
}

Character* Character::FindCharacter(v3d_CFrmActor* requester, world::Identity id) {
    if (id.IsNull()) return LevelPlayerController::CurrentMainCharacterReportError(requester);
    return dynamic_cast<Character*>(world::ObjectManager::Get()->GetObjectReportError(id));
}

// Leaves m_shownMesh as it is, so the name still stands for a mesh that is now hidden.
// "scene_root" is selected first because the switch-off message names no node.
void Character::HideShownMesh() {
    if (m_shownMesh.IsEmpty() || !m_scope) return;
    const v3d_CFrmActorHold old(Actor_FindByPath(m_shownMesh.View(), m_scope.Get()));
    if (!old) return;
    old->callStr(GetName(), this, "select_pos", v3d_CUtilStr(kSceneRoot));
    old->call(GetName(), this, "set_pos_enable_off");
}

void Character::ShowMesh(const v3d_CUtilStr& name, const v3d_CUtilStr& info) {
    // Hiding comes before showing so that showing the same name again works: the mesh goes off and
    // back on. In the other order the hide would switch off the mesh just shown.
    HideShownMesh();
    const v3d_CFrmActorHold mesh(v3d_FrmFindActorReq(m_scope.Get(), info.IsEmpty() ? GetName() : info, name));
    if (!mesh) return;
    mesh->callStr(GetName(), this, "select_pos", v3d_CUtilStr(kSceneRoot));
    mesh->call(GetName(), this, "set_pos_enable_on");
    // Stored only once the mesh was found; Save writes this name as "clothes".
    m_shownMesh = name;
    AliasFocusPoint(name);
}

// The mesh's "scene_root" node is the gate: if it is not found, the hair and motion aliases are
// skipped too. A node found without a position skips only its own alias.
void Character::AliasFocusPoint(const v3d_CUtilStr& meshName) {
    if (!m_focusPoint) return;
    const world::LoadTree::Instance* root =
        world::LoadTree::FindNodeInScope(meshName.View(), m_scope.Get(), kSceneRoot);
    if (root == nullptr) return;
    if (root->pos) m_focusPoint->SetAlias(root->pos->GetId());
    const world::LoadTree::Instance* hair = world::LoadTree::FindNodeInScope(meshName.View(), m_scope.Get(), kHair);
    if (hair != nullptr && hair->pos) m_focusPoint->SetAlias(hair->pos->GetId());
    NewMotionManager* motion = GetMotionServer();
    if (motion == nullptr) return;
    const v3d_CFrmActorHold hold(motion);
    if (const v3d_CUtilPtr<v3d_CEngPos> pos = motion->GetPos(this)) m_focusPoint->SetAlias(pos->GetId());
}

void Character::Action(float) {
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetEngPos();
    if (!pos) return;
    // Only a difference counts, not its size: going from 3 to 5 between two frames sends one
    // message. The start value -1 makes a first count of 0 a difference.
    const int jumps = pos->GetJumpCount();
    if (jumps != m_lastJumpCount) {
        // Stored before the dispatch actor is tested, so a jump that finds no dispatch actor is
        // used up and not sent later.
        m_lastJumpCount = jumps;
        const v3d_CFrmActorHold dispatch(m_dispatch.Get());
        if (dispatch) dispatch->call(GetName(), this, m_jumpMessage);
    }
    const bool enabled = pos->GetEnable();
    // Either change of the flag requests one rebuild, but the reset below waits until the position
    // is enabled. The assignment also replaces a higher count, so a 2 set by Load drops to 1 when
    // the flag changes.
    if (enabled != m_lastPosEnabled) m_lipSyncRebuild = 1;
    m_lastPosEnabled = enabled;
    if (enabled && m_lipSyncRebuild > 0) ResetLipSyncModes();
}

void Character::ResetLipSyncModes() {
    zt_CModAnimationSystem* anim = GetAnimSystem();
    zt_CAnimGroupData* groups = anim != nullptr ? anim->GetGroups() : nullptr;
    if (groups == nullptr || groups->GetGroupCount() <= kLipSyncGroup) return;
    // Counted down only after the groups were found. While the animation system or its second
    // group is missing, the request stays pending and Action tries again next frame.
    --m_lipSyncRebuild;
    // A fill that finds no lip-sync channel leaves the table empty, so the next reset searches
    // again. A filled table is kept and not refreshed here.
    if (m_lipSyncModes.empty()) FillLipSyncTable();
    for (const v3d_CUtilPtr<v3d_CEngMode>& mode : m_lipSyncModes) {
        if (!mode) continue;
        v3d_ModEngGuarded(*this, [&] {
            mode->JumpPhase(0.0f);
            mode->MarkJump();
        });
    }
}

// Relies on its caller: the animation system, its groups and the second group are used without a
// test, and ResetLipSyncModes checks all three first.
void Character::FillLipSyncTable() {
    zt_CAnimGroupData* groups = GetAnimSystem()->GetGroups();
    for (const zt_SAnimGroupChannel& channel : groups->groups[kLipSyncGroup].channels) {
        if (!channel.fadeMode || channel.package == nullptr) continue;
        const int index = LipSyncIndex(channel.package->packageName.View());
        if (index < 0) continue;
        // Grows the table just far enough. Index 8 on an empty table gives 9 entries, with 0 to 7
        // null until their own channels turn up, so readers must skip nulls.
        if (static_cast<int>(m_lipSyncModes.size()) <= index)
            m_lipSyncModes.resize(static_cast<std::size_t>(index) + 1);
        // When two channels have the same index, the later one replaces the earlier.
        m_lipSyncModes[static_cast<std::size_t>(index)] = channel.fadeMode;
    }
}

v3d_FrmObjPtr Character::objCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<Character, v3d_FrmObjPtr> kRows[] = {
        {"get_character_obj", [](Character& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return &self; }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return focus::FocusBase::objCall(info, sender, cmd);
}

bool Character::IsFreeToAct() const {
    const NewMotionManager* motion = GetMotionServer();
    if (motion == nullptr) return true;
    const int type = motion->GetMovementType();
    return motion->GetMoveTo().IsArrived() && type != static_cast<int>(MovementType::Path) &&
           type != static_cast<int>(MovementType::ExtraAction);
}

void Character::HaltMotion() {
    NewMotionManager* motion = GetMotionServer();
    if (motion == nullptr) return;
    motion->SetTurningEnabled(false);
    motion->SetPendingTurn(0.0f);
    motion->SetLookAngleH(0.0f);
    // The rotation is four zeros, which differs from the identity rotation used in MakeFocusPoint;
    // the two are not interchangeable.
    const v3d_EngTranslQuatf zero{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    motion->SetMotion(zero);
    motion->SetDirectMotion(zero);
}

zt_CModMetaStateEngine* Character::GetMetaStateEngine() const {
    return GetMetaStates();
}

v3d_CFrmActor* Character::GetMotionActor() const {
    return GetMotionServer();
}

NewMotionManager* Character::GetMotionServer() const {
    return m_motionServer.Get();
}

// Looked up by name on each call instead of being kept as a link, so the result can be null at any
// call and callers test it.
zt_CModAnimationSystem* Character::GetAnimSystem() const {
    if (!m_scope) return nullptr;
    return dynamic_cast<zt_CModAnimationSystem*>(m_scope->FindActor(kAnimSystemName));
}

void Character::EnterSoundVolume(sound::SoundVolume& volume) {
    sound::CharacterSound_EnterVolume(m_sound.Get(), volume);
}

void Character::LeaveSoundVolume(sound::SoundVolume& volume) {
    sound::CharacterSound_LeaveVolume(m_sound.Get(), volume);
}

// Each part writes into a record of its own, so parts can use the same field names without
// clashing. A part whose link is null adds no record.
void Character::Save(world::SaveGame& save) {
    focus::FocusBase::Save(save);
    if (zt_CModMetaStateEngine* meta = GetMetaStates()) {
        const v3d_CUtilPtr<world::SaveGame> record = NewRecord(save);
        meta->SaveActiveStates(*record->GetChunk());
        AddRecord(save, "metastates", *record);
    }
    if (NewMotionManager* motion = GetMotionServer()) {
        const v3d_CUtilPtr<world::SaveGame> record = NewRecord(save);
        motion->Save(*record);
        AddRecord(save, "motionredif", *record);
    }
    if (zt_CModAnimationSystem* anim = GetAnimSystem()) {
        const v3d_CUtilPtr<world::SaveGame> record = NewRecord(save);
        anim->Save(*record);
        AddRecord(save, "animsystem", *record);
    }
    if (v3d_CFrmActor* combat = GetCombat()) {
        const v3d_CUtilPtr<world::SaveGame> record = NewRecord(save);
        const v3d_CFrmActorHold hold(combat);
        // The combat link is a plain actor, so it is asked by message and may leave the record
        // untouched. An empty record is not added, and Load then sends no "load" message.
        combat->callObj(GetName(), this, "save", record.Get());
        if (record->HasFields()) AddRecord(save, "combat", *record);
    }
    save.SetStr("clothes", m_shownMesh);
    if (sound::CharacterSound* sound = GetCharacterSound()) {
        const v3d_CUtilPtr<world::SaveGame> record = NewRecord(save);
        sound::CharacterSound_SaveEvents(*sound, *record);
        AddRecord(save, "character_sound", *record);
    }
}

// Each step needs both the saved record and the live part; if either is missing, that step is
// skipped and the others still run.
void Character::Load(world::SaveGame& save) {
    focus::FocusBase::Load(save);
    zt_CModMetaStateEngine* meta = GetMetaStates();
    if (const v3d_CUtilPtr<world::SaveGame> record = ReadRecord(save, "metastates"); record && meta != nullptr)
        meta->LoadActiveStates(*record->GetChunk());
    if (const v3d_CUtilPtr<world::SaveGame> record = ReadRecord(save, "motionredif")) {
        if (NewMotionManager* motion = GetMotionServer()) motion->Load(*record);
    }
    if (const v3d_CUtilPtr<world::SaveGame> record = ReadRecord(save, "combat")) {
        const v3d_CFrmActorHold combat(GetCombat());
        if (combat) combat->callObj(GetName(), this, "load", record.Get());
    }
    if (const v3d_CUtilPtr<world::SaveGame> record = ReadRecord(save, "animsystem")) {
        if (zt_CModAnimationSystem* anim = GetAnimSystem()) anim->Load(*record);
    }
    v3d_CUtilStr clothes;
    // Goes through ShowMesh, so the mesh worn until now is hidden and the focus point gets the
    // aliases of the loaded one. No info is passed, so an unknown name is reported at the
    // character.
    if (save.ReadStr("clothes", clothes)) ShowMesh(clothes);
    if (const v3d_CUtilPtr<world::SaveGame> record = ReadRecord(save, "character_sound")) {
        if (sound::CharacterSound* sound = GetCharacterSound()) sound::CharacterSound_LoadEvents(*sound, *record);
    }
    // Done after the motion, animation and clothes are restored, so that IK and physics from
    // before the load do not carry on into the loaded state.
    if (auto* skeleton = dynamic_cast<zt_CModBonesSkelExtend*>(m_skeleton.Get())) {
        const v3d_CFrmActorHold hold(skeleton);
        skeleton->ClearIK();
        skeleton->ResetPhysics();
    }
    // Asks for two resets, one per frame: with the position enabled throughout, the first Action
    // takes the count to 1 and the second to 0.
    m_lipSyncRebuild = 2;
}

}  // namespace character
