/// The seven kinds of cut-scene action by "actiontype": 0 a speech, 1 a script, 2 a camera change,
/// 3 a character's meta state, 4 a game bool, 5 a wait, 6 a sound (conversation.h lists their fields).
///
/// Each looks its object up by identity when it starts and whenever it is asked whether it runs, so an
/// object that has gone counts as not running. Missing speeches, script objects and cameras are
/// reported by the object manager; missing characters and sounds are passed over silently.
#pragma once

#include <memory>

#include "game/story/conversation_data.h"

class v3d_CUtilQlmExtract;

namespace story {

namespace conv {

/// Reads one action chunk of a cut-scene whose "canskip" is canSkip. False when its "actiontype" is
/// outside 0 to 6 (the cut-scene reads no further actions); action stays null when the chunk adds none.
bool ReadCutSceneAction(v3d_CUtilQlmExtract& fields, bool canSkip, std::unique_ptr<CutSceneAction>& action);

}  // namespace conv

}  // namespace story
