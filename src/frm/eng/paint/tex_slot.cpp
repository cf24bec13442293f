/*
 * Maps texture slot names to indices and back, with the model's named-slot count as the pivot. A
 * name starting with "@" is resolved by arithmetic, other names by a linear search in which the
 * lowest matching index wins; a failure of either ends in the same report.
 */
#include "frm/eng/paint/tex_slot.h"

#include <cstdint>

#include "eng/interf/model.h"
#include "util/base/msg.h"
#include "util/base/number_text.h"

namespace {

constexpr v3d_UtilMsgDef kSlotNotFound{
    "frm/eng/frm_engutil.slot_name_not_found",
    "[0:]Cannot find texture slot \"[2]\" within model \"[1]\". A valid texture slot would be for example \"[3]\"."};

}  // namespace

int FrmEngUtil_FindSlot(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CEngModelDef* modelDef,
                        const v3d_CUtilStr& slotName) {
    if (modelDef == nullptr || slotName.IsEmpty()) return -1;
    const int count = modelDef->GetTexCount(true);
    if (slotName.GetCharAt(0) == '@') {
        int k = 0;
        if (!v3d_UtilParseInt(k, slotName.GetChars() + 1)) k = 0;
        // The sum is 64-bit so that a huge number is caught by the range test instead of wrapping.
        // With 5 named slots "@2" gives 7, while "@-1" falls through to the report.
        const std::int64_t slot = std::int64_t(count) + k;
        if (k >= 0 && slot >= 0 && slot <= INT32_MAX) return static_cast<int>(slot);
    } else {
        for (int i = 0; i < count; ++i)
            if (modelDef->GetTexName(true, i) == slotName) return i;
    }
    const v3d_CUtilStr example = count > 0 ? modelDef->GetTexName(true, 0) : v3d_CUtilStr();
    v3d_UtilMsgError(handler, kSlotNotFound, info, modelDef->GetName(), slotName, example);
    return -1;
}

void FrmEngUtil_GetSlotName(v3d_CUtilStr& out, v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CEngModelDef* modelDef,
                            int slot) {
    out = v3d_CUtilStr();
    if (modelDef == nullptr) return;
    const int count = modelDef->GetTexCount(true);
    if (slot >= 0 && slot < count) {
        out = modelDef->GetTexName(true, slot);
        return;
    }
    // With 5 named slots, slot 7 becomes "@2", which FrmEngUtil_FindSlot turns back into 7.
    out = v3d_CUtilStr("@") + v3d_UtilInt64ToStr(std::int64_t(slot) - count);
}
