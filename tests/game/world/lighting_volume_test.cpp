// The lighting state's four computations, the volume reader's refusals and the lighting actor that
// installs a served volume, over small hand-made volumes.
#include "game/world/lighting_volume.h"

#include "game/base/lighting_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "app/game/modules.h"
#include "comp/core/res_mgr.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "support/mutation.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"
#include "util/stream/msg_recorder.h"

namespace {

// One over the square root of three: the x, y and z part of a unit vector along a cube diagonal,
// and so also the cosine between that diagonal and an axis.
constexpr float kAxis = 0.57735026f;

/// A volume file written field by field, little-endian.
struct VolumeImage {
    struct Point {
        base::LightVec3f pos;
        /// One grey level per direction.
        std::array<std::uint8_t, 8> grey{};
    };
    struct Cell {
        // Cells lie in one flat list, a parent before its children. skip is the distance to the
        // next cell to try when the point is outside this one; leaf is 1 for a cell whose corner
        // colours are used.
        int skip;
        int leaf;
        std::array<int, 8> corners;
    };
    std::vector<Point> points;
    std::vector<Cell> cells;

    /// The eight corners of the box lo..hi as points, each with its own grey (the same in every
    /// direction); answers the corner indices.
    std::array<int, 8> AddBox(const base::LightVec3f& lo, const base::LightVec3f& hi,
                              const std::array<std::uint8_t, 8>& greys) {
        std::array<int, 8> idx{};
        // Bit 0 of k picks x, bit 1 y and bit 2 z, so corner 5 is hi.x, lo.y, hi.z. The blend
        // inside a leaf relies on this order, which the corner cases of the interpolation test pin
        // down.
        for (int k = 0; k < 8; ++k) {
            Point p;
            p.pos = {k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
            p.grey.fill(greys[k]);
            idx[k] = static_cast<int>(points.size());
            points.push_back(p);
        }
        return idx;
    }

    // Writes both counts, then the points, then the cells. A point takes 12 + 24 + 4 = 40 bytes
    // and a cell ten words, also 40. Nothing is checked, so the damage tests can write impossible
    // skips and corners.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out;
        const auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        const auto f32 = [&](float f) {
            std::uint32_t v;
            std::memcpy(&v, &f, 4);
            u32(v);
        };
        u32(static_cast<std::uint32_t>(points.size()));
        u32(static_cast<std::uint32_t>(cells.size()));
        for (const Point& p : points) {
            f32(p.pos.x), f32(p.pos.y), f32(p.pos.z);
            for (int k = 0; k < 8; ++k) {
                out.push_back(p.grey[k]);
                out.push_back(static_cast<std::uint8_t>(p.grey[k] / 2));
                out.push_back(0);
            }
            u32(0xdeadbeef);
        }
        for (const Cell& c : cells) {
            u32(static_cast<std::uint32_t>(c.skip));
            u32(static_cast<std::uint32_t>(c.leaf));
            for (const int i : c.corners) u32(static_cast<std::uint32_t>(i));
        }
        return out;
    }
};

/// A root over 0..4 x 0..2 x 0..2 holding two leaves side by side, dark (x 0..2) and bright (x 2..4),
/// and a third root-level leaf far away at 10..11.
VolumeImage TwoRooms() {
    VolumeImage v;
    const auto root = v.AddBox({0, 0, 0}, {4, 2, 2}, {});
    const auto dark = v.AddBox({0, 0, 0}, {2, 2, 2}, {10, 10, 10, 10, 10, 10, 10, 10});
    const auto bright = v.AddBox({2, 0, 0}, {4, 2, 2}, {200, 200, 200, 200, 200, 200, 200, 200});
    const auto far = v.AddBox({10, 10, 10}, {11, 11, 11}, {50, 50, 50, 50, 50, 50, 50, 50});
    // Root skip 3 steps over the root and its two leaves, from cell 0 to cell 3, the far leaf. The
    // root's own greys stay 0, so a sample wrongly taken from it would show up as black.
    v.cells = {{3, 0, root}, {1, 1, dark}, {1, 1, bright}, {1, 1, far}};
    return v;
}

class LightingTest : public ::testing::Test {
protected:
    // The state is one shared object, so it is reset before and after each test to keep ambient
    // values from leaking into the next.
    LightingTest() { world::LightingState::Get().Reset(); }
    ~LightingTest() override { world::LightingState::Get().Reset(); }

    world::LightingState& state = world::LightingState::Get();
    MsgRecorder rec;
};

void ExpectColour(const base::LightColor& c, float r, float g, float b) {
    EXPECT_NEAR(c.r, r, 1e-5f);
    EXPECT_NEAR(c.g, g, 1e-5f);
    EXPECT_NEAR(c.b, b, 1e-5f);
    EXPECT_EQ(c.a, 0.0f);
}

bool Finite(const world::LightingState& s) {
    for (const auto* block : {&s.ambientA, &s.ambientB}) {
        for (const base::LightColor& c : *block) {
            if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b)) return false;
        }
    }
    return std::isfinite(s.directional.x) && std::isfinite(s.directional.y) && std::isfinite(s.directional.z);
}

TEST_F(LightingTest, DefaultAmbientSplitsOffTheLightFromPlusY) {
    EXPECT_FALSE(state.Sample({1, 1, 1}));  // no volume
    const float base[3] = {0.2454308f, 0.2558747f, 0.2088773f};
    // B holds the full ambient: brighter below (5, 6, 7) and at direction 2.
    for (int k = 0; k < 8; ++k) {
        const float add = k >= 5 ? 0.4672928f : k == 2 ? 0.3671587f : 0.0f;
        ExpectColour(state.ambientB[k], base[0] + add, base[1] + add, base[2] + add);
    }
    // +y faces directions 0, 1, 4 and 5 with the same cosine: each keeps 1 - cos of itself.
    const float keep = 1.0f - kAxis;
    for (const int k : {0, 1, 4, 5}) {
        const base::LightColor& b = state.ambientB[k];
        // keep is about 0.4226, so direction 0 falls from 0.2454 to 0.1037 in red while B still
        // holds the full value. The part taken away goes into the directional light.
        ExpectColour(state.ambientA[k], b.r * keep, b.g * keep, b.b * keep);
    }
    for (const int k : {2, 3, 6, 7})
        ExpectColour(state.ambientA[k], state.ambientB[k].r, state.ambientB[k].g, state.ambientB[k].b);
    // Directions 0, 1 and 4 carry the plain base and 5 the raised one. kAxis cancels out of the
    // quotient: (4 * 0.2454308 + 0.4672928) / 12 is about 0.12075.
    const float sumR = (3 * base[0] + base[0] + 0.4672928f) * kAxis;
    EXPECT_NEAR(state.directional.x, sumR / (4 * 3 * kAxis), 1e-5f);
}

TEST_F(LightingTest, ALeafInterpolatesItsCornersWithTheBoundsInside) {
    VolumeImage v;
    // The greys grow by 10 along x, 20 along y and 40 along z, so swapped axes give a wrong
    // number. The centre is 5 + 10 + 20 = 35, and a quarter of the way along x gives 2.5.
    const auto c = v.AddBox({0, 0, 0}, {2, 4, 8}, {0, 10, 20, 30, 40, 50, 60, 70});
    v.cells = {{1, 1, c}};
    world::LightingVolume volume;
    ASSERT_TRUE(volume.Read(v.Bytes(), rec.Handler(), "v"));
    state.Install(&volume);
    struct Case {
        base::LightVec3f p;
        float grey;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0},   // minimum corner
        {{2, 4, 8}, 70},  // maximum corner: inside, its own colour
        {{2, 0, 0}, 10},  // +x corner
        {{0, 4, 0}, 20},  // +y corner
        {{0, 0, 8}, 40},  // +z corner
        {{1, 2, 4}, 35},  // centre: the mean
        {{0.5f, 0, 0}, 2.5f},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(state.Sample(k.p)) << k.p.x << " " << k.p.y << " " << k.p.z;
        for (int d = 0; d < 8; ++d) {
            EXPECT_NEAR(state.ambientA[d].r, k.grey / 255.0f, 1e-5f);
            EXPECT_EQ(state.ambientB[d].r, state.ambientA[d].r);
        }
    }
    // Just past the closed upper bound is a miss, and a miss puts the default back instead of
    // keeping the last hit: direction 6 must read 0.7127 in red again.
    EXPECT_FALSE(state.Sample({2.001f, 1, 1}));
    ExpectColour(state.ambientB[6], 0.2454308f + 0.4672928f, 0.2558747f + 0.4672928f, 0.2088773f + 0.4672928f);
}

TEST_F(LightingTest, AnObjectCrossingTheVolumeChangesColour) {
    world::LightingVolume volume;
    ASSERT_TRUE(volume.Read(TwoRooms().Bytes(), rec.Handler(), "v"));
    state.Install(&volume);
    std::vector<float> seen;
    // Samples at 0.5, 1.5, 2.5 and 3.5 stay clear of the wall at x = 2, which belongs to both
    // closed boxes, so the answer there would depend on cell order.
    for (float x = 0.5f; x < 4.0f; x += 1.0f) {
        ASSERT_TRUE(state.Sample({x, 1, 1}));
        seen.push_back(state.ambientB[0].r);
    }
    const float want[] = {10 / 255.0f, 10 / 255.0f, 200 / 255.0f, 200 / 255.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen[i], want[i], 1e-6f) << i;
    // The far leaf is reached by skipping the whole first subtree.
    ASSERT_TRUE(state.Sample({10.5f, 10.5f, 10.5f}));
    EXPECT_FLOAT_EQ(state.ambientB[3].r, 50 / 255.0f);
    EXPECT_FALSE(state.Sample({5, 1, 1}));
    // The game's shaders ask the same volume through the lighting port while it is installed.
    ASSERT_TRUE(base::Lighting().Evaluate({0.5f, 1, 1}));
    EXPECT_NEAR(base::Lighting().GetResult().ambientB[0].x, 10 / 255.0f, 1e-6f);
    ASSERT_TRUE(base::Lighting().Evaluate({3.5f, 1, 1}));
    EXPECT_NEAR(base::Lighting().GetResult().ambientB[0].x, 200 / 255.0f, 1e-6f);
    state.Uninstall(&volume);
    EXPECT_TRUE(base::Lighting().Evaluate({5, 1, 1})) << "without a volume the whole world takes the default";
    state.Install(&volume);
    // A cell that is left with skip 0 ends the search.
    VolumeImage stop = TwoRooms();
    // With skip 3 the search would go on to the far leaf. Adding 0 would try cell 0 again for
    // ever, so 0 has to end it. Read accepts this value, while a negative skip is refused.
    stop.cells[0].skip = 0;
    world::LightingVolume stopped;
    ASSERT_TRUE(stopped.Read(stop.Bytes(), rec.Handler(), "v"));
    state.Install(&stopped);
    EXPECT_FALSE(state.Sample({10.5f, 10.5f, 10.5f}));
}

TEST_F(LightingTest, DegenerateGeometryGivesNoNaN) {
    VolumeImage v;
    // Both z faces lie at 0, so the weight along z would be 0 / 0. Corners 0 to 3 have grey 0 and
    // 4 to 7 have 100; reading 0 shows that the lower face wins.
    const auto flat = v.AddBox({0, 0, 0}, {2, 2, 0}, {0, 0, 0, 0, 100, 100, 100, 100});
    v.cells = {{1, 1, flat}};
    world::LightingVolume volume;
    ASSERT_TRUE(volume.Read(v.Bytes(), rec.Handler(), "v"));
    state.Install(&volume);
    ASSERT_TRUE(state.Sample({1, 1, 0}));
    EXPECT_TRUE(Finite(state));
    EXPECT_FLOAT_EQ(state.ambientA[0].r, 0.0f);  // no width on z: the lower face

    const auto before = state.ambientA;
    // With light and object at the same spot the distance is 0 and there is no direction, so the
    // call must add nothing. A zero vector for ExtractDirectional must likewise leave A alone and
    // give a zero directional light.
    state.AddPointLight({1, 1, 1}, {3, 3, 3}, {3, 3, 3}, 5);  // at the object
    state.ExtractDirectional({0, 0, 0});
    EXPECT_TRUE(Finite(state));
    EXPECT_EQ(std::memcmp(before.data(), state.ambientA.data(), sizeof before), 0);
    EXPECT_EQ(state.directional, (base::LightVec3f{0, 0, 0}));
}

TEST_F(LightingTest, APointLightAtAQuarterOfItsRangeWeighsOne) {
    for (auto& c : state.ambientA) c = {};
    state.ambientB = state.ambientA;
    // The light at -x-y-z of the object: the light travels along +x+y+z, direction 0 takes it fully.
    const float range = 8.0f;
    const base::LightVec3f obj{1, 1, 1};
    // range / 4 is 2 units, where the weight is 1. It falls with the square of the distance: at
    // range / 2, 4 units, it is (2 / 4)^2 = 0.25, as the second light shows.
    const base::LightVec3f light = obj - base::LightVec3f{kAxis, kAxis, kAxis} * (range / 4.0f);
    state.AddPointLight({0.5f, 0.25f, 1.0f}, light, obj, range);
    ExpectColour(state.ambientA[0], 0.5f, 0.25f, 1.0f);
    ExpectColour(state.ambientB[0], 0.5f, 0.25f, 1.0f);
    // Directions 1, 3 and 4 differ from 0 in one sign, so their cosine is (1 + 1 - 1) / 3 = 1/3;
    // the rest have a negative cosine, which counts as 0. Direction numbers are therefore not bit
    // patterns like the corner numbers.
    for (const int k : {1, 3, 4}) ExpectColour(state.ambientA[k], 0.5f / 3, 0.25f / 3, 1.0f / 3);
    for (const int k : {2, 5, 6, 7}) ExpectColour(state.ambientA[k], 0, 0, 0);
    // Twice as far: a quarter.
    for (auto& c : state.ambientA) c = {};
    state.AddPointLight({1, 1, 1}, obj - base::LightVec3f{kAxis, kAxis, kAxis} * (range / 2.0f), obj, range);
    EXPECT_NEAR(state.ambientA[0].r, 0.25f, 1e-5f);

    // Splitting along +x+y+z moves all of direction 0 and part of 1, 3, 4 into D.
    state.ExtractDirectional({2, 2, 2});
    EXPECT_NEAR(state.ambientA[0].r, 0.0f, 1e-6f);
    float records[2 * world::LightingState::kRecordFloats];
    state.PackRecords(records);
    // The first record holds the eight colours of A in floats 0 to 31 and the directional light
    // from 32. The second is read from float 40, with the colours of B starting 8 floats in, so
    // direction 1 sits at 52.
    EXPECT_FLOAT_EQ(records[32], state.directional.x);
    EXPECT_FLOAT_EQ(records[4 * 1], state.ambientA[1].r);
    EXPECT_FLOAT_EQ(records[40 + 8 + 4 * 1], state.ambientB[1].r);
    EXPECT_FLOAT_EQ(records[40], 0.0f);
}

TEST_F(LightingTest, DamagedVolumesAreRefused) {
    // Damages the finished bytes; editing v here would have no effect, as it has already been
    // written out. rebuilt edits the image first, so the counts still match the data.
    const auto bad = [](void (*edit)(VolumeImage&, std::vector<std::uint8_t>&)) {
        VolumeImage v = TwoRooms();
        std::vector<std::uint8_t> bytes = v.Bytes();
        edit(v, bytes);
        return bytes;
    };
    const auto rebuilt = [](void (*edit)(VolumeImage&)) {
        VolumeImage v = TwoRooms();
        edit(v);
        return v.Bytes();
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The seven-point volume repeats corner 6 so that its indices stay valid. TwoRooms has 32
    // points, which makes 32 the first corner out of range. Byte 3 is the top byte of the point
    // count, so that case asks for 0x7f000020 points, whose size at 40 bytes each overflows 32
    // bits.
    const Case cases[] = {
        {"empty", {}},
        {"seven points", rebuilt([](VolumeImage& v) {
             v.points.resize(7);
             v.cells = {{1, 1, {0, 1, 2, 3, 4, 5, 6, 6}}};
         })},
        {"no cell", rebuilt([](VolumeImage& v) { v.cells.clear(); })},
        {"corner past the points", rebuilt([](VolumeImage& v) { v.cells[2].corners[7] = 32; })},
        {"negative corner", rebuilt([](VolumeImage& v) { v.cells[1].corners[0] = -1; })},
        {"negative skip", rebuilt([](VolumeImage& v) { v.cells[0].skip = -1; })},
        {"one byte short", bad([](VolumeImage&, std::vector<std::uint8_t>& b) { b.pop_back(); })},
        {"huge point count", bad([](VolumeImage&, std::vector<std::uint8_t>& b) { b[3] = 0x7f; })},
    };
    for (const Case& c : cases) {
        rec.errors.clear();
        world::LightingVolume volume;
        EXPECT_FALSE(volume.Read(c.bytes, rec.Handler(), "lv")) << c.what;
        EXPECT_TRUE(volume.IsEmpty()) << c.what;
        EXPECT_EQ(rec.errors.size(), 1u) << c.what;
        // Installing an empty volume counts as installing none, so a failed Read followed by
        // Install leaves the default in force.
        state.Install(&volume);
        EXPECT_EQ(state.GetVolume(), nullptr) << c.what;
    }
    // Trailing bytes are no damage.
    std::vector<std::uint8_t> longer = TwoRooms().Bytes();
    longer.resize(longer.size() + 5);
    world::LightingVolume volume;
    EXPECT_TRUE(volume.Read(longer, rec.Handler(), "lv"));
}

TEST_F(LightingTest, MutatedVolumesAreRefusedOrSampleSafely) {
    const std::vector<std::uint8_t> image = TwoRooms().Bytes();
    const auto read = [&](std::span<const std::uint8_t> bytes) {
        world::LightingVolume volume;
        // A refusal is turned into an exception so that the report can tell refused inputs,
        // counted in thrown, from accepted ones, counted in returned.
        if (!volume.Read(bytes, nullptr, "lv")) throw v3d_CUtilMsg("refused", "refused");
        state.Install(&volume);
        for (float x = -1; x < 12; x += 0.75f) state.Sample({x, x * 0.5f, x * 0.25f});
        // volume dies at the end of this call, so the shared state must let go of it first.
        state.Install(nullptr);
    };
    const MutationReport mutated = RunMutations(image, 19, 1500, read);
    EXPECT_TRUE(mutated.failures.empty()) << mutated.Summary();
    // More than a quarter of the cases must be refused, or the mutations would hardly exercise the
    // reader's checks.
    EXPECT_GT(mutated.thrown, mutated.cases / 4) << mutated.Summary();
    const MutationReport cut = RunTruncations(image, read);
    EXPECT_TRUE(cut.failures.empty()) << cut.Summary();
    EXPECT_EQ(cut.returned, 0) << cut.Summary();  // every prefix refused
}

/// Serves named byte files.
class VolumeResMgr final : public v3d_CDrvResMgr {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        // The answer is complete at once, so there is nothing to do in Step; an unknown name gives
        // a null stream and no error from here.
        final = true;
        stream = nullptr;
        const auto found = files.find(std::string(name.View()));
        if (found == files.end()) return;
        v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        if (!found->second.empty()) mem->Write(static_cast<int>(found->second.size()), found->second.data());
        mem->SetPos(0);
        stream = mem;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

    std::map<std::string, std::vector<std::uint8_t>> files;
};

class LightingActorTest : public LightingTest {
protected:
    LightingActorTest() : env(new v3d_CFrmEnv), disp(new v3d_CCompFactoryDisp), scope(new v3d_CFrmAdmin) {
        env->SetMsgHandler(rec.Handler());
        env->SetResMgr(resMgr.Get());
        // The admitted name is the part before the dot in the factory name that Make asks for.
        // Handler, resources and factories must all be on the environment before Make runs.
        disp->Admit(rec.Handler(), "shell", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
    }

    v3d_FrmActorPtr Make(const std::string& config) {
        v3d_CUtilPtr<v3d_CUtilMemStream> text = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        text->Write(static_cast<int>(config.size()), config.data());
        text->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr param;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", text.Get(), true, encoding, param);
        return v3d_FrmCreateActor(env.Get(), "made", "mod_engobj_zantor.lighting", scope.Get(), param.Get());
    }

    v3d_CUtilPtr<VolumeResMgr> resMgr = new VolumeResMgr;
    v3d_CUtilPtr<v3d_CFrmEnv> env;
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp;
    v3d_CUtilPtr<v3d_CFrmAdmin> scope;
};

TEST_F(LightingActorTest, InstallsItsVolumeUntilItsEnd) {
    resMgr->files["art/rooms.lvol"] = TwoRooms().Bytes();
    v3d_FrmActorPtr actor = Make("name \"lighting\" res \"art/rooms.lvol\"");
    ASSERT_NE(dynamic_cast<world::LightingActor*>(actor.Get()), nullptr);
    EXPECT_TRUE(rec.errors.empty());
    ASSERT_NE(state.GetVolume(), nullptr);
    EXPECT_TRUE(state.Sample({3, 1, 1}));
    EXPECT_FLOAT_EQ(state.ambientA[2].r, 200 / 255.0f);
    actor->DoneActor();
    EXPECT_EQ(state.GetVolume(), nullptr);
    EXPECT_FALSE(state.Sample({3, 1, 1}));

    // Dropped without DoneActor, it takes its volume out too; a name is not needed.
    actor = Make("res \"art/rooms.lvol\"");
    EXPECT_TRUE(rec.errors.empty());
    ASSERT_NE(state.GetVolume(), nullptr);
    actor.Reset();
    EXPECT_EQ(state.GetVolume(), nullptr);
}

TEST_F(LightingActorTest, MissingOrDamagedVolumesLeaveTheDefault) {
    std::vector<std::uint8_t> cut = TwoRooms().Bytes();
    // 40 bytes is exactly the last cell record, so the header still promises four cells while
    // three remain.
    cut.resize(cut.size() - 40);
    resMgr->files["cut.lvol"] = cut;
    // An unknown name, a refused volume and no res at all: each gives one error, an actor that
    // still exists and the default light.
    for (const char* config : {"name \"l\" res \"gone.lvol\"", "name \"l\" res \"cut.lvol\"", "name \"l\""}) {
        rec.errors.clear();
        v3d_FrmActorPtr actor = Make(config);
        ASSERT_NE(actor.Get(), nullptr) << config;
        EXPECT_EQ(rec.errors.size(), 1u) << config;
        EXPECT_EQ(state.GetVolume(), nullptr) << config;
        EXPECT_FALSE(state.Sample({1, 1, 1}));
        actor->DoneActor();
    }
}

}  // namespace
