#include "game/story/interface_commands.h"

#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/script_object.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace {

using namespace ScriptLocals;

constexpr const char* kMenuManagerPath = "/client/menumanager";

class ChoiceListCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity& id) override {
        m_self = id;
        m_menu = ReadIdentityField(fields, "menu");
    }
    Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        v3d_CFrmActor* menu = FindMenu(context);
        // The command has no continuation of its own: without a menu to ask, the script ends.
        if (menu == nullptr) return LeaveWait(context, kNoIdentity, kChoicesAsked);
        const v3d_CFrmActorHold hold(menu);
        bool asked = false;
        if (!context.Vars().GetBool(kChoicesAsked, asked) || !asked) {
            context.Vars().SetBool(kChoicesAsked, true);
            menu->call(sender->GetName(), sender, "ask_choices");
            return m_self;
        }
        const Identity answer = Identity::FromName(menu->strCall(sender->GetName(), sender, "get_result").View());
        if (answer.IsNull()) return m_self;
        if (answer != m_self) context.Vars().EraseBool(kChoicesAsked);
        return answer;
    }

private:
    v3d_CFrmActor* FindMenu(Context& context) const {
        ObjectManager* manager = context.GetObjectManager();
        if (manager != nullptr && !m_menu.IsNull()) {
            if (DataObjectBase* object = manager->GetObject(m_menu)) return object;
        }
        return Actor_FindByPath(kMenuManagerPath, context.GetScriptObject()->GetScope());
    }

    Identity m_self = kNoIdentity;
    Identity m_menu = kNoIdentity;
};

class FrontEndCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity& id) override {
        v3d_CUtilStr operation;
        fields.Require("operation", operation, v3d_CUtilStr());
        static constexpr struct {
            const char* name;
            FrontEndCode code;
        } kOperations[] = {{"goto_mainmenu", FrontEndCode::GotoMainMenuLocation},
                           {"open_mainmenu", FrontEndCode::OpenMainMenu},
                           {"show_credit", FrontEndCode::OpenCredits},
                           {"hide_credit", FrontEndCode::CloseTopScreen}};
        for (const auto& row : kOperations)
            if (operation == row.name) m_operation = row.code;
        fields.Require("wait", m_wait, false);
        m_next = ReadNext(fields);
        m_self = id;
    }
    Identity Execute(Context& context, float) override {
        FrontEndRequests& frontEnd = Globals().frontEnd;
        if (!frontEnd.frontEndExists) return LeaveWait(context, m_next);
        if (m_operation == FrontEndCode::OpenCredits && m_wait) {
            if (!context.Vars().HasBool(kStarted)) {
                frontEnd.CreditsFromScript = true;
                context.Vars().SetBool(kStarted, true);
                frontEnd.FrontEndRequest = FrontEndCode::OpenCredits;
                return m_self;
            }
            if (frontEnd.CreditsRunning) return m_self;
            return LeaveWait(context, m_next);
        }
        frontEnd.FrontEndRequest = m_operation;
        return m_next;
    }

private:
    FrontEndCode m_operation = FrontEndCode::None;
    bool m_wait = false;
    Identity m_next = kNoIdentity;
    Identity m_self = kNoIdentity;
};

constexpr ScriptCommandRow kInterfaceRows[] = {
    ScriptCommandOf<ChoiceListCommand>("choicelist"),
    ScriptCommandOf<FrontEndCommand>("frontend"),
};

}  // namespace

void RegisterInterfaceCommands(ScriptCommandRegistry& registry) {
    registry.Register(kInterfaceRows);
}
