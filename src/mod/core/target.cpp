/*
 * Holds the target, then passes it the command with its own copies of the strings.
 */
#include "mod/core/target.h"

void v3d_ModCoreSendCall(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd) {
    const v3d_CFrmActorHold held(target);
    if (held) held->call(info, sender, cmd);
}
