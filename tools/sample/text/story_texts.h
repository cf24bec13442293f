/// The texts of the sample's story, "The Keeper's Lamp", in English and German: the names of its
/// people, the spoken lines (the subtitles, and for a voiced line its file in the voice pack, which
/// tools/sample/sound speaks from the English text), the conversation's keywords and previews, the
/// journal entries, the message, the items' names and descriptions, the interactions' descriptions and
/// the hints the scripts show.
///
/// The story: Aren, a courier, reaches Velmora at dusk with a letter for the gatehouse keeper, but the
/// gate is shut and the lamp above it is dark. Ilsa, the archivist at the colonnade, says her brother
/// Corin keeps the gatehouse and will not open his door to her; she asks Aren to bring him a light and
/// the keeper's seal from the locked side room. Inside, Aren takes an old lamp, lights it with Ilsa's
/// flint and opens a puzzle panel that holds the seal. A guard bars the way; beyond him lies the
/// gatehouse, where Corin takes the seal and tells the truth: there was no quarrel. He locked the room
/// himself, so that only someone Ilsa trusted would open it: the errand was the test of a new keeper.
///
/// Every id here is a text id of the text file; the sample's data names them (the story's files under
/// sample/init/data/config/client/story/ and sample/common/data/config/client/story/).
#pragma once

#include <span>

struct StoryText {
    int id;
    const char* english;
    const char* german;
    /// The voiced line's file in the voice pack "vox_en_00" (the lip track has the same name ending in
    /// ".lip"), or null for a text that is only shown.
    const char* voice = nullptr;
    /// Who speaks a voiced line: the text id of the speaker's name.
    int speaker = 0;
};

/// The people's names, as the conversation log shows them.
inline constexpr int kStoryNameAren = 731100;
inline constexpr int kStoryNameIlsa = 731101;
inline constexpr int kStoryNameCorin = 731102;
inline constexpr int kStoryNameGuard = 731103;

/// Every text of the story, in ascending id order.
std::span<const StoryText> StoryTexts();
