/// The names of a model's texture slots, as the scene-object actors and the game address the slots
/// whose textures they replace: a slot below the model's named-slot count goes by the name the model
/// gives it, and the slots after them by "@" and their number counted from the first unnamed one
/// ("@0" is the slot right after the named ones). The number is read as C's "%i" reads it; text after
/// "@" that is not exactly one number counts as 0.
///
/// Failure: a name that names no slot is reported as an error to the handler (thrown without one) and
/// gives -1. Nothing is kept. Main thread only.
#pragma once

#include "util/base/msg_handler.h"
#include "util/base/str.h"

class v3d_CEngModelDef;

/// The slot's index, or -1 (without a report for a missing model or an empty name).
int FrmEngUtil_FindSlot(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CEngModelDef* modelDef,
                        const v3d_CUtilStr& slotName);

/// The slot's name; empty without a model. handler and info are not used.
void FrmEngUtil_GetSlotName(v3d_CUtilStr& out, v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                            v3d_CEngModelDef* modelDef, int slot);
