/// Everything process-wide of the game's floor back to its start: the game's and the drivers'
/// singletons released, the values, the ports and the hook lists reset. For tests between cases, and
/// for a shell run again in one process; the interned identities are not reset, since ids already
/// handed out would change meaning.
#pragma once

namespace base {

void ResetGameBase();

}  // namespace base
