/// The holder of an engine state as the state sees it: the object that the state's owner reference
/// (`v3d_CEngState::SetOwnerEye`) watches, so that the state can tell who holds it, and that writes and
/// reads the state with the rest of a saved game.
///
/// A serializable component and a weak-reference target. The holder owns the state, never the other
/// way round; when the holder dies the state's owner reference turns empty. It keeps the component
/// base's type handling: `SetCompType` ignores its arguments and `GetCompType` answers two empty
/// strings. `Serialize` is the derived holder's and reports its failures as the serialization context
/// does. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"

class v3d_CEngStatePreSer : public v3d_CCompSerObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngStatePreSer() override = default;
};
