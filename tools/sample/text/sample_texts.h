/// The sample's texts in English and German: the text file "data/text/texts.dat" and the text
/// database's configuration "data/config/client/gui/textdatabase.cdr", whose "guiids" give every
/// interface text number from 0 to 187 the text id 100000 + number, and the same configuration as the
/// actor that the sample's tree makes ("text_database_actor.cdr"). Beside the interface texts there is
/// one on-screen hint, `kSampleHintTextId`, which shows the key bound to "interaction".
///
/// Interface texts that are formats keep their one argument in every language: 87 one "%d", 136 and
/// 158 to 160 one "%s". Numbers that nothing shows read "#<number>". The story's own texts
/// (story_texts.h) follow in both languages.
#pragma once

#include <span>
#include <string_view>

#include "sample_files.h"
#include "text_file_writer.h"

inline constexpr int kSampleGuiTextCount = 188;
inline constexpr int kSampleGuiTextBase = 100000;
inline constexpr int kSampleHintTextId = 100200;

/// The languages and their texts, as the text file holds them.
std::vector<TextFileLanguage> SampleTexts_Languages();

/// The interface text numbers that the game shows: each has its wording in every language.
std::span<const int> SampleTexts_ShownNumbers();

SampleFiles SampleTexts_Files();
