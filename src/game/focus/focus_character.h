/// What the focus and the interactions need of a character, declared below the characters so that
/// this folder can reach one: `Character` implements it, and the focus code finds it on an actor by
/// `dynamic_cast` (an actor that is no character answers null). Main thread only.
#pragma once

#include "frm/actor/actor.h"

class zt_CModMetaStateEngine;

namespace focus {

class FocusCharacter {
public:
    /// The character may act now: its walk goal has arrived and its motion manager's movement type is
    /// neither a path (1) nor an extra action (3). A character without a motion manager is free.
    virtual bool IsFreeToAct() const = 0;
    /// Halts the motion manager before an interaction starts: turning is disabled, the pending turn
    /// and the horizontal look angle become 0, the requested and the direct motion (translation and
    /// rotation) all zeros. Nothing without a motion manager.
    virtual void HaltMotion() = 0;
    /// The character's meta-state engine, or null (borrowed for the caller's step).
    virtual zt_CModMetaStateEngine* GetMetaStateEngine() const = 0;
    /// The character's motion manager as an actor, or null (borrowed for the caller's step); the focus
    /// asks it `floatCall` "get_lookatangle".
    virtual v3d_CFrmActor* GetMotionActor() const = 0;
    /// The character's inventory actor (its "inventory_actor" link), or null (borrowed for the caller's
    /// step).
    virtual v3d_CFrmActor* GetInventoryActor() const { return nullptr; }

protected:
    ~FocusCharacter() = default;
};

/// The character behind an actor, or null when the actor is null or no character.
inline FocusCharacter* AsFocusCharacter(v3d_CFrmActor* actor) noexcept {
    return dynamic_cast<FocusCharacter*>(actor);
}

}  // namespace focus
