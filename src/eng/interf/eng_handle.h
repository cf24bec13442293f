/// The common head of the user-side handles: one counted object per scene object or resource of an
/// engine state, through which code that builds a scene reads its object and changes it.
///
/// A handle reads its values from the state's stages and turns every change into one state command
/// sent into the head of the state's pipeline. Creating a handle creates its object in the state;
/// releasing the last reference destroys it there. Every handle holds a counted reference to its state,
/// so a state lives as long as any of its handles. Handles can be watched (`v3d_CUtilEye<...>` reads
/// null once the handle is gone).
///
/// Ids are per kind, from 1, dense and reused (last freed first); 0 means "none" in every command.
/// A setter that takes another handle throws "[0:]State mismatch." (key
/// "eng/user_imp/eng_state_imp.state_mismatch", argument 0 the handle's source) for a handle of
/// another state and changes nothing. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"
#include "util/base/str.h"

class v3d_CEngState;

class v3d_CEngHandle : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    /// The owning state, borrowed: it outlives the handle.
    virtual v3d_CEngState* GetState() = 0;
    virtual int GetId() const = 0;
    /// The creator's text given at creation: argument 0 of the errors that the handle raises.
    virtual v3d_CUtilStr GetSource() const = 0;
    /// The name given at creation; empty for resources made from a definition.
    virtual v3d_CUtilStr GetName() const = 0;
};
