#include "sample_texts.h"

#include <map>
#include <string>

namespace {

struct Caption {
    int number;
    const char* english;
    const char* german;
};

// clang-format off
constexpr Caption kCaptions[] = {
    {2, "New game", "Neues Spiel"},
    {3, "Load game", "Spiel laden"},
    {4, "Options", "Optionen"},
    {5, "Credits", "Mitwirkende"},
    {6, "Extras", "Extras"},
    {7, "Quit", "Beenden"},
    {8, "Back", "Zurück"},
    {9, "Chapter", "Kapitel"},
    {10, "Empty slot", "Leerer Platz"},
    {11, "Replace", "Ersetzen"},
    {12, "Cancel", "Abbrechen"},
    {13, "Arrow keys and Enter choose", "Pfeiltasten und Eingabe wählen"},
    {14, "Resume", "Weiterspielen"},
    {15, "Save game", "Spiel speichern"},
    {16, "Main menu", "Hauptmenü"},
    {17, "Debug menu", "Testmenü"},
    {18, "Velmora<br>A game by its makers<br><br>Thank you for playing", "Velmora<br>Ein Spiel seiner Macher<br><br>Danke fürs Spielen"},
    {21, "Continue", "Fortsetzen"},
    {22, "Bonus", "Bonus"},
    {23, "Quit game", "Spiel beenden"},
    {26, "Checkpoint", "Kontrollpunkt"},
    {27, "Damaged save", "Beschädigter Spielstand"},
    {28, "OK", "OK"},
    {29, "The save cannot be loaded", "Der Spielstand kann nicht geladen werden"},
    {30, "Your settings are kept", "Deine Einstellungen werden gespeichert"},
    {32, "Saving...", "Speichern..."},
    {33, "Loading...", "Laden..."},
    {35, "Press Enter", "Eingabetaste drücken"},
    {59, "Keep these settings?", "Diese Einstellungen behalten?"},
    {60, "Press the pad's buttons to test them", "Drücke die Tasten des Gamepads, um sie zu testen"},
    {66, "Yes", "Ja"},
    {67, "No", "Nein"},
    {82, "Sound", "Ton"},
    {87, "Level %d", "Stufe %d"},
    {88, "Off", "Aus"},
    {89, "Apply", "Übernehmen"},
    {93, "Invert", "Umkehren"},
    {98, "Revert", "Zurücknehmen"},
    {102, "Reset", "Zurücksetzen"},
    {106, "Gameplay", "Spiel"},
    {114, "Keyboard", "Tastatur"},
    {119, "Mouse", "Maus"},
    {132, "Off", "Aus"},
    {133, "On", "An"},
    {134, "Game pad", "Gamepad"},
    {135, "Set", "Festlegen"},
    {136, "Press %s", "Drücke %s"},
    {140, "Reset", "Zurücksetzen"},
    {143, "Settings applied", "Einstellungen übernommen"},
    {145, "Subtitles", "Untertitel"},
    {146, "Test", "Testen"},
    {151, "Tutorial", "Einführung"},
    {153, "Video", "Grafik"},
    {158, "Move %s", "Bewege %s"},
    {159, "Press %s", "Drücke %s"},
    {160, "Hold %s", "Halte %s"},
    {161, "Not bound", "Nicht belegt"},
    {163, "There is not enough free disk space to save.", "Zum Speichern ist nicht genug Platz frei."},
    {165, "Yes", "Ja"},
    {166, "You have died.", "Du bist gestorben."},
    {167, "Reload", "Neu laden"},
    {168, "Main menu", "Hauptmenü"},
    {169, "Really quit?", "Wirklich beenden?"},
    {171, "Save", "Speichern"},
    {172, "Progress not saved will be lost.", "Nicht gespeicherter Fortschritt geht verloren."},
    {174, "Loading…", "Lädt …"},
    {178, "Load this game?", "Diesen Spielstand laden?"},
    {179, "Return to the main menu?", "Zum Hauptmenü zurückkehren?"},
    {180, "Quit the game?", "Das Spiel beenden?"},
    {181, "Start a new game?", "Ein neues Spiel beginnen?"},
    {183, "This setting is not available.", "Diese Einstellung ist nicht verfügbar."},
    {184, "The display refused this mode.", "Der Bildschirm lehnt diesen Modus ab."},
    {186, "Text language", "Textsprache"},
    {187, "Voice language", "Sprachausgabe"},
};
// clang-format on

}  // namespace

std::vector<TextFileLanguage> SampleTexts_Languages() {
    std::map<int, const Caption*> byNumber;
    for (const Caption& c : kCaptions) byNumber[c.number] = &c;
    TextFileLanguage english{"en", "English", {}};
    TextFileLanguage german{"de", "Deutsch", {}};
    for (int n = 0; n < kSampleGuiTextCount; ++n) {
        const auto found = byNumber.find(n);
        const std::string stand = "#" + std::to_string(n);
        english.texts.emplace_back(kSampleGuiTextBase + n, found != byNumber.end() ? found->second->english : stand);
        german.texts.emplace_back(kSampleGuiTextBase + n, found != byNumber.end() ? found->second->german : stand);
    }
    english.texts.emplace_back(kSampleHintTextId, "Press {input:interaction} to look around");
    german.texts.emplace_back(kSampleHintTextId, "Drücke {input:interaction} zum Umsehen");
    return {english, german};
}

SampleFiles SampleTexts_Files() {
    std::string config =
        "# The text database: the sample's languages and the text ids of the interface's texts.\n"
        "name \"textdatabase\"\nlanguage \"en\" \"en\"\nfile \"data/text/texts.dat\"\nguiids";
    for (int n = 0; n < kSampleGuiTextCount; ++n) {
        config += "\n    { enum " + std::to_string(n) + " id " + std::to_string(kSampleGuiTextBase + n) + " }";
    }
    config += "\n";
    std::string actor =
        "# The text database as an actor of the sample's tree.\n"
        "actor_type \"mod_engobj_zantor.textdatabase\"\nactor_param {\n";
    actor += config.substr(config.find('\n') + 1);
    actor += "}\n";
    return {{"common", "data/text/texts.dat", TextFile_Write(SampleTexts_Languages())},
            SampleFile_Text("common", "data/config/client/gui/textdatabase.cdr", config),
            SampleFile_Text("common", "data/config/client/gui/text_database_actor.cdr", actor)};
}
