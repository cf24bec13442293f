/*
 * Ties a focusable object to the manager named in its level data: set-up finds that manager, loads
 * the interaction table and registers, and destruction unregisters. Highlight requests go on to
 * the same manager, which is held through an eye and tested for null at each use, since an object
 * may have none.
 */
#include "game/focus/focus_base.h"

#include "comp/core/comp_obj.h"
#include "frm/actor/admin.h"
#include "frm/actor/config.h"
#include "game/base/ports.h"
#include "game/focus/focus_character.h"
#include "game/focus/focus_field_manager.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace focus {

FocusBase::~FocusBase() {
    if (FocusFieldManager* manager = m_fieldManager.Get()) manager->Unregister(this);
}

void FocusBase::InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) {
    world::PositionBase::InitDataObject(scope, fields);
    v3d_CUtilStr managerName;
    v3d_CUtilStr managerInfo;
    fields.ExtractStr(managerName, managerInfo, "focusfieldmanager", true, {});
    v3d_CUtilStr tableName;
    v3d_CUtilStr tableInfo;
    fields.ExtractStr(tableName, tableInfo, "it_res", true, {});

    if (!managerName.IsEmpty()) {
        v3d_CFrmActor* actor = v3d_FrmFindActorReq(scope, managerInfo, managerName);
        m_fieldManager = v3d_CompObjCast<FocusFieldManager>(fields.GetMsgHandler(), managerInfo, actor);
    }
    InteractionTable::LoadTable(*this, m_interactions, tableName);
    // Comes last because Register keys the object by its identity and looks for its volume by the
    // name of its engine position, which the base set-up must have read by then.
    if (FocusFieldManager* manager = m_fieldManager.Get()) manager->Register(this);
}

void FocusBase::ShowFocusEffect() {
    if (FocusFieldManager* manager = m_fieldManager.Get()) manager->CreateFocusEffect(*this);
}

void FocusBase::HideFocusEffect() {}

v3d_CUtilPtr<v3d_CEngPos> FocusBase::GetFocusPos() {
    return GetEngPos();
}

bool FocusBase::UpdateShownInteractions() {
    // Criterion scripts can destroy objects, so the hold keeps this one in place until VerifyShow
    // has returned.
    const v3d_CFrmActorHold hold(this);
    return InteractionTable::VerifyShow(*world::ObjectManager::Get(), m_interactions, *this);
}

void Item::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    cfg.Finish();
}

bool Focus_MainCharacterBusy() {
    const FocusCharacter* character = AsFocusCharacter(base::MainCharacter().GetMainCharacter());
    return character != nullptr && !character->IsFreeToAct();
}

FocusFieldManager* FocusBase::GetFieldManager() const noexcept {
    return m_fieldManager.Get();
}

}  // namespace focus
