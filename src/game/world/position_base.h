/// `PositionBase`: the data object that stands at a place in the scene (characters, items, bookmarks,
/// camera interfaces, lights, sounds, sound and trigger volumes).
///
/// It owns no engine position: its configuration names a position actor ("selectpos_actor", an actor
/// of the engine base module bound to an engine position), through which the object reads and moves
/// its transformation. The position actor is watched, not held: once it is gone the object has no
/// position actor and everything that needs one does nothing. At set-up the position's initial state is
/// recorded with the position register (keyed by the object's id), which lets a save keep only what
/// changed; `DoneActor` forgets it.
///
///     param { id 100200 selectpos_actor "door_pos" }
///
/// Saved fields: "posid", the handle of the registered position the object stands on, only when that
/// is not its own initial position; "alp", the opacity, only when it is not exactly 1. A load moves the
/// object onto the position the handle names (through the position actor's "set_posobj"), or back onto
/// its own initial position when the save has no "posid"; a handle the register cannot resolve is
/// ignored. The position register must have loaded the same game first.
///
/// The instance map records, for the game's shaders, which object an engine instance shows; entries
/// read as absent once their object is gone.
#pragma once

#include "eng/interf/eng_pos.h"
#include "game/world/data_object.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace world {

class PositionBase : public DataObjectBase {
public:
    static constexpr float kOpaque = 1.0f;

    ~PositionBase() override;

    /// Reads "id" and "selectpos_actor", records the initial position and the instance the position
    /// actor shows.
    void InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) override;
    /// Forgets the initial position of the object's id, when this object is the one registered under it.
    void DoneActor() override;
    /// The position actor's dump; nothing without one.
    void DumpInfo(v3d_FrmLines& lines) override;
    void Save(SaveGame& save) override;
    void Load(SaveGame& save) override;

    /// The position actor, or null.
    virtual v3d_CFrmActor* GetPosActor() const;
    /// The engine position's world transformation, or the identity transformation without a position.
    virtual void GetTotalTransf(v3d_EngTranslQuatf& out);
    /// The position actor's engine position, counted, or null.
    virtual v3d_CUtilPtr<v3d_CEngPos> GetEngPos();
    /// Sets the local transformation as a jump (no interpolation); nothing without a position.
    virtual void SetTransf(const v3d_EngTranslQuatf& transf);
    virtual float GetAlpha() const;
    virtual void SetAlpha(float alpha);

    /// The positioned object that a script command names: -1 (any negative id) is the main character,
    /// any other id is looked up with the object manager's reporting look-up; null when that object is
    /// not positioned.
    static PositionBase* FromIdentity(Identity id, Identity requester);
    /// The object recorded as showing the engine instance of that id, or null.
    static PositionBase* FromInstanceId(int instanceId);
    /// Records the object as the one an engine instance shows, replacing an earlier entry.
    static void RegisterInstanceOwner(int instanceId, PositionBase* owner);
    /// Empties the instance map, for tests.
    static void ResetInstanceMap();

    /// A position actor ("mod_engobj.createpos") made in code in the scope, named and in the state
    /// given, turned by rz, ry, rx (in this order) and moved to x, y, z; null when it cannot be made. The
    /// state's info (where the requester's configuration names it) is what its reports point to.
    static v3d_FrmActorPtr CreatePos(v3d_CFrmAdmin* scope, const v3d_CUtilStr& name, const v3d_CUtilStr& state, float x,
                                     float y, float z, float rx, float ry, float rz, v3d_CFrmActor* requester,
                                     const v3d_CUtilStr& stateInfo = {});

protected:
    /// For objects that make their own position actor: watched as if "selectpos_actor" had named it.
    void SetPosActor(v3d_CFrmActor* actor) noexcept { m_posActor = actor; }

private:
    v3d_CUtilEye<v3d_CFrmActor> m_posActor;
    float m_alpha = kOpaque;
};

}  // namespace world
