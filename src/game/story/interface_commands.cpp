/*
 * Implements the script commands that drive the interface: conversations, speech, hints, puzzles,
 * menus, fades, journal and messages. Init reads a command's fields, and Execute returns the
 * identity of the command to run next; returning its own identity keeps the script there for
 * another pass. A waiting command therefore notes in the context's local variables, not in its
 * members, that it has started. Several commands share the kStarted mark, so one left behind would
 * make the next of them skip its start. Objects and actors are looked up anew on each pass, and a
 * missing one does not hold the script up.
 */
#include "game/story/interface_commands.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "frm/actor/actor_path.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/gui/frame.h"
#include "game/gui/hacking.h"
#include "game/gui/lockpick.h"
#include "game/gui/onscreen_text.h"
#include "game/inventory/inventory_render.h"
#include "game/sound/sound_driver.h"
#include "game/story/command_registry.h"
#include "game/story/command_wait.h"
#include "game/story/conversation.h"
#include "game/story/message_log.h"
#include "game/story/script_object.h"
#include "game/story/speech.h"
#include "game/story/story_globals.h"
#include "game/world/game_state.h"
#include "game/world/object_manager.h"
#include "util/quilm/extract.h"

namespace story {

namespace {

using namespace ScriptLocals;

/// The info text of the minigames' calls to the dispatcher.
constexpr const char* kMinigameInfo = "hackingcommand";
/// Local bool of a conversation started and waited for.
constexpr int kConversationRunning = 2;
/// The splash image that stands for the black screen.
constexpr int kBlackScreenImage = 1225265454;

/// sign / time as a fader speed: a time of 0 gives the largest finite speed of that sign, so that the
/// fade completes in one step and a step of no time cannot make its level a NaN.
float FadeSpeed(float sign, float time) {
    // A time of 1.6 gives 0.625 or -0.625, depending on the sign. Division by 0 gives an infinity,
    // which becomes FLT_MAX or -FLT_MAX and so keeps its direction.
    const float speed = sign / time;
    return std::isinf(speed) ? std::copysign(FLT_MAX, speed) : speed;
}

// Null stands for three cases: no object manager, no object of that id, or an object of another
// class, which dynamic_cast rejects. The running command goes along for the error report, so
// callers only have to test for null.
template <class T>
T* FindObject(Context& context, world::Identity id) {
    world::ObjectManager* manager = context.GetObjectManager();
    if (manager == nullptr) return nullptr;
    return dynamic_cast<T*>(manager->GetObjectReportError(id, context.GetCurrent()));
}

/// A float cut toward zero; beyond the int range it saturates, a NaN gives 0.
int TruncatedInt(float value) {
    // A NaN is the only value unequal to itself. It has to be caught first: both range tests below
    // are false for it, and it would reach the cast, which is undefined for values an int cannot
    // hold.
    if (!(value == value)) return 0;
    // As a float, 2147483647 rounds up to 2147483648, so this catches everything above the int
    // range; the next float below is 2147483520, which still fits. Within the range 14.9 gives 14
    // and -3.7 gives -3.
    if (value >= 2147483647.0f) return 2147483647;
    // The lowest int is written as a difference because 2147483648 does not fit an int literal.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

/// Sends the plain command to "/client/dispatch" of the script object's scope; nothing without it.
void CallDispatcher(Context& context, const char* cmd) {
    // The script object is both the sender and the owner of the scope that is searched, so the
    // context must have one.
    ScriptObject* sender = context.GetScriptObject();
    if (v3d_CFrmActor* dispatcher = Actor_FindByPath(base::GameActorPath::kDispatch, sender->GetScope())) {
        const v3d_CFrmActorHold hold(dispatcher);
        dispatcher->call(kMinigameInfo, sender, cmd);
    }
}

// Starts a conversation and, with "wait", holds the script until it is no longer busy. Without
// "wait" no mark is written, so the conversation is started again whenever the script comes by.
class ConversationCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_self = id;
        fields.Require("conversation", m_conversation, 0);
        m_list = ReadIdentityField(fields, "choicelist", false);
        fields.Require("wait", m_wait, false);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        Conversation* conversation = FindObject<Conversation>(context, world::Identity(m_conversation));
        // This also ends a wait whose conversation has disappeared in the meantime.
        if (conversation == nullptr) return LeaveWait(context, m_next, kConversationRunning);
        bool running = false;
        // Only a mark that is present and true counts as running. The first pass finds none and
        // starts the conversation; the following passes find true and only poll.
        const bool startNow = !context.Vars().GetBool(kConversationRunning, running) || !running;
        if (startNow) conversation->Start(m_list);
        if (!m_wait) return m_next;
        // Busy: waiting for the menu or playing a record.
        const bool busy = conversation->IsBusy();
        // Written only by the pass that started the conversation. If that is over at once, false
        // is stored and the command leaves in the same pass.
        if (startNow) context.Vars().SetBool(kConversationRunning, busy);
        if (busy) return m_self;
        return LeaveWait(context, m_next, kConversationRunning);
    }

private:
    world::Identity m_self = world::kNoIdentity;
    int m_conversation = 0;
    world::Identity m_list = world::kNoIdentity;
    bool m_wait = false;
    world::Identity m_next = world::kNoIdentity;
};

/// Stops the record that plays and forgets where the conversation stands; one that waits for its menu
/// is left alone. The record's exhaust and quit flags are cleared for good.
class ConversationStopCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        fields.Require("conversation", m_conversation, 0);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        Conversation* conversation = FindObject<Conversation>(context, world::Identity(m_conversation));
        if (conversation == nullptr || conversation->IsWaitingForMenu()) return m_next;
        // There may be no current action; the reset below is done all the same.
        if (conv::Action* action = conversation->GetCurrentAction()) {
            // Stop comes before the fields are cleared, because the running flag decides whether
            // it is called at all.
            if (action->cutScene.running) action->cutScene.Stop();
            action->exhaust = false;
            action->quit = false;
            action->cutScene.running = false;
            action->cutScene.next = 0;
        }
        conversation->Reset();
        return m_next;
    }

private:
    int m_conversation = 0;
    world::Identity m_next = world::kNoIdentity;
};

// Starts a speech and, with "wait", holds the script while the speech is active. A speech object
// that is gone ends the wait as well.
class SpeechCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_self = id;
        m_speech = ReadIdentityField(fields, "speechid");
        m_next = ReadNext(fields);
        fields.Require("wait", m_wait, false).Get("canskip", m_canSkip, true);
    }
    world::Identity Execute(Context& context, float) override {
        Speech* speech = FindObject<Speech>(context, m_speech);
        if (speech == nullptr) return LeaveWait(context, m_next);
        // The mark is looked at only with "wait", since only then is it set below. Without "wait"
        // each arrival starts the speech again.
        if (m_wait && context.Vars().HasBool(kStarted)) {
            if (speech->IsActive()) return m_self;
            return LeaveWait(context, m_next);
        }
        // Set before the start, so that the choice already holds when the speech begins.
        speech->SetCanSkip(m_canSkip);
        speech->Start();
        if (!m_wait) return m_next;
        // The pass that starts the speech does not ask whether it is active; the first poll is on
        // the next pass.
        context.Vars().SetBool(kStarted, true);
        return m_self;
    }

private:
    world::Identity m_self = world::kNoIdentity;
    world::Identity m_speech = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
    bool m_wait = false;
    bool m_canSkip = true;
};

/// The tutorial hint: the text of the text database in the front end's tutorial view, fading in.
class ShowTutorialCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_text = ReadIdentityField(fields, "text");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        // Without a tutorial view the hint is dropped and the script goes on. The fade is not
        // waited for.
        if (const v3d_CUtilPtr<gui::TutorView> view = gui::CurrentTutorView()) view->ShowText(m_text.Get());
        return m_next;
    }

private:
    world::Identity m_text = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Hides whatever the tutorial view shows. It has no text field, so it cannot be limited to the
// hint of one particular "show_tutor".
class HideTutorialCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        if (const v3d_CUtilPtr<gui::TutorView> view = gui::CurrentTutorView()) view->HideText();
        return m_next;
    }

private:
    world::Identity m_next = world::kNoIdentity;
};

/// The player owns an item while the game's bool of the item's id is true.
class HasInvItemCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_item = ReadIdentityField(fields, "inv_item");
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Execute(Context&, float) override {
        bool owned = false;
        // GetBool tells whether the variable exists and puts its value into owned, so an item that
        // was never recorded counts as not owned, just like one set to false.
        return world::GameState::Get()->vars.GetBool(m_item, owned) && owned ? m_nextTrue : m_nextFalse;
    }

private:
    world::Identity m_item = world::kNoIdentity;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

/// Whether the inventory display shows the item in front, picked up ("selected": lifted out of the ring
/// for its menu or a combination) or not.
class IsInvItemSelectedCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_item = ReadIdentityField(fields, "inv_item");
        v3d_CUtilStr mode;
        fields.Require("mode", mode, v3d_CUtilStr());
        // Any other mode, the empty default included, asks for an item that is in front but not
        // picked up.
        m_picked = mode == "selected";
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Execute(Context&, float) override {
        // With the display hidden the answer is false in both modes, so "not selected" does not
        // mean "not shown".
        if (!inventory::InventoryRender::IsShown()) return m_nextFalse;
        const inventory::InventoryDisplayState& display = inventory::InventoryState();
        // Either sign is enough. Only -1 stands for no combination, so a combineSource of 0
        // already counts as picked.
        const bool picked = display.menuOpen || display.combineSource != -1;
        // State and item must both match: with mode "selected" and the right item in front, but no
        // menu and no combination open, the false branch is taken.
        return picked == m_picked && inventory::InventoryRender::GetSelectedItem() == m_item.Get() ? m_nextTrue
                                                                                                   : m_nextFalse;
    }

private:
    world::Identity m_item = world::kNoIdentity;
    bool m_picked = false;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

/// Starts the lock-pick puzzle once and waits for its result; the started mark is saved with the
/// context, so a loaded script waits again without a restart.
class LockpickCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_self = id;
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Execute(Context& context, float) override {
        if (!context.Vars().HasBool(kStarted)) {
            // The puzzle is started before the dispatcher hears of it, and its result is first
            // read on the next pass.
            gui::Lockpick_Start(2, 8, 8, 100);
            CallDispatcher(context, "start_minigame");
            context.Vars().SetBool(kStarted, true);
            return m_self;
        }
        const int result = gui::Lockpick_GetResult();
        // Anything but the two final results means that the puzzle still runs. Both outcomes then
        // send "end_minigame", the counterpart of "start_minigame", before the script branches.
        if (result != gui::lockpick::kSolved && result != gui::lockpick::kGivenUp) return m_self;
        CallDispatcher(context, "end_minigame");
        return LeaveWait(context, result == gui::lockpick::kSolved ? m_nextTrue : m_nextFalse);
    }

private:
    world::Identity m_self = world::kNoIdentity;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

/// Sets the symbol puzzle up with the command's parameters, starts it through the dispatcher and waits
/// for its result. Without the puzzle there is nothing to solve: the false branch.
class HackingCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_self = id;
        gui::HackingParams& p = m_params;
        // The three counts are read as floats and cut to whole numbers afterwards, so a
        // "field_width" of 14.9 becomes 14.
        float width = 14.0f, height = 9.0f, ciphers = 3.0f;
        fields.Get("field_width", width, 14.0f).Get("field_height", height, 9.0f).Get("cipher_count", ciphers, 3.0f);
        p.fieldWidth = TruncatedInt(width);
        p.fieldHeight = TruncatedInt(height);
        p.cipherCount = TruncatedInt(ciphers);
        // Pairs each field name with the place its value goes to. The pointers lead into this
        // command's own members, which keep the values until Execute copies the parameter block
        // into the puzzle. A further float parameter needs just a row here.
        const std::pair<const char*, float*> floats[] = {
            {"time_limit", &p.timeLimit},
            {"matrix_density", &p.matrixDensity},
            {"shift_frequency", &p.shiftFrequency},
            {"delta_sf_time", &p.deltaSfTime},
            {"delta_sf_count", &p.deltaSfCount},
            {"mutate_frequency", &p.mutateFrequency},
            {"delta_mf_time", &p.deltaMfTime},
            {"delta_mf_count", &p.deltaMfCount},
            {"refresh_frequency", &p.refreshFrequency},
            {"delta_rf_time", &p.deltaRfTime},
            {"delta_rf_count", &p.deltaRfCount},
            {"symbol_diversity", &m_symbolDiversity},
            {"symbol_similarity", &m_symbolSimilarity},
            {"link_durability_min", &p.linkDurabilityMin},
            {"link_durability_max", &p.linkDurabilityMax},
            {"broken_link_penalty", &p.brokenLinkPenalty},
            {"incorrect_symbol_penalty", &p.incorrectSymbolPenalty},
            {"time_limit_increase", &p.timeLimitIncrease},
            {"link_durability_increase", &p.linkDurabilityIncrease},
            {"time_bonus", &p.timeBonus},
            {"fill_frequency", &p.fillFrequency},
        };
        for (const auto& [name, value] : floats) fields.Get(name, *value);
        m_nextTrue = ReadIdentityField(fields, "next_true");
        m_nextFalse = ReadIdentityField(fields, "next_false");
    }
    world::Identity Execute(Context& context, float) override {
        gui::Hacking* puzzle = gui::Hacking::Current();
        if (!context.Vars().HasBool(kStarted)) {
            // No mark is set yet at this point, so there is no wait to leave and the plain return
            // is enough.
            if (puzzle == nullptr) return m_nextFalse;
            // The parameters go in before "start_hacking" is sent, so that the puzzle already has
            // this command's set when it is told to start.
            puzzle->params = m_params;
            CallDispatcher(context, "start_hacking");
            context.Vars().SetBool(kStarted, true);
            return m_self;
        }
        // A puzzle that disappears during the wait counts as failed; otherwise the script would
        // stay here with no result to come. "end_hacking" is sent in that case too, to match the
        // "start_hacking" from before.
        const int state = puzzle != nullptr ? puzzle->GetResult() : gui::Hacking::kFailed;
        if (state != gui::Hacking::kSolved && state != gui::Hacking::kFailed) return m_self;
        CallDispatcher(context, "end_hacking");
        return LeaveWait(context, state == gui::Hacking::kSolved ? m_nextTrue : m_nextFalse);
    }

private:
    world::Identity m_self = world::kNoIdentity;
    gui::HackingParams m_params;
    /// Read with the rest; the puzzle has no use for them.
    float m_symbolDiversity = 1.0f;
    float m_symbolSimilarity = 0.3f;
    world::Identity m_nextTrue = world::kNoIdentity;
    world::Identity m_nextFalse = world::kNoIdentity;
};

// Leaves the choice to a menu actor, whose answer names the command the script goes on with. The
// first pass asks, and the later ones poll for the answer.
class ChoiceListCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_self = id;
        m_menu = ReadIdentityField(fields, "menu");
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        v3d_CFrmActor* menu = FindMenu(context);
        // The command has no continuation of its own: without a menu to ask, the script ends.
        if (menu == nullptr) return LeaveWait(context, world::kNoIdentity, kChoicesAsked);
        const v3d_CFrmActorHold hold(menu);
        bool asked = false;
        if (!context.Vars().GetBool(kChoicesAsked, asked) || !asked) {
            // Marked before the call, so that if the menu's code brings the script back here
            // during it, the command polls instead of asking a second time.
            context.Vars().SetBool(kChoicesAsked, true);
            menu->call(sender->GetName(), sender, "ask_choices");
            return m_self;
        }
        // The answer comes as text and is turned into an identity; a null one means that nothing
        // has been chosen yet.
        const world::Identity answer =
            world::Identity::FromName(menu->strCall(sender->GetName(), sender, "get_result").View());
        if (answer.IsNull()) return m_self;
        // An answer that names this very command keeps the mark, so the next pass goes on polling.
        // For any other answer the mark has to go, or the list would not ask again when the script
        // returns to it.
        if (answer != m_self) context.Vars().EraseBool(kChoicesAsked);
        return answer;
    }

private:
    v3d_CFrmActor* FindMenu(Context& context) const {
        world::ObjectManager* manager = context.GetObjectManager();
        // A named menu that cannot be found is no reason to stop: the search goes on with the menu
        // manager of the script object's scope, as it does when no menu is named.
        if (manager != nullptr && !m_menu.IsNull()) {
            if (world::DataObjectBase* object = manager->GetObject(m_menu)) return object;
        }
        return Actor_FindByPath(base::GameActorPath::kMenuManager, context.GetScriptObject()->GetScope());
    }

    world::Identity m_self = world::kNoIdentity;
    world::Identity m_menu = world::kNoIdentity;
};

// Passes a request to the front end through a shared slot that holds one code at a time. "wait"
// counts only for "show_credit"; the other operations go on at once.
class FrontEndCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        v3d_CUtilStr operation;
        fields.Require("operation", operation, v3d_CUtilStr());
        static constexpr struct {
            const char* name;
            base::FrontEndCode code;
        } kOperations[] = {{"goto_mainmenu", base::FrontEndCode::GotoMainMenuLocation},
                           {"open_mainmenu", base::FrontEndCode::OpenMainMenu},
                           {"show_credit", base::FrontEndCode::OpenCredits},
                           {"hide_credit", base::FrontEndCode::CloseTopScreen}};
        // An operation that matches no row leaves the code at None. "hide_credit" has no credits
        // code of its own: it asks for the top screen to be closed.
        for (const auto& row : kOperations)
            if (operation == row.name) m_operation = row.code;
        fields.Require("wait", m_wait, false);
        m_next = ReadNext(fields);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        base::FrontEndRequests& frontEnd = base::Globals().frontEnd;
        // Tested on every pass, so a wait for the credits also ends when the front end goes away.
        if (!frontEnd.frontEndExists) return LeaveWait(context, m_next);
        if (m_operation == base::FrontEndCode::OpenCredits && m_wait) {
            if (!context.Vars().HasBool(kStarted)) {
                // Raised before the request is written, so that it is already up for whoever acts
                // on the request.
                frontEnd.CreditsFromScript = true;
                context.Vars().SetBool(kStarted, true);
                frontEnd.FrontEndRequest = base::FrontEndCode::OpenCredits;
                return m_self;
            }
            // First read one pass after the request. The front end has to report the credits as
            // running by then, because the wait ends on the first pass that finds them not
            // running.
            if (frontEnd.CreditsRunning) return m_self;
            return LeaveWait(context, m_next);
        }
        frontEnd.FrontEndRequest = m_operation;
        return m_next;
    }

private:
    base::FrontEndCode m_operation = base::FrontEndCode::None;
    bool m_wait = false;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

// Fades a text object in or out and goes on without waiting for the fade. An action other than
// "show" or "hide" does nothing, and the position is used only by "show".
class DisplayTextCommand final : public ScriptCommandBase {
public:
    enum class Action { None = 0, Show = 1, Hide = 2 };

    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_text = ReadIdentityField(fields, "displaytextid");
        v3d_CUtilStr action;
        fields.Require("action", action, v3d_CUtilStr());
        m_action = action == "show" ? Action::Show : action == "hide" ? Action::Hide : Action::None;
        fields.Get("fadetime", m_fadeTime, 0.0f).Get("pos_horiz", m_x, 0.0f).Get("pos_vert", m_y, 0.0f);
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        world::ObjectManager* manager = context.GetObjectManager();
        auto* text = manager != nullptr
                         ? dynamic_cast<gui::DisplayText*>(manager->GetObjectReportError(m_text, context.GetCurrent()))
                         : nullptr;
        if (text == nullptr) return m_next;
        if (m_action == Action::Show) text->FadeIn(m_x, m_y, m_fadeTime);
        if (m_action == Action::Hide) text->FadeOut(m_fadeTime);
        return m_next;
    }

private:
    world::Identity m_text = world::kNoIdentity;
    Action m_action = Action::None;
    float m_fadeTime = 0.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    world::Identity m_next = world::kNoIdentity;
};

// Sends the journal the identity of the text, written as a string, not the text itself. Without a
// journal in the scope the entry is dropped and the script goes on.
class AddJournalEntryCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_text = ReadIdentityField(fields, "text");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        ScriptObject* sender = context.GetScriptObject();
        if (v3d_CFrmActor* journal = Actor_FindByPath(base::GameActorPath::kJournal, sender->GetScope())) {
            const v3d_CFrmActorHold hold(journal);
            journal->callStr(sender->GetName(), sender, "add_entry", world::Identity::ToStr(m_text));
        }
        return m_next;
    }

private:
    world::Identity m_text = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Adds a message made of two text identities to the log. The log is reached through a static call,
// so the command needs nothing from its context.
class AddMessageEntryCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_subject = ReadIdentityField(fields, "subject");
        m_body = ReadIdentityField(fields, "body");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override {
        MessageLog::AddMessage(m_subject, m_body);
        return m_next;
    }

private:
    world::Identity m_subject = world::kNoIdentity;
    world::Identity m_body = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

/// The black-screen fade is the interface's scene fader, the splash picture's its screen fader.
class FadeInSplashCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_image = ReadIdentityField(fields, "image", false);
        fields.Get("time", m_time, 1.6f).Get("wait", m_wait, true);
        m_next = ReadNext(fields);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        // The image only selects the fader: none, or the black-screen image, takes the scene
        // fader, and any other image the screen fader.
        const bool black = m_image.IsNull() || m_image == world::Identity(kBlackScreenImage);
        base::Fader& fader = black ? base::Globals().SceneFader : base::Globals().ScreenFader;
        // The wait is over once the fader's speed is no longer above 0, so the fader itself has to
        // drop it at the end of the fade. Until then each pass writes the same speed again.
        if (context.Vars().HasBool(kStarted) && !(fader.speed > 0.0f)) return LeaveWait(context, m_next);
        fader.speed = FadeSpeed(1.0f, m_time);
        // The master volume fades out together with the picture.
        if (black) sound::GetSoundEngState().masterFadeRate = FadeSpeed(-1.0f, m_time);
        // The mark is set only for a wait. Without one the fade runs on by itself while the script
        // continues.
        if (!m_wait) return m_next;
        context.Vars().SetBool(kStarted, true);
        return m_self;
    }

private:
    world::Identity m_image = world::kNoIdentity;
    float m_time = 1.6f;
    bool m_wait = true;
    world::Identity m_next = world::kNoIdentity;
    world::Identity m_self = world::kNoIdentity;
};

// Lowers the fader that is in use and, with "wait", holds the script while its speed is below 0.
// It has no image field and finds the fader by its state.
class FadeOutSplashCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity& id) override {
        m_next = ReadNext(fields);
        fields.Get("time", m_time, 1.6f).Get("wait", m_wait, true);
        m_self = id;
    }
    world::Identity Execute(Context& context, float) override {
        base::Fader& scene = base::Globals().SceneFader;
        // A black fade that has only just begun, with level 0 and speed 0.625, already counts as
        // the scene fader's. The choice is made anew on each pass: when the scene fader has come
        // to rest at level 0 and speed 0, the screen fader is tested, and if that rests too the
        // wait ends.
        base::Fader& fader = scene.level > 0.0f || scene.speed > 0.0f ? scene : base::Globals().ScreenFader;
        if (context.Vars().HasBool(kStarted)) {
            if (!(fader.speed < 0.0f)) return LeaveWait(context, m_next);
            return m_self;
        }
        // Written only by the starting pass; the waiting passes return above and leave the running
        // fade alone.
        fader.speed = FadeSpeed(-1.0f, m_time);
        if (!m_wait) return m_next;
        context.Vars().SetBool(kStarted, true);
        return m_self;
    }

private:
    world::Identity m_next = world::kNoIdentity;
    float m_time = 1.6f;
    bool m_wait = true;
    world::Identity m_self = world::kNoIdentity;
};

// Asks the dispatcher held by the story globals to change the location, with the identity sent as
// a plain integer. The command does not wait for the change; without globals or dispatcher the
// request is dropped and the script goes on.
class ChangeLocationCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_location = ReadIdentityField(fields, "location");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context& context, float) override {
        StoryGlobals* story = StoryGlobals::Find();
        if (v3d_CFrmActor* dispatcher = story != nullptr ? story->dispatcher.Get() : nullptr) {
            const v3d_CFrmActorHold hold(dispatcher);
            dispatcher->callInt("ChangeLocationCommand::Execute", context.GetScriptObject(), "change_location",
                                m_location.Get());
        }
        return m_next;
    }

private:
    world::Identity m_location = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

/// Reads its location and goes on: nothing is cached.
class CacheLocationCommand final : public ScriptCommandBase {
public:
    void Init(v3d_CFrmAdmin*, v3d_CUtilQlmExtract& fields, const world::Identity&) override {
        m_location = ReadIdentityField(fields, "location");
        m_next = ReadNext(fields);
    }
    world::Identity Execute(Context&, float) override { return m_next; }

private:
    world::Identity m_location = world::kNoIdentity;
    world::Identity m_next = world::kNoIdentity;
};

// Ties each command class to its type name in the scripts. The classes are local to this source,
// so a new one can be used in a script only after it gets a row here, and changing a name breaks
// the scripts that use it.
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
    ScriptCommandOf<ConversationCommand>("start_conversation"),
    ScriptCommandOf<ConversationStopCommand>("stop_conversation"),
    ScriptCommandOf<SpeechCommand>("playspeech"),
    ScriptCommandOf<ShowTutorialCommand>("show_tutor"),
    ScriptCommandOf<HideTutorialCommand>("hide_tutor"),
    ScriptCommandOf<HasInvItemCommand>("hasinvitem"),
    ScriptCommandOf<IsInvItemSelectedCommand>("invitemselected"),
    ScriptCommandOf<LockpickCommand>("lockpick"),
    ScriptCommandOf<HackingCommand>("hacking"),
};

}  // namespace

void RegisterInterfaceCommands(ScriptCommandRegistry& registry) {
    registry.Register(kInterfaceRows);
}

}  // namespace story
