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
    {13, "Arrow keys and Enter choose", "Pfeiltasten und Eingabe wählen"},
    {14, "Resume", "Weiterspielen"},
    {15, "Save game", "Spiel speichern"},
    {16, "Main menu", "Hauptmenü"},
    {17, "Debug menu", "Testmenü"},
    {18, "Velmora<br>The Keeper's Lamp<br><br>Story, code, pictures and sounds<br>by the makers of Velmora<br><br>Voices spoken by espeak-ng<br><br>Thank you for playing", "Velmora<br>Die Lampe des Hüters<br><br>Geschichte, Code, Bilder und Klänge<br>von den Machern von Velmora<br><br>Stimmen gesprochen von espeak-ng<br><br>Danke fürs Spielen"},
    {21, "Continue", "Fortsetzen"},
    {22, "Bonus", "Bonus"},
    {23, "Quit game", "Spiel beenden"},
    {24, "Paused", "Pause"},
    {25, "The controller was disconnected. Connect it again to go on.", "Der Controller wurde getrennt. Schließe ihn wieder an, um weiterzuspielen."},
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
    {68, "System setting", "Systemeinstellung"},
    {69, "Stereo", "Stereo"},
    {70, "Headphones", "Kopfhörer"},
    {71, "Surround", "Surround"},
    {72, "4 speakers", "4 Lautsprecher"},
    {73, "5.1 speakers", "5.1 Lautsprecher"},
    {74, "6.1 speakers", "6.1 Lautsprecher"},
    {75, "7.1 speakers", "7.1 Lautsprecher"},
    {76, "8.1 speakers", "8.1 Lautsprecher"},
    {77, "Virtual surround", "Virtueller Surround"},
    {78, "Hardware 4.0", "Hardware 4.0"},
    {79, "Hardware 5.1", "Hardware 5.1"},
    {80, "Hardware 7.1", "Hardware 7.1"},
    {81, "Hardware surround", "Hardware-Surround"},
    {82, "Sound", "Ton"},
    {83, "Action 1", "Aktion 1"},
    {84, "Action 2", "Aktion 2"},
    {85, "Action 3", "Aktion 3"},
    {86, "Action 4", "Aktion 4"},
    {87, "Antialiasing level %d", "Kantenglättung Stufe %d"},
    {88, "No antialiasing", "Keine Kantenglättung"},
    {89, "Apply", "Übernehmen"},
    {90, "Automatic", "Automatisch"},
    {91, "Block", "Blocken"},
    {92, "Direct", "Direkt"},
    {93, "Fixed camera", "Feste Kamera"},
    {94, "Horizontal camera", "Kamera waagerecht"},
    {95, "Camera speed", "Kamerageschwindigkeit"},
    {96, "Camera stick", "Kamerastick"},
    {97, "Vertical camera", "Kamera senkrecht"},
    {98, "Revert", "Zurücknehmen"},
    {99, "Character speed", "Figurengeschwindigkeit"},
    {100, "Pointer speed", "Zeigergeschwindigkeit"},
    {101, "Navigation stick", "Navigationsstick"},
    {102, "Reset", "Zurücksetzen"},
    {103, "Effects", "Effekte"},
    {104, "Fixed", "Fest"},
    {105, "Force feedback", "Vibration"},
    {106, "Gameplay", "Spiel"},
    {107, "Effects quality", "Effektqualität"},
    {108, "Texture quality", "Texturqualität"},
    {109, "Attack 2", "Angriff 2"},
    {110, "High", "Hoch"},
    {111, "Interact", "Benutzen"},
    {112, "Inventory", "Inventar"},
    {113, "Inverted", "Umgekehrt"},
    {114, "Keyboard", "Tastatur"},
    {115, "Attack 1", "Angriff 1"},
    {116, "Low", "Niedrig"},
    {117, "Master volume", "Gesamtlautstärke"},
    {118, "Mobile", "Handy"},
    {119, "Mouse", "Maus"},
    {120, "Mouse mode", "Mausmodus"},
    {121, "Mouse speed", "Mausgeschwindigkeit"},
    {122, "Backward", "Zurück"},
    {123, "Left", "Links"},
    {124, "Right", "Rechts"},
    {125, "Forward", "Vorwärts"},
    {126, "Classic", "Klassisch"},
    {127, "Move stick", "Bewegungsstick"},
    {128, "Music", "Musik"},
    {129, "Next target", "Nächstes Ziel"},
    {130, "Normal", "Normal"},
    {131, "4:3", "4:3"},
    {132, "Off", "Aus"},
    {133, "On", "An"},
    {134, "Game pad", "Gamepad"},
    {135, "Pause", "Pause"},
    {136, "Press a key for %s", "Drücke eine Taste für %s"},
    {137, "Previous target", "Voriges Ziel"},
    {139, "Let the stick go back to the middle", "Lass den Stick in die Mitte zurück"},
    {140, "Reset", "Zurücksetzen"},
    {141, "Sneak", "Schleichen"},
    {142, "Sneak", "Schleichen"},
    {143, "Settings applied", "Einstellungen übernommen"},
    {144, "Voices", "Stimmen"},
    {145, "Subtitles", "Untertitel"},
    {146, "Test", "Testen"},
    {147, "Focus", "Fokus"},
    {148, "Journal", "Tagebuch"},
    {149, "Mobile", "Handy"},
    {150, "Pause", "Pause"},
    {151, "Tutorial", "Einführung"},
    {152, "Very high", "Sehr hoch"},
    {153, "Video", "Grafik"},
    {154, "Vertical sync", "Vertikale Synchronisation"},
    {155, "Run", "Rennen"},
    {156, "16:10", "16:10"},
    {157, "16:9", "16:9"},
    {158, "Press the button for %s", "Drücke die Taste für %s"},
    {159, "Push the %s to the right", "Drücke den %s nach rechts"},
    {160, "Push the %s up", "Drücke den %s nach oben"},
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
    {174, "Loading…", "Lädt …"},
    {175, "Aspect ratio", "Seitenverhältnis"},
    {176, "Resolution", "Auflösung"},
    {177, "Speakers", "Lautsprecher"},
    {178, "Load this game?", "Diesen Spielstand laden?"},
    {179, "Return to the main menu?", "Zum Hauptmenü zurückkehren?"},
    {180, "Quit the game?", "Das Spiel beenden?"},
    {181, "Start a new game?", "Ein neues Spiel beginnen?"},
    {183, "This setting is not available.", "Diese Einstellung ist nicht verfügbar."},
    {184, "The display refused this mode.", "Der Bildschirm lehnt diesen Modus ab."},
    {185, "Hardware pointer", "Hardware-Zeiger"},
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

// The span points at a constant table that lives as long as the program, so callers may keep it.
// The list is not derived from the captions: a number entered only here would still get the text
// "#<number>".
std::span<const int> SampleTexts_ShownNumbers() {
    return kShownNumbers;
}

// Both lists are filled side by side, so they hold the same ids in the same order: 100000 to
// 100187 for the interface, then the hint, then the story. Whatever is added must go to both, or
// one language lacks a text the other has. Nothing here checks for an id used twice.
std::vector<TextFileLanguage> SampleTexts_Languages() {
    std::map<int, const Caption*> byNumber;
    // The map holds pointers into the constant table, which outlives it. If a number stood in the
    // table twice, the later caption would win without a message.
    for (const Caption& c : kCaptions) byNumber[c.number] = &c;
    TextFileLanguage english{"en", "English", {}};
    TextFileLanguage german{"de", "Deutsch", {}};
    // Runs over the numbers and not over the captions, so each number gets a text even where the
    // table has a gap. A caption numbered 188 or more would be left out until
    // `kSampleGuiTextCount` is raised.
    for (int n = 0; n < kSampleGuiTextCount; ++n) {
        const auto found = byNumber.find(n);
        // Number 19 has no caption, so text 100019 reads "#19" in both languages. If it does turn
        // up on the screen, it tells which number lacks its wording.
        const std::string stand = "#" + std::to_string(n);
        // Number 2 becomes text 100002, "New game" here and "Neues Spiel" below. The result is a
        // std::string in both cases, because `stand` is one and the caption converts to it.
        english.texts.emplace_back(kSampleGuiTextBase + n, found != byNumber.end() ? found->second->english : stand);
        german.texts.emplace_back(kSampleGuiTextBase + n, found != byNumber.end() ? found->second->german : stand);
    }
    // The hint's id lies above the interface's last one, 100187, so the "guiids" do not list it. A
    // count above 200 would give number 200 the same id. The part in braces goes into the file as
    // written and must stay the same in each language.
    english.texts.emplace_back(kSampleHintTextId, "Press {input:interaction} to look around");
    german.texts.emplace_back(kSampleHintTextId, "Drücke {input:interaction} zum Umsehen");
    // The story's ids are used as they stand, without the base added. Only the id and the two
    // wordings are taken over from each entry.
    for (const StoryText& text : StoryTexts()) {
        english.texts.emplace_back(text.id, text.english);
        german.texts.emplace_back(text.id, text.german);
    }
    return {english, german};
}

// Makes the text file and two forms of its configuration. The plain form is finished first,
// because the actor's form is cut out of it; that way the two cannot drift apart when an entry
// changes.
SampleFiles SampleTexts_Files() {
    // The text ends in "guiids" without a line break because each entry below begins with its own.
    // The first line has to stay the only comment line at the top: the actor's form drops exactly
    // one line.
    std::string config =
        "# The text database: the sample's languages and the text ids of the interface's texts.\n"
        "name \"textdatabase\"\nlanguage \"en\" \"en\"\nfile \"data/text/texts.dat\"\nguiids";
    // Lists all the numbers, those without a caption too, since SampleTexts_Languages gives each
    // of them a text. Number 2 is written as "{ enum 2 id 100002 }".
    for (int n = 0; n < kSampleGuiTextCount; ++n) {
        config += "\n    { enum " + std::to_string(n) + " id " + std::to_string(kSampleGuiTextBase + n) + " }";
    }
    // Ends the last entry's line, so that the closing brace of the actor's form stands on a line
    // of its own.
    config += "\n";
    // The block after "actor_param" is left open here; the configuration is put inside it and the
    // brace follows.
    std::string actor =
        "# The text database as an actor of the sample's tree.\n"
        "actor_type \"mod_engobj_zantor.textdatabase\"\nactor_param {\n";
    // Copies everything after the first line break, which skips the configuration's comment line
    // and keeps the rest from "name" on. A second comment line up there would be copied into the
    // block.
    actor += config.substr(config.find('\n') + 1);
    actor += "}\n";
    // The path given here for the text file must equal the one in the configuration's "file" entry
    // above. It is written out in both places, so a change to one needs the other.
    return {{"common", "data/text/texts.dat", TextFile_Write(SampleTexts_Languages())},
            SampleFile_Text("common", "data/config/client/gui/textdatabase.cdr", config),
            SampleFile_Text("common", "data/config/client/gui/text_database_actor.cdr", actor)};
}
