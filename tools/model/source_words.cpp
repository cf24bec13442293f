/*
 * Cuts a line at the first "#", then alternates between skipping separators and collecting a word
 * until the line ends.
 */
#include "source_words.h"

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::vector<std::string_view> ModelSource_Words(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsSeparator(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsSeparator(line[at])) ++at;
        // Trailing separators leave start at the line's end, which would otherwise add an empty
        // word.
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}
