/// The word form that both text sources of the model builder share (docs/model_format.md): on each
/// line "#" starts a comment that runs to its end, and words are separated by blanks, tabs and
/// carriage returns. Nothing fails; a line of only blanks or comment has no words.
#pragma once

#include <string_view>
#include <vector>

/// The words of one line (without its "\n"), as views into it.
std::vector<std::string_view> ModelSource_Words(std::string_view line);
