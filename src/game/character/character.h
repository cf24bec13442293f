/// `Character` ("mod_engobj_zantor.character"): the hub of one person in the world, the player's
/// character and the others alike. It owns almost nothing: it names the actors that make up the
/// person (combat control, motion manager, meta states, criteria, animation system, skeleton
/// extension, sound, inventory, movement helper, camera look-at point) so that the rest of the game
/// reaches them through one object, found by `Identity` with `FindCharacter`.
///
///     type "mod_engobj_zantor.character"
///     param { id 100400 selectpos_actor "hero_pos" combat_actor "hero_combat" dispatch "hero_dispatch"
///             criteria "hero_criteria" motionserver_actor "hero_motion" metastate_actor "hero_meta"
///             capsule_deleg_actor "hero_capsule" boneskel_actor "hero_skel" character_sound "hero_sound"
///             focusfieldmanager "focusfield" it_res "" jump_message "hero_jumped" name_id 100401
///             mesh_to_show "hero_clothes" }
///
/// It is a focusable object ("focusfieldmanager", "it_res": game/focus/focus_base.h). Beyond the hub it
/// does four things. It builds a focus point at the skeleton's first bone whose name
/// contains "_head" (the point at which the character is looked at and judged for focus). It shows
/// one clothing mesh at a time (`ShowMesh`; an unknown name is reported and leaves the old mesh
/// hidden). Each frame it sends "jump_message" to its dispatch actor when its position jumped (the
/// first frame always) and rebuilds the lip-sync table when its position becomes enabled. And it saves
/// and loads all of its parts as one record: the position base's fields, "metastates", "motionredif",
/// "animsystem", "combat" (what the combat actor writes when sent `callObj` "save" with a `SaveGame`,
/// left out when it writes nothing), "clothes" and "character_sound"; a field that is absent leaves
/// that part as it was, and after a load the skeleton's IK and physics start again.
///
/// Links are watched: a missing or dead one skips only the step that needs it. Reports go to the
/// scope's handler (missing keys, unknown actors, unknown meshes). Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "frm/actor/admin.h"
#include "game/action/meta_state_engine.h"
#include "game/focus/focus_base.h"
#include "game/focus/focus_character.h"
#include "game/input/movement_helper.h"
#include "game/sound/character_sound.h"
#include "game/sound/sound_volume.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class zt_CModAnimationSystem;

namespace character {

class NewMotionManager;

class Character final : public focus::FocusBase,
                        public focus::FocusCharacter,
                        public sound::CharacterSoundOwner,
                        public sound::SoundVolumeListener {
public:
    /// The lip-sync table's first capacity: the viseme indices 0 to 12.
    static constexpr int kLipSyncSlots = 13;

    Character();
    /// Leaves every kind set and drops the focus point and the lip-sync table.
    ~Character() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// The jump notice and the lip-sync rebuild, once a frame.
    void Action(float frameTime) override;
    /// "get_character_obj" answers the character; the rest goes to the bases.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;

    /// The point at which the character is looked at: the camera look-at actor's position when that is
    /// a position actor, else the focus point, else the character's own position (null without one).
    v3d_CUtilPtr<v3d_CEngPos> GetFocusPos() override;

    /// The character of the id: any negative id is the main character (reported when there is none);
    /// another id is looked up with the object manager's reporting look-up. Null when either fails, and
    /// silently when the object is no `Character`.
    static Character* FindCharacter(v3d_CFrmActor* requester, world::Identity id);

    /// Hides the shown mesh and shows the named one ("scene_root" of its actor), then aliases the focus
    /// point to the mesh tree's "scene_root", "hair" and the motion manager's position. An unknown name
    /// is reported (at info, else at the character) and leaves the shown name unchanged (the old mesh
    /// stays hidden).
    void ShowMesh(const v3d_CUtilStr& name, const v3d_CUtilStr& info = {});
    /// Fills the lip-sync table from the animation system's second group when it is empty, and jumps
    /// every mode of it to phase 0. Nothing without an animation system with two groups.
    void ResetLipSyncModes();

    /// The viseme index of a lip-sync package, from the text after its first "lipsync_": "mouth
    /// closed" 1, a viseme group name of index 2 or more that index, "m-b-p-x" 8; -1 for any other.
    static int LipSyncIndex(std::string_view packageName);

    NewMotionManager* GetMotionServer() const;
    /// "avatar_animsystem" of the character's scope, or null.
    zt_CModAnimationSystem* GetAnimSystem() const;
    /// The voice value that speech passes on with positioned lines; the sound keeps none, so always 0.
    int GetVoiceValue() const noexcept { return 0; }

    // What the focus asks of a character.
    /// Its walk goal has arrived and it is neither on a path nor in an extra action; free without a
    /// motion manager.
    bool IsFreeToAct() const override;
    /// Turning off, no pending turn, no horizontal look, no requested or direct motion.
    void HaltMotion() override;
    zt_CModMetaStateEngine* GetMetaStateEngine() const override;
    v3d_CFrmActor* GetMotionActor() const override;
    v3d_CFrmActor* GetInventoryActor() const override { return m_inventory.Get(); }

    sound::CharacterSound* GetCharacterSound() const override { return m_sound.Get(); }
    /// A sound volume passes itself on to the character sound; nothing without one.
    void EnterSoundVolume(sound::SoundVolume& volume) override;
    void LeaveSoundVolume(sound::SoundVolume& volume) override;

    v3d_CFrmAdmin* GetScope() const noexcept { return m_scope.Get(); }
    v3d_CFrmActor* GetCombat() const noexcept { return m_combat.Get(); }
    zt_CModMetaStateEngine* GetMetaStates() const noexcept { return m_metaStates.Get(); }
    v3d_CFrmActor* GetCriteria() const noexcept { return m_criteria.Get(); }
    v3d_CFrmActor* GetDispatch() const noexcept { return m_dispatch.Get(); }
    v3d_CFrmActor* GetSkeleton() const noexcept { return m_skeleton.Get(); }
    v3d_CFrmActor* GetInventory() const noexcept { return m_inventory.Get(); }
    input::MovementHelper* GetMovementHelper() const noexcept { return m_movementHelper.Get(); }
    v3d_CFrmActor* GetCameraLookAt() const noexcept { return m_cameraLookAt.Get(); }
    v3d_CFrmActor* GetRightPalm() const noexcept { return m_rightPalm.Get(); }
    v3d_CFrmActor* GetCapsuleDeleg() const noexcept { return m_capsuleDeleg.Get(); }
    int GetNameId() const noexcept { return m_nameId; }
    const v3d_CUtilStr& GetShownMesh() const noexcept { return m_shownMesh; }
    v3d_CEngPos* GetFocusPoint() const noexcept { return m_focusPoint.Get(); }

    /// Pending rebuilds of the lip-sync table; speech rebuilds while it is above 0.
    int GetLipSyncRebuild() const noexcept { return m_lipSyncRebuild; }
    void SetLipSyncRebuild(int count) noexcept { m_lipSyncRebuild = count; }
    /// The lip-sync weight modes by viseme index; entries without a mode are null.
    const std::vector<v3d_CUtilPtr<v3d_CEngMode>>& GetLipSyncModes() const noexcept { return m_lipSyncModes; }

private:
    void ReadLinks(v3d_CUtilQlmExtract& cfg);
    void MakeFocusPoint();
    void RegisterSkeletonInstances();
    void HideShownMesh();
    void AliasFocusPoint(const v3d_CUtilStr& meshName);
    void FillLipSyncTable();

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CUtilEye<v3d_CFrmActor> m_combat;
    v3d_CUtilEye<NewMotionManager> m_motionServer;
    v3d_CUtilEye<v3d_CFrmActor> m_cameraLookAt;
    v3d_CUtilEye<v3d_CFrmActor> m_rightPalm;
    v3d_CUtilEye<v3d_CFrmActor> m_capsuleDeleg;
    v3d_CUtilEye<zt_CModMetaStateEngine> m_metaStates;
    v3d_CUtilEye<v3d_CFrmActor> m_criteria;
    v3d_CUtilEye<v3d_CFrmActor> m_dispatch;
    v3d_CUtilPtr<v3d_CFrmActor> m_skeleton;
    v3d_CUtilEye<sound::CharacterSound> m_sound;
    bool m_lastPosEnabled = false;
    int m_lipSyncRebuild = 1;
    std::vector<v3d_CUtilPtr<v3d_CEngMode>> m_lipSyncModes;
    v3d_CUtilEye<v3d_CFrmActor> m_inventory;
    v3d_CUtilEye<input::MovementHelper> m_movementHelper;
    v3d_CUtilStr m_jumpMessage;
    int m_lastJumpCount = -1;
    v3d_CUtilStr m_shownMesh;
    int m_nameId = -1;
    v3d_CUtilPtr<v3d_CEngPos> m_focusPoint;
};

}  // namespace character
