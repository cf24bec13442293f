/// What the combat health bars read of the combatant they show: its health and maximum health, its
/// combat state and whether the combat AI drives it. A character's combat control answers it; a bar
/// holds the control's actor by an eye, finds this side of it by `dynamic_cast` and shows nothing
/// while it has none.
#pragma once

namespace gui {

class CombatHealthSource {
public:
    virtual float GetHealthValue() const = 0;
    virtual float GetMaxHealthValue() const = 0;
    /// 0 out of combat, 6 dead; the combat control's states.
    virtual int GetCombatStateValue() const = 0;
    virtual bool IsNpcCombatant() const = 0;

protected:
    virtual ~CombatHealthSource() = default;
};

}  // namespace gui
