#include "game/story/interface_commands.h"

#include <cfloat>
#include <cmath>

#include "frm/actor/actor_path.h"
#include "game/base/globals.h"
#include "game/gui/onscreen_text.h"
#include "game/sound/sound_driver.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/message_log.h"
#include "game/story/script_object.h"
#include "game/story/story_globals.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace {

using namespace ScriptLocals;

constexpr const char* kMenuManagerPath = "/client/menumanager";
constexpr const char* kJournalPath = "/client/journal";
/// The splash image that stands for the black screen.
constexpr int kBlackScreenImage = 1225265454;

/// sign / time as a fader speed: a time of 0 gives the largest finite speed of that sign, so that the
/// fade completes in one step and a step of no time cannot make its level a NaN.
float FadeSpeed(float sign, float time) {
    const float speed = sign / time;
    return std::isinf(speed) ? std::copysign(FLT_MAX, speed) : speed;
}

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

class DisplayTextCommand final : public ScriptCommandBase {
public:
    enum class Action { None = 0, Show = 1, Hide = 2 };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity&) override {
        m_text = ReadIdentityField(fields, "displaytextid");
        v3d_CUtilStr action;
        fields.Require("action", action, v3d_CUtilStr());
        m_action = action == "show" ? Action::Show : action == "hide" ? Action::Hide : Action::None;
        fields.Get("fadetime", m_fadeTime, 0.0f).Get("pos_horiz", m_x, 0.0f).Get("pos_vert", m_y, 0.0f);
        m_next = ReadNext(fields);
    }
    Identity Execute(Context& context, float) override {
        ObjectManager* manager = context.GetObjectManager();
        auto* text = manager != nullptr
                         ? dynamic_cast<DisplayText*>(manager->GetObjectReportError(m_text, context.GetCurrent()))
                         : nullptr;
        if (text == nullptr) return m_next;
        if (m_action == Action::Show) text->FadeIn(m_x, m_y, m_fadeTime);
        if (m_action == Action::Hide) text->FadeOut(m_fadeTime);
        return m_next;
    }

private:
    Identity m_text = kNoIdentity;
    Action m_action = Action::None;
    float m_fadeTime = 0.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    Identity m_next = kNoIdentity;
};

class AddJournalEntryCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity&) override {
        m_text = ReadIdentityField(fields, "text");
        m_next = ReadNext(fields);
    }
    Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        if (v3d_CFrmActor* journal = Actor_FindByPath(kJournalPath, sender->GetScope())) {
            const v3d_CFrmActorHold hold(journal);
            journal->callStr(sender->GetName(), sender, "add_entry", Identity::ToStr(m_text));
        }
        return m_next;
    }

private:
    Identity m_text = kNoIdentity;
    Identity m_next = kNoIdentity;
};

class AddMessageEntryCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity&) override {
        m_subject = ReadIdentityField(fields, "subject");
        m_body = ReadIdentityField(fields, "body");
        m_next = ReadNext(fields);
    }
    Identity Execute(Context&, float) override {
        MessageLog::AddMessage(m_subject, m_body);
        return m_next;
    }

private:
    Identity m_subject = kNoIdentity;
    Identity m_body = kNoIdentity;
    Identity m_next = kNoIdentity;
};

/// The black-screen fade is the interface's scene fader, the splash picture's its screen fader.
class FadeInSplashCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity& id) override {
        m_image = ReadIdentityField(fields, "image", false);
        fields.Get("time", m_time, 1.6f).Get("wait", m_wait, true);
        m_next = ReadNext(fields);
        m_self = id;
    }
    Identity Execute(Context& context, float) override {
        const bool black = m_image.IsNull() || m_image == Identity(kBlackScreenImage);
        Fader& fader = black ? Globals().SceneFader : Globals().ScreenFader;
        if (context.Vars().HasBool(kStarted) && !(fader.speed > 0.0f)) return LeaveWait(context, m_next);
        fader.speed = FadeSpeed(1.0f, m_time);
        // The master volume fades out together with the picture.
        if (black) GetSoundEngState().masterFadeRate = FadeSpeed(-1.0f, m_time);
        if (!m_wait) return m_next;
        context.Vars().SetBool(kStarted, true);
        return m_self;
    }

private:
    Identity m_image = kNoIdentity;
    float m_time = 1.6f;
    bool m_wait = true;
    Identity m_next = kNoIdentity;
    Identity m_self = kNoIdentity;
};

class FadeOutSplashCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity& id) override {
        m_next = ReadNext(fields);
        fields.Get("time", m_time, 1.6f).Get("wait", m_wait, true);
        m_self = id;
    }
    Identity Execute(Context& context, float) override {
        Fader& scene = Globals().SceneFader;
        Fader& fader = scene.level > 0.0f || scene.speed > 0.0f ? scene : Globals().ScreenFader;
        if (context.Vars().HasBool(kStarted)) {
            if (!(fader.speed < 0.0f)) return LeaveWait(context, m_next);
            return m_self;
        }
        fader.speed = FadeSpeed(-1.0f, m_time);
        if (!m_wait) return m_next;
        context.Vars().SetBool(kStarted, true);
        return m_self;
    }

private:
    Identity m_next = kNoIdentity;
    float m_time = 1.6f;
    bool m_wait = true;
    Identity m_self = kNoIdentity;
};

class ChangeLocationCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity&) override {
        m_location = ReadIdentityField(fields, "location");
        m_next = ReadNext(fields);
    }
    Identity Execute(Context& context, float) override {
        StoryGlobals* story = StoryGlobals::Find();
        if (v3d_CFrmActor* dispatcher = story != nullptr ? story->dispatcher.Get() : nullptr) {
            const v3d_CFrmActorHold hold(dispatcher);
            dispatcher->callInt("ChangeLocationCommand::Execute", context.GetScriptObject(), "change_location",
                                m_location.Get());
        }
        return m_next;
    }

private:
    Identity m_location = kNoIdentity;
    Identity m_next = kNoIdentity;
};

/// Reads its location and goes on: nothing is cached.
class CacheLocationCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const Identity&) override {
        m_location = ReadIdentityField(fields, "location");
        m_next = ReadNext(fields);
    }
    Identity Execute(Context&, float) override { return m_next; }

private:
    Identity m_location = kNoIdentity;
    Identity m_next = kNoIdentity;
};

constexpr ScriptCommandRow kInterfaceRows[] = {
    ScriptCommandOf<DisplayTextCommand>("displaytextaction"),
    ScriptCommandOf<AddJournalEntryCommand>("addjournalentry"),
    ScriptCommandOf<AddMessageEntryCommand>("addmessageentry"),
    ScriptCommandOf<FadeInSplashCommand>("fadeinsplash"),
    ScriptCommandOf<FadeOutSplashCommand>("fadeoutsplash"),
    ScriptCommandOf<ChangeLocationCommand>("changelocation"),
    ScriptCommandOf<CacheLocationCommand>("cachelocation"),
    ScriptCommandOf<ChoiceListCommand>("choicelist"),
    ScriptCommandOf<FrontEndCommand>("frontend"),
};

}  // namespace

void RegisterInterfaceCommands(ScriptCommandRegistry& registry) {
    registry.Register(kInterfaceRows);
}
