/// The script commands of the story's interface that are built so far: on-screen texts
/// ("displaytextaction"), the journal and the message log ("addjournalentry", "addmessageentry"), the
/// black-screen and splash fades ("fadeinsplash", "fadeoutsplash"), the choice menu ("choicelist"), the
/// front end ("frontend") and the change of location ("changelocation", "cachelocation"). Their fields
/// and behaviour are those of the script format (docs/scripts.md).
///
/// "choicelist" asks the menu named by "menu", or the menu manager "/client/menumanager" when that names
/// no object, and keeps its asked mark in the context's local bool 3; "frontend" waits for the credits
/// it opened, and the fades for the interface, with the started mark, local bool 0.
#pragma once

class ScriptCommandRegistry;

/// Registers the group's command types.
void RegisterInterfaceCommands(ScriptCommandRegistry& registry);
