#include "sample_texts.h"

#include <map>
#include <string>

#include "story_texts.h"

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
    {13, "A short adventure in the courtyard of Velmora", "Ein kurzes Abenteuer im Hof von Velmora"},
    {14, "Resume", "Weiterspielen"},
    {15, "Save game", "Spiel speichern"},
    {16, "Main menu", "Hauptmenü"},
    {17, "Debug menu", "Testmenü"},
    {18, "Velmora<br>The Keeper's Lamp<br><br>Story, code, pictures and sounds<br>by the makers of Velmora<br><br>Voices spoken by espeak-ng<br><br>Thank you for playing", "Velmora<br>Die Lampe des Hüters<br><br>Geschichte, Code, Bilder und Klänge<br>von den Machern von Velmora<br><br>Stimmen gesprochen von espeak-ng<br><br>Danke fürs Spielen"},
    {21, "Continue", "Weiter"},
    {22, "Bonus", "Bonus"},
    {23, "Quit game", "Spiel beenden"},
    {24, "Paused", "Pause"},
    {25, "The controller was disconnected. Connect it again to go on.", "Der Controller wurde getrennt. Schließe ihn wieder an, um weiterzuspielen."},
    {26, "Checkpoint", "Kontrollpunkt"},
    {27, "Damaged save", "Beschädigter Spielstand"},
    {28, "OK", "OK"},
    {29, "The save could not be loaded.", "Der Spielstand konnte nicht geladen werden."},
    {30, "Your settings have been saved.", "Deine Einstellungen wurden gespeichert."},
    {32, "Game saved", "Spiel gespeichert"},
    {33, "Game loaded", "Spiel geladen"},
    {35, "Press Enter to begin", "Drücke die Eingabetaste, um zu beginnen"},
    {59, "Keep these settings?", "Diese Einstellungen behalten?"},
    {60, "Press the pad's buttons to test them", "Drücke die Tasten des Gamepads, um sie zu testen"},
    {66, "Yes", "Ja"},
    {67, "No", "Nein"},
    {68, "Headphones", "Kopfhörer"},
    {69, "Two speakers", "Zwei Lautsprecher"},
    {70, "Two speakers, wide", "Zwei Lautsprecher, breit"},
    {71, "Two speakers, narrow", "Zwei Lautsprecher, schmal"},
    {72, "Four speakers", "Vier Lautsprecher"},
    {73, "Four speakers with centre", "Vier Lautsprecher mit Mitte"},
    {74, "Five speakers", "Fünf Lautsprecher"},
    {75, "5.1 surround", "5.1-Raumklang"},
    {76, "6.1 surround", "6.1-Raumklang"},
    {77, "7.1 surround", "7.1-Raumklang"},
    {78, "7.1 surround, wide", "7.1-Raumklang, breit"},
    {79, "Matrix surround", "Matrix-Raumklang"},
    {80, "Four speakers, rear", "Vier Lautsprecher, hinten"},
    {81, "Quadraphonic", "Quadrofonie"},
    {82, "Sound", "Ton"},
    {83, "Interact", "Interagieren"},
    {84, "Light attack", "Leichter Angriff"},
    {85, "Heavy attack", "Schwerer Angriff"},
    {86, "Block", "Abwehren"},
    {87, "Level %d", "Stufe %d"},
    {88, "Off", "Aus"},
    {89, "Apply", "Übernehmen"},
    {90, "Automatic", "Automatisch"},
    {91, "Block", "Abwehren"},
    {92, "Mouse look", "Mausblick"},
    {93, "Fixed camera", "Feste Kamera"},
    {94, "Invert camera left and right", "Kamera links und rechts umkehren"},
    {95, "Camera speed", "Kamerageschwindigkeit"},
    {96, "Camera", "Kamera"},
    {97, "Invert camera up and down", "Kamera oben und unten umkehren"},
    {98, "Revert", "Zurücknehmen"},
    {99, "Turning speed", "Drehgeschwindigkeit"},
    {100, "Pointer speed", "Zeigergeschwindigkeit"},
    {101, "Navigate", "Navigieren"},
    {102, "Reset", "Zurücksetzen"},
    {103, "Effects", "Effekte"},
    {104, "Fixed", "Fest"},
    {105, "Focus speed", "Fokusgeschwindigkeit"},
    {106, "Gameplay", "Spiel"},
    {107, "Effects quality", "Effektqualität"},
    {108, "Texture quality", "Texturqualität"},
    {109, "Heavy attack", "Schwerer Angriff"},
    {110, "High", "Hoch"},
    {111, "Interact", "Interagieren"},
    {112, "Inventory", "Inventar"},
    {113, "Inverted", "Umgekehrt"},
    {114, "Keyboard", "Tastatur"},
    {115, "Light attack", "Leichter Angriff"},
    {116, "Low", "Niedrig"},
    {117, "Master volume", "Gesamtlautstärke"},
    {118, "Mobile", "Mobilgerät"},
    {119, "Mouse", "Maus"},
    {120, "Mouse mode", "Mausmodus"},
    {121, "Mouse sensitivity", "Mausempfindlichkeit"},
    {122, "Walk back", "Rückwärts gehen"},
    {123, "Walk left", "Nach links gehen"},
    {124, "Walk right", "Nach rechts gehen"},
    {125, "Walk forward", "Vorwärts gehen"},
    {126, "Click to walk", "Klicken zum Gehen"},
    {127, "Move", "Bewegen"},
    {128, "Music", "Musik"},
    {129, "Next target", "Nächstes Ziel"},
    {130, "Normal", "Normal"},
    {131, "4:3", "4:3"},
    {132, "Off", "Aus"},
    {133, "On", "An"},
    {134, "Game pad", "Gamepad"},
    {135, "Pause", "Pause"},
    {136, "Press %s", "Drücke %s"},
    {137, "Previous target", "Vorheriges Ziel"},
    {139, "Tilt the stick", "Stick neigen"},
    {140, "Reset", "Zurücksetzen"},
    {141, "Sneak", "Schleichen"},
    {142, "Sneak", "Schleichen"},
    {143, "Settings applied", "Einstellungen übernommen"},
    {144, "Voices", "Stimmen"},
    {145, "Subtitles", "Untertitel"},
    {146, "Test", "Testen"},
    {147, "Focus", "Fokus"},
    {148, "Inventory", "Inventar"},
    {149, "Mobile", "Mobilgerät"},
    {150, "Pause and menu", "Pause und Menü"},
    {151, "Tutorial", "Einführung"},
    {152, "Very high", "Sehr hoch"},
    {153, "Video", "Grafik"},
    {154, "Vertical sync", "Vertikale Synchronisation"},
    {155, "Run", "Rennen"},
    {156, "16:10", "16:10"},
    {157, "16:9", "16:9"},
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
    {170, "Press again to skip", "Zum Überspringen erneut drücken"},
    {171, "Save", "Speichern"},
    {172, "Progress not saved will be lost.", "Nicht gespeicherter Fortschritt geht verloren."},
    {174, "Give up", "Aufgeben"},
    {175, "Aspect ratio", "Seitenverhältnis"},
    {176, "Resolution", "Auflösung"},
    {177, "Speakers", "Lautsprecher"},
    {178, "Load this game?", "Diesen Spielstand laden?"},
    {179, "Return to the main menu?", "Zum Hauptmenü zurückkehren?"},
    {180, "Quit the game?", "Das Spiel beenden?"},
    {181, "Start a new game?", "Ein neues Spiel beginnen?"},
    {183, "This setting is not available.", "Diese Einstellung ist nicht verfügbar."},
    {184, "The display refused this mode.", "Der Bildschirm lehnt diesen Modus ab."},
    {185, "Hardware mouse pointer", "Hardware-Mauszeiger"},
    {186, "Text language", "Textsprache"},
    {187, "Voice language", "Sprachausgabe"},
};
// clang-format on

/// The interface texts that the front end, its screens and windows, the lock-pick and the scripts'
/// skip prompt show.
constexpr int kShownNumbers[] = {
    2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  21,  22,  23,  24,  25,
    26,  27,  28,  29,  30,  32,  33,  35,  59,  60,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,
    78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,
    100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
    122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139, 140, 141, 142, 143, 144,
    145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 163, 165, 166, 167, 168,
    169, 170, 171, 172, 174, 175, 176, 177, 178, 179, 180, 181, 183, 184, 185, 186, 187};

}  // namespace

std::span<const int> SampleTexts_ShownNumbers() {
    return kShownNumbers;
}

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
    for (const StoryText& text : StoryTexts()) {
        english.texts.emplace_back(text.id, text.english);
        german.texts.emplace_back(text.id, text.german);
    }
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
