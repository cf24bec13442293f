/// The script commands of the story and its interface: on-screen texts ("displaytextaction"), the
/// journal and the message log ("addjournalentry", "addmessageentry"), the black-screen and splash
/// fades ("fadeinsplash", "fadeoutsplash"), the choice menu ("choicelist"), conversations and speech
/// ("start_conversation", "stop_conversation", "playspeech"), tutorial hints ("show_tutor",
/// "hide_tutor"), the inventory ("hasinvitem", "invitemselected"), the minigames ("lockpick",
/// "hacking"), the front end ("frontend") and the change of location ("changelocation",
/// "cachelocation"). Their fields and behaviour are those of the script format (docs/scripts.md).
///
/// "choicelist" asks the menu named by "menu", or the menu manager "/client/menumanager" when that names
/// no object, and keeps its asked mark in the context's local bool 3; a conversation waited for keeps
/// its mark in local bool 2; "frontend" waits for the credits it opened, the fades for the interface,
/// "playspeech" for its speech and the minigames for their result, each with the started mark, local
/// bool 0. The minigames are started and ended through "/client/dispatch" ("start_minigame",
/// "end_minigame", "start_hacking", "end_hacking"); the tutorial view is the front end's
/// (`gui::CurrentTutorView`), and the hints do nothing while there is none.
#pragma once

namespace story {

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterInterfaceCommands(ScriptCommandRegistry& registry);

}  // namespace story
