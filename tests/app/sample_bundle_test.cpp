// The gatehouse's side room in the real program, in this process (sample_run.h): its models come from
// the gatehouse's bundle, which the pack step packs from the courtyard's models. The same room from
// the standard model files (the gatehouse with the engine's tree loader and no bundle) must look the
// same, give the same hits to segments traced through it and stop the figure in the same places. A
// bundle damaged in the pack is refused with a report, leaves no model block, and the program goes on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "eng/interf/eng_state.h"
#include "game/world/load_tree.h"
#include "game/world/location_model.h"
#include "mod/engobj/actor_refs.h"
#include "sample_run.h"

namespace {

using namespace sample_run;

constexpr const char* kGatehouse = "data/config/client/gatehouse.cdr";
constexpr const char* kCourtyard = "data/config/client/level.cdr";
constexpr const char* kBundle = "data/world/gatehouse.bundle";

/// The text with the one occurrence of from replaced; fails the test when there is none.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string Staged(const std::string& path) {
    return ReadFile(fs::path(VELMORA_SAMPLE) / "init" / path);
}

/// The gatehouse with its room from the courtyard's standard model file: no bundle, the engine's tree
/// loader with the courtyard's prefixes.
Files StandardGatehouse() {
    std::string text = Staged(kGatehouse);
    text = Replaced(text, "bundle \"data/world/gatehouse.bundle\"", "");
    text = Replaced(text, "\"mod_engobj_zantor.loadtree\" param { name \"gatehouse_tr\"",
                    "\"mod_engobj.loadtree\" param { name \"gatehouse_tr\""
                    " model_prefix \"eng_model_std.modelfactory|data/world/courtyard.smr#\""
                    " tex_prefix \"data/world/tex/\"");
    return {{kGatehouse, Bytes(text)}};
}

/// What a traced segment met, by the instance's name, so that two runs compare.
struct Hit {
    std::string inst;
    float fraction = 1;
    std::array<float, 3> normal{};
};

class SampleBundleTest : public Fixture {
protected:
    /// Starts the program on the packs and changes to the gatehouse.
    bool EnterGatehouse(const SamplePacks& packs) {
        m_rec.errors.clear();
        if (!Start(packs)) return false;
        Frames(10);
        Actor("location")->callStr("test", nullptr, "load", kGatehouse);
        Frames(10);
        return true;
    }
    v3d_CUtilPtr<v3d_CEngState> State() {
        v3d_CFrmActor* actor = Actor("state_world");
        return actor != nullptr ? v3d_ModEngObjStateOf(*actor, "test", actor) : nullptr;
    }
    /// Segments through the room: down onto its floor, across to its walls, up to its ceiling, onto the
    /// ceiling from above, and two that meet nothing (out through the doorway, where the gatehouse has
    /// no courtyard wall, and across the room's air); for the solid kinds (collision) and the traced ones.
    std::vector<Hit> Traces() {
        const v3d_CUtilPtr<v3d_CEngState> state = State();
        std::vector<Hit> hits;
        if (!state) return hits;
        const std::array<std::array<float, 6>, 10> segments = {{{-13, 0, 1, -13, 0, -1},
                                                                {-15.2f, 2.4f, 2, -15.2f, 2.4f, -1},
                                                                {-13, 0, 1.5f, -20, 0, 1.5f},
                                                                {-13, 0, 1.5f, -13, 6, 1.5f},
                                                                {-13, 0, 1.5f, -13, -6, 1.5f},
                                                                {-12, 1, 1.5f, -12, 1, 6},
                                                                {-11, 1, 1, -18, -1, 2},
                                                                {-13, 1, 5, -13, 1, -1},
                                                                {-12, -2.5f, 0.5f, -5, -2.5f, 0.5f},
                                                                {-14, 2, 2, -11, -2, 0.2f}}};
        for (const int kinds : {0x1, 0x2}) {
            for (const auto& s : segments) {
                v3d_CEngEmpTraceResult result;
                const int id = state->TraceScene(result, false, kinds, v3d_EngMat4x4f::Identity(), {1e6f, 1e6f, 1e6f},
                                                 {0, 0, 0}, 0, 0, 0, {s[0], s[1], s[2]}, {s[3], s[4], s[5]});
                Hit hit;
                hit.inst = id != 0 ? std::string(state->GetInstName(id).View()) : "";
                hit.fraction = result.fraction;
                const float n = std::sqrt(result.normal.x * result.normal.x + result.normal.y * result.normal.y +
                                          result.normal.z * result.normal.z);
                if (n > 0) hit.normal = {result.normal.x / n, result.normal.y / n, result.normal.z / n};
                hits.push_back(hit);
            }
        }
        return hits;
    }
    /// The figure walked ahead and to the left of the camera's view, south-west into the room's walls by
    /// the corner of the south and the west wall. The basin's rim (gatehouse.tre: x in [-15.8, -12.2],
    /// y in [-2.3, 2.3]) fills the room's west half but for a passage along the south wall, so the walk
    /// starts east of the basin: it meets the south wall there and slides west along it.
    Track WalkIntoTheWalls() {
        Track track;
        Place(-11.4f, -2.0f, kPi / 2);
        Press("w", 1);
        Press("a", 1);
        Frames(200, &track);
        Press("a", 0);
        Press("w", 0);
        Frames(10, &track);
        return track;
    }
};

/// The share of pixels of which some channel differs by more than the tolerance.
double Differing(const Shot& a, const Shot& b, int tolerance) {
    if (a.bgr.size() != b.bgr.size() || a.bgr.empty()) return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.bgr.size(); i += 3) {
        bool differs = false;
        for (std::size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int(a.bgr[i + c]) - int(b.bgr[i + c])) > tolerance;
        differing += differs ? 1 : 0;
    }
    return static_cast<double>(differing) / static_cast<double>(a.bgr.size() / 3);
}

TEST_F(SampleBundleTest, TheRoomFromTheBundleLooksAndCollidesAsFromStandardModels) {
    const InFolder folder;
    struct Run {
        Shot picture;
        std::vector<Hit> hits;
        Track walk;
    };
    std::array<Run, 2> runs;
    for (int bundled = 0; bundled < 2; ++bundled) {
        SCOPED_TRACE(bundled != 0 ? "from the bundle" : "from standard models");
        const SamplePacks packs(bundled != 0 ? Files{} : StandardGatehouse());
        ASSERT_TRUE(EnterGatehouse(packs)) << m_out.str();
        EXPECT_EQ(world::LocationModel_GetBlock() != nullptr, bundled != 0);
        if (bundled != 0) {
            for (const char* node : {"room", "room_ceiling", "room_floor", "room_lantern"}) {
                const world::LoadTree::Instance* found = world::LoadTree::FindNode("gatehouse_tr", node);
                ASSERT_NE(found, nullptr) << node;
                EXPECT_TRUE(found->model && found->inst) << node << " has its model from the bundle";
            }
        }
        Run& run = runs[bundled];
        run.hits = Traces();
        run.walk = WalkIntoTheWalls();
        // The figure by the far wall, seen from the doorway's side of the room, the lantern above.
        Place(-14.5f, 0.8f, 0);
        LookFrom({{3.2f, 0, 1.4f}, {-0.5f, -0.5f, 0.5f, 0.5f}});
        Frames(20);
        run.picture = Screenshot(bundled != 0 ? "gatehouse_bundle" : "gatehouse_standard");
        EXPECT_EQ(m_rec.ErrorCount(), 0) << m_out.str();
        EXPECT_EQ(Stop(), 0) << m_out.str();
    }

    ASSERT_EQ(runs[0].picture.width, 800) << "no screenshot";
    // The room is drawn and lit: its far wall is warm with the lantern's light, not the blue-grey that
    // the material's own glow alone gives it.
    for (const Run& run : runs) {
        const auto wall = run.picture.Mean(100, 180, 350, 400);
        EXPECT_GT(wall[0], 55) << wall[0] << " " << wall[1] << " " << wall[2];
        EXPECT_GT(wall[0], wall[2] + 25) << wall[0] << " " << wall[1] << " " << wall[2];
    }
    const double differing = Differing(runs[0].picture, runs[1].picture, 8);
    std::printf("pixels differing between the room from standard models and from the bundle: %.4f%%\n",
                100 * differing);
    EXPECT_LT(differing, 0.01);

    ASSERT_EQ(runs[0].hits.size(), runs[1].hits.size());
    int solid = 0;
    for (std::size_t i = 0; i < runs[0].hits.size(); ++i) {
        const Hit& a = runs[0].hits[i];
        const Hit& b = runs[1].hits[i];
        EXPECT_EQ(a.inst, b.inst) << "segment " << i;
        EXPECT_NEAR(a.fraction, b.fraction, 1e-5f) << "segment " << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.normal[k], b.normal[k], 1e-4f) << "segment " << i;
        solid += i < runs[0].hits.size() / 2 && !a.inst.empty() ? 1 : 0;
    }
    EXPECT_EQ(solid, 8) << "the room's floor, walls and ceiling stop segments";
    EXPECT_EQ(runs[0].hits[0].inst, "room_floor");
    EXPECT_NEAR(runs[0].hits[0].fraction, 0.5f, 0.01f);

    ASSERT_EQ(runs[0].walk.figure.size(), runs[1].walk.figure.size());
    for (std::size_t i = 0; i < runs[0].walk.figure.size(); ++i) {
        const TQ& a = runs[0].walk.figure[i];
        const TQ& b = runs[1].walk.figure[i];
        ASSERT_LT(std::hypot(a.t.x - b.t.x, a.t.y - b.t.y, a.t.z - b.t.z), 1e-3f) << "frame " << i;
    }
    const TQ& end = runs[0].walk.figure.back();
    EXPECT_GT(end.t.x, -15.7f) << "the west wall held the figure off";
    EXPECT_GT(end.t.y, -2.7f) << "so did the south wall";
    EXPECT_TRUE(end.t.x < -15.55f || end.t.y < -2.55f)
        << "it walked up to them, not only to " << end.t.x << " " << end.t.y;
}

/// The bundle with its model block's header word at the offset set to the value.
std::vector<std::uint8_t> WithBlockWord(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    const auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    std::size_t at = 4 + word(0);
    const std::uint32_t buffers = word(at);
    at += 4;
    for (std::uint32_t i = 0; i < buffers && at + 8 <= bytes.size(); ++i) at += 8 + word(at + 4);
    if (at + offset + 4 <= bytes.size()) std::memcpy(bytes.data() + at + offset, &value, 4);
    return bytes;
}

TEST_F(SampleBundleTest, ADamagedBundleIsRefusedWithAReportAndTheProgramGoesOn) {
    const std::string text = Staged(kBundle);
    const std::vector<std::uint8_t> good(text.begin(), text.end());
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"cut short in its model block", {good.begin(), good.end() - static_cast<std::ptrdiff_t>(good.size() / 4)}},
        {"cut short in its vertex buffers",
         {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 4)}},
        {"a layout table beyond its end", WithBlockWord(good, 8, 0x7FFFFFF0u)},
        {"more model files than it holds", WithBlockWord(good, 0, 0x00FFFFFFu)},
    };
    // Each damaged bundle named by a gatehouse of its own, all in one pack, loaded in one run of the
    // program, each after the sound gatehouse.
    Files files;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string bundle = "data/world/damaged_" + std::to_string(k) + ".bundle";
        files[bundle] = cases[k].bytes;
        files["data/config/client/damaged_" + std::to_string(k) + ".cdr"] =
            Bytes(Replaced(Staged(kGatehouse), kBundle, bundle));
    }
    const SamplePacks packs(files);
    ASSERT_TRUE(EnterGatehouse(packs)) << m_out.str();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        Actor("location")->callStr("test", nullptr, "load", kGatehouse);
        Frames(10);
        ASSERT_NE(world::LocationModel_GetBlock(), nullptr) << "the sound bundle's block";
        const std::size_t before = m_rec.errors.size();
        const std::string name = "data/config/client/damaged_" + std::to_string(k) + ".cdr";
        Actor("location")->callStr("test", nullptr, "load", name.c_str());
        Frames(10);
        std::string reports;
        for (std::size_t i = before; i < m_rec.errors.size(); ++i) {
            reports += std::string(m_rec.errors[i].msg.m_Code.View()) + ": " +
                       std::string(m_rec.errors[i].msg.FormatText().View()) + "\n";
        }
        EXPECT_EQ(m_rec.errors.size(), before + 1) << "one report: " << reports;
        EXPECT_NE(reports.find("vorak_ext/mod/engobj/locationinit.bundle_damaged"), std::string::npos) << reports;
        EXPECT_EQ(world::LocationModel_GetBlock(), nullptr) << "no model block";
        EXPECT_NE(Actor("locationinit"), nullptr) << "the damaged gatehouse is set up all the same";
    }
    // The program goes on: the courtyard loads after them, and the program ends as usual, with the
    // errors it reported.
    Actor("location")->callStr("test", nullptr, "load", kCourtyard);
    Frames(10);
    EXPECT_NE(Actor("world_scene"), nullptr);
    EXPECT_EQ(Stop(), 1);
}

}  // namespace
