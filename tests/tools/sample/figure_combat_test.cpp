// The figure's fighting clips against the sample's sword, which plays them: every move whose state
// names a clip ("sword_" and the clip's name) runs the lead animation at one over the clip's length,
// and an attack lands at the phase at which its clip's blow is furthest out. The clips come in the
// order of their indices, after "idle", "walk" and "wave", with the lengths the table gives.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "figure_clips.h"
#include "moving.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A number field of a move's text, or the default.
float Field(const std::string& move, const char* key, float otherwise) {
    std::smatch m;
    if (!std::regex_search(move, m, std::regex(std::string("\\b") + key + " (-?[0-9.]+)"))) return otherwise;
    return std::stof(m[1].str());
}

TEST(SampleFigureCombatTest, TheClipsComeInTheirOrderWithTheirLengths) {
    const SampleFiles files = SampleMoving_FigureClips();
    ASSERT_EQ(files.size(), 1u);
    const std::string text(files[0].bytes.begin(), files[0].bytes.end());
    std::vector<std::pair<std::string, float>> clips;
    const std::regex clip(R"re(name "([a-z0-9]+)" duration ([0-9.]+))re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), clip); it != std::sregex_iterator(); ++it)
        clips.emplace_back((*it)[1].str(), std::stof((*it)[2].str()));
    ASSERT_EQ(clips.size(), 3 + kFigureCombatClips.size());
    EXPECT_EQ(clips[0].first, "idle");
    EXPECT_EQ(clips[1].first, "walk");
    EXPECT_EQ(clips[2].first, "wave");
    for (const FigureCombatClip& c : kFigureCombatClips) {
        ASSERT_LT(c.index, static_cast<int>(clips.size()));
        EXPECT_EQ(clips[c.index].first, c.name);
        EXPECT_NEAR(clips[c.index].second, c.duration, 1e-4f) << c.name;
    }
}

TEST(SampleFigureCombatTest, TheSwordsMovesRunAtTheirClipsPaceAndStrikeAtTheirHitPhase) {
    const std::string sword = ReadText(std::string(VORAK_SAMPLE_SOURCE) + "/common/data/weapons/sword.qlm");
    ASSERT_FALSE(sword.empty());
    std::map<std::string, const FigureCombatClip*> byName;
    for (const FigureCombatClip& c : kFigureCombatClips) byName[c.name] = &c;
    // Each move is one chunk "{ id ... }" of the "moves" array.
    const std::string moves = sword.substr(sword.find("moves"), sword.find("stances") - sword.find("moves"));
    int checked = 0, attacks = 0;
    const std::regex chunk(R"(\{ id [^{}]*\})");
    for (auto it = std::sregex_iterator(moves.begin(), moves.end(), chunk); it != std::sregex_iterator(); ++it) {
        const std::string move = it->str();
        std::smatch state;
        if (!std::regex_search(move, state, std::regex(R"re(state "sword_([a-z0-9]+)")re"))) continue;
        const auto found = byName.find(state[1].str());
        if (found == byName.end()) continue;
        const FigureCombatClip& c = *found->second;
        EXPECT_NEAR(Field(move, "time", 0), 1.0f / c.duration, 1e-4f) << move;
        if (move.find("move_type \"attack\"") != std::string::npos) {
            EXPECT_NEAR(Field(move, "hit_phase", 1), c.hitPhase, 1e-6f) << move;
            EXPECT_LT(c.hitPhase, 1.0f) << c.name << " strikes";
            ++attacks;
        }
        ++checked;
    }
    EXPECT_EQ(attacks, 3);  // the two slashes and the smash
    EXPECT_GE(checked, 8);
}

}  // namespace
