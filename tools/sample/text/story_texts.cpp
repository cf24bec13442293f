/*
 * Holds the story's wording as one constant table, each entry an id with its English and German
 * text, and hands it out whole. A spoken line also names its sound file and its speaker; the
 * speaker is given as the id of a name in this same table, so the name can be shown in either
 * language. Entries without a voice leave these two fields to their defaults. Choices and items
 * come in pairs of neighbouring ids: 731300 is a choice's keyword and 731301 its preview, 731502
 * an item's name and 731503 what examining it shows.
 */
#include "story_texts.h"

namespace {

// clang-format off
constexpr StoryText kTexts[] = {
    // The people.
    {kStoryNameAren, "Aren", "Aren"},
    {kStoryNameIlsa, "Ilsa", "Ilsa"},
    {kStoryNameCorin, "Corin", "Corin"},
    {kStoryNameGuard, "Guard", "Wächter"},

    // Spoken lines: the arrival.
    {731200, "Welcome to Velmora, traveller.", "Willkommen in Velmora, Reisender.", "speech/sample/greeting.mp3", kStoryNameIlsa},
    {731201, "The gate is locked. Perhaps there is another way in.",
     "Das Tor ist verschlossen. Vielleicht gibt es einen anderen Weg hinein.", "speech/sample/gate_locked.mp3", kStoryNameAren},
    {731202, "Who goes there?", "Wer da?", "speech/sample/who_goes.mp3", kStoryNameGuard},

    // The conversation at the colonnade.
    {731210, "I am Ilsa. I keep the archive of Velmora, what is left of it.",
     "Ich bin Ilsa. Ich hüte das Archiv von Velmora, oder was davon übrig ist.", "speech/story/ilsa_who_01.mp3", kStoryNameIlsa},
    {731211, "Still Ilsa. Still the archivist. You are a patient one.",
     "Immer noch Ilsa. Immer noch die Archivarin. Du bist geduldig.", "speech/story/ilsa_who_02.mp3", kStoryNameIlsa},
    {731220, "The lamp over the gatehouse has been dark for three nights. My brother Corin keeps it, and he will not open his door to me.",
     "Die Lampe über dem Torhaus ist seit drei Nächten dunkel. Mein Bruder Corin hütet es, und mir öffnet er seine Tür nicht.",
     "speech/story/ilsa_gate_01.mp3", kStoryNameIlsa},
    {731221, "What would make him open it?", "Was würde ihn dazu bringen, sie zu öffnen?", "speech/story/aren_gate_01.mp3", kStoryNameAren},
    {731222, "The keeper's seal. It lies in the side room, behind a locked door and a puzzle panel.",
     "Das Siegel des Hüters. Es liegt im Nebenraum, hinter einer verschlossenen Tür und einer Rätseltafel.",
     "speech/story/ilsa_gate_02.mp3", kStoryNameIlsa},
    {731230, "Take my flint. Light the old lamp you will find in there, and bring Corin the seal. He will listen to you.",
     "Nimm meinen Feuerstein. Entzünde die alte Lampe, die du dort findest, und bring Corin das Siegel. Auf dich wird er hören.",
     "speech/story/ilsa_request_01.mp3", kStoryNameIlsa},
    {731231, "A lamp and a seal. I will find them.", "Eine Lampe und ein Siegel. Ich finde sie.",
     "speech/story/aren_request_01.mp3", kStoryNameAren},
    {731240, "I will see what I can do.", "Ich sehe, was ich tun kann.", "speech/story/aren_bye_01.mp3", kStoryNameAren},
    {731241, "Mind the guard by the steps. He answers to no one.",
     "Nimm dich vor dem Wächter an den Stufen in Acht. Er hört auf niemanden.", "speech/story/ilsa_bye_01.mp3", kStoryNameIlsa},

    // The guard.
    {731250, "You carry the keeper's seal? Thief! Draw, then.", "Du trägst das Siegel des Hüters? Dieb! Zieh!",
     "speech/story/guard_challenge_01.mp3", kStoryNameGuard},

    // The gatehouse.
    {731260, "A light, at last. And my seal, in a stranger's hand.",
     "Endlich ein Licht. Und mein Siegel, in der Hand eines Fremden.", "speech/story/corin_end_01.mp3", kStoryNameCorin},
    {731261, "I never quarrelled with Ilsa. I locked that room myself, so that only someone she trusted would open it.",
     "Ich habe nie mit Ilsa gestritten. Ich habe den Raum selbst verschlossen, damit ihn nur jemand öffnet, dem sie vertraut.",
     "speech/story/corin_end_02.mp3", kStoryNameCorin},
    {731262, "You picked my lock and read my panel. Hang the lamp, keeper. The gate is yours now.",
     "Du hast mein Schloss geknackt und meine Tafel gelesen. Häng die Lampe auf, Hüter. Das Tor gehört jetzt dir.",
     "speech/story/corin_end_03.mp3", kStoryNameCorin},
    {731263, "Then the lamp goes up tonight.", "Dann brennt die Lampe heute Nacht.", "speech/story/aren_end_01.mp3", kStoryNameAren},

    // The conversation's choices: keyword and preview.
    {731300, "Who are you?", "Wer bist du?"},
    {731301, "Ask her name", "Nach ihrem Namen fragen"},
    {731302, "The dark gate", "Das dunkle Tor"},
    {731303, "Ask about the gatehouse", "Nach dem Torhaus fragen"},
    {731304, "The side room", "Der Nebenraum"},
    {731305, "Ask about the side room", "Nach dem Nebenraum fragen"},
    {731306, "Farewell", "Leb wohl"},
    {731307, "Take your leave", "Sich verabschieden"},

    // The journal.
    {731400, "Velmora at dusk. The gate to the gatehouse is shut, and the lamp above it is dark.",
     "Velmora in der Dämmerung. Das Tor zum Torhaus ist verschlossen, die Lampe darüber dunkel."},
    {731401, "Ilsa, the archivist, asked me to bring her brother Corin a light and the keeper's seal from the side room.",
     "Ilsa, die Archivarin, bat mich, ihrem Bruder Corin ein Licht und das Siegel des Hüters aus dem Nebenraum zu bringen."},
    {731402, "I lit the old lamp with Ilsa's flint.", "Ich habe die alte Lampe mit Ilsas Feuerstein entzündet."},
    {731403, "The panel in the side room opened. The keeper's seal was inside.",
     "Die Tafel im Nebenraum hat sich geöffnet. Darin lag das Siegel des Hüters."},
    {731404, "Corin was waiting for me. The errand was a test, and the gate is mine to keep.",
     "Corin hat auf mich gewartet. Der Auftrag war eine Prüfung, und nun hüte ich das Tor."},

    // The message that arrives in the courtyard.
    {731450, "A note under the door", "Ein Zettel unter der Tür"},
    {731451, "Traveller, the keeper opens to no one after dusk. Ask at the colonnade. - C.",
     "Reisender, der Hüter öffnet nach der Dämmerung niemandem. Frag am Säulengang. - C."},

    // The items: name, then what examining shows.
    {731500, "Flint and steel", "Feuerstein und Stahl"},
    {731501, "Ilsa's flint and steel. It still sparks.", "Ilsas Feuerstein und Stahl. Er sprüht noch Funken."},
    {731502, "Old lamp", "Alte Lampe"},
    {731503, "An old brass lamp, full of oil but unlit.", "Eine alte Messinglampe, voller Öl, aber nicht entzündet."},
    {731504, "Lit lamp", "Brennende Lampe"},
    {731505, "The lamp burns steadily.", "Die Lampe brennt ruhig."},
    {731506, "Keeper's seal", "Siegel des Hüters"},
    {731507, "A bronze seal with the gatehouse carved on it.", "Ein Bronzesiegel, in das das Torhaus geschnitten ist."},

    // What the interactions say.
    {731550, "Talk", "Sprechen"},
    {731551, "Pick the lock", "Schloss knacken"},
    {731552, "Take the lamp", "Lampe nehmen"},
    {731553, "Study the panel", "Tafel untersuchen"},
    {731554, "Give the seal", "Siegel übergeben"},
    {731555, "Examine", "Untersuchen"},
    {731556, "Combine", "Kombinieren"},
    {731557, "Use", "Benutzen"},

    // Hints.
    {731600, "Walk up to the woman at the colonnade and press {input:interaction} to talk.",
     "Geh zu der Frau am Säulengang und drücke {input:interaction}, um zu sprechen."},
    {731601, "The side room is locked. Turn the rings until the pins line up.",
     "Der Nebenraum ist verschlossen. Dreh die Ringe, bis die Stifte übereinanderliegen."},
    {731602, "Open the inventory and combine the flint with the lamp.",
     "Öffne das Inventar und kombiniere den Feuerstein mit der Lampe."},
    {731603, "The pick slipped. Try again.", "Der Dietrich ist abgerutscht. Versuch es noch einmal."},
    {731604, "The symbols slid back into place. Try again.", "Die Symbole sind zurückgerutscht. Versuch es noch einmal."},
    {731605, "Pick each symbol in the order the panel shows before the time runs out.",
     "Wähle jedes Symbol in der Reihenfolge der Tafel, bevor die Zeit abläuft."},
    {731606, "Ilsa's errand is done here. The gatehouse lies beyond the guard.",
     "Ilsas Auftrag ist hier erledigt. Das Torhaus liegt hinter dem Wächter."},
    {731607, "Give Corin the keeper's seal.", "Gib Corin das Siegel des Hüters."},

    // The locations.
    {731700, "The courtyard", "Der Hof"},
    {731701, "The gatehouse", "Das Torhaus"},
};
// clang-format on

}  // namespace

// Gives a view of the table without copying it; the table is constant and lives as long as the
// program, so the view stays valid. The entries come in the order they are written, and
// SampleTexts_Languages appends them in that order to both languages without looking for repeated
// ids, so a new entry needs an id of its own. A placeholder such as "{input:interaction}" in
// 731600 has to appear unchanged in both wordings, since the texts are passed on as they stand.
std::span<const StoryText> StoryTexts() {
    return kTexts;
}
