// The game's particle shader over hand-made posed meshes on the recording driver: the particles as a
// function of the phase and the particle's index alone, their squares in one paint, what is left out,
// the states, the entry and the full-screen hand-over, and bad data that is reported and survived.
#include <cmath>

#include "eng/interf/model_mesh.h"
#include "frm/eng/render/render_util.h"
#include "game/shader/particle_shader.h"
#include "game/shader/shader_fixture.h"
#include "game/shader/shader_util.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

/// The required keys with the values the tests start from; a test's own keys take their place.
constexpr std::pair<std::string_view, std::string_view> kRequired[] = {{"key_group", "5"},
                                                                       {"blend_mode_src", "\"one\""},
                                                                       {"blend_mode_dest", "\"zero\""},
                                                                       {"anim_slot", "-1"},
                                                                       {"anim_vel", "0."},
                                                                       {"partic_tex", "\"\""},
                                                                       {"size", "0.5"},
                                                                       {"color", "1. 0.5 0.25"},
                                                                       {"alpha", "0.8"},
                                                                       {"asynch", "0"},
                                                                       {"move_enable", "0"},
                                                                       {"move_normal", "0."},
                                                                       {"move_delta", "0. 0. 0."},
                                                                       {"move_curve", "0. 0. 0."},
                                                                       {"move_vari", "0. 0. 0."},
                                                                       {"move_disturb", "0. 0. 0."},
                                                                       {"fade_in_end", "0."},
                                                                       {"fade_out_start", "1."},
                                                                       {"disturb_vel", "0."},
                                                                       {"flicker_amp", "0."},
                                                                       {"flicker_vel", "0."}};

/// What one paint drew: its name, program, positions and colours, and its sub-draws.
struct Painted {
    std::string name;
    int progId = 0;
    std::vector<Vec3> positions;
    std::vector<Vec4> colours;
    int subDraws = 0;
};

// Triangles builds the mesh, Make turns key text into a definition, an instance and a job, and
// Draw performs that job so that the recorder's hook fills paints. At takes a shorter way and
// calls the particle computation directly, so a test can check numbers with no culling or square
// building in between. The steps share the members below: Make has to run before At or Draw, and a
// new Make replaces def and inst.
class ParticShaderTest : public ShaderFixture {
protected:
    ParticShaderTest() {
        view.proj = v3d_CUtilMat4x4<float>::Identity();
        view.proj.At(3, 2) = 1;  // w = depth: a perspective view along +z
        // The identity's 1 has to go as well: with it w would be depth + 1, so 3 at depth 2, and
        // the sides of the view would lie elsewhere than the culling test expects.
        view.proj.At(3, 3) = 0;
        job.transf = {{0, 0, 10}, {0, 0, 0, 1}};
        // Positions and colours are copied by value, so that a test can compare one draw with a
        // later one. A null record counts as no paint.
        gfx->onPaint = [this](const v3d_CDrvGfxDrawRec* rec, int) {
            if (rec == nullptr) return;
            Painted p;
            p.name = rec->name != nullptr ? rec->name : "";
            p.progId = rec->progId;
            p.subDraws = rec->subDrawTableLength;
            for (const v3d_CDrvGfxStream& st : rec->streams) {
                // A stream is read as a packed array with one element per vertex, three floats for
                // a position and four for a colour. A change of the shader's vertex format needs
                // the same change in these casts.
                for (int v = 0; v < rec->vertexArrayLength; ++v) {
                    if (st.semantic == v3d_DrvGfxSemantic::Position)
                        p.positions.push_back(static_cast<const Vec3*>(st.data)[v]);
                    if (st.semantic == v3d_DrvGfxSemantic::Color)
                        p.colours.push_back(static_cast<const Vec4*>(st.data)[v]);
                }
            }
            paints.push_back(p);
        };
    }

    /// n triangles, triangle i with its centre at (i, 0, 0), all normals (0, 0, 1).
    void Triangles(int n) {
        points.clear();
        normals.clear();
        indices.clear();
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i);
            // The centre is the mean of the corners: x = ((i - 1) + (i + 1) + i) / 3 = i and y =
            // (-1 - 1 + 2) / 3 = 0. No vertex is shared, so n triangles give 3n points.
            for (const Vec3& p : {Vec3{x - 1, -1, 0}, Vec3{x + 1, -1, 0}, Vec3{x, 2, 0}}) {
                points.push_back(p);
                normals.push_back({0, 0, 1});
                // The size before the push is the new index, so the indices run 0, 1, 2 and on.
                // Sixteen bits hold them for up to 21845 triangles.
                indices.push_back(static_cast<std::uint16_t>(indices.size()));
            }
        }
        Mesh();
    }
    // The vertex count and the data pointers are taken from the vectors here, so a test that edits
    // the vectors afterwards has to call this again.
    void Mesh() {
        mesh.vertexCount = static_cast<int>(points.size());
        mesh.points.SetTransient(points.data());
        mesh.normals.SetTransient(normals.data());
        mesh.indices = indices;
        job.plainGeom = &mesh;
    }

    // Appends each required key that the text does not name itself: "size 0.5" keeps its own size
    // and gets the other twenty defaults. The spaces put around text and name make a key match as
    // a whole word only, also at either end of the text. The result is null when no instance could
    // be made.
    v3d_CEngShaderJob* Make(std::string_view keys) {
        std::string text(keys);
        const std::string words = " " + text + " ";
        for (const auto& [name, value] : kRequired)
            if (words.find(" " + std::string(name) + " ") == std::string::npos)
                text += " " + std::string(name) + " " + std::string(value);
        def = Def("partic", text);
        inst = Inst(def.Get());
        return inst != nullptr ? inst->CreateJob(&job) : nullptr;
    }
    // The cast is unchecked; it holds because Make defines nothing but the "partic" type.
    const ShaderZantorParticData& Data() const { return static_cast<ShaderZantorParticDef*>(def.Get())->GetData(); }
    ShaderZantorParticles At(float t, float fade = 1) {
        return ShaderZantorPartic_Compute(Data(), &mesh, t, fade, *stack);
    }
    // Earlier paints and calls are dropped first, so counts in a test cover this draw alone. The
    // return value tells the outcome: kRunning handed back means the shader drew nothing and left
    // the state as it was.
    v3d_EngPerformValue Draw(v3d_CEngShaderJob* shaderJob) {
        paints.clear();
        gfx->calls.clear();
        return shaderJob->Perform({0, &job, shaderJob}, kRunning);
    }

    // The mesh points into these vectors. They are declared before it and so are destroyed after
    // it.
    std::vector<Vec3> points, normals;
    std::vector<std::uint16_t> indices;
    v3d_CEngModelMesh mesh;
    std::vector<Painted> paints;
    int running = 0;
    // Only the address matters: a non-null value that a test can recognise when Perform hands it
    // back. It is never read through.
    v3d_EngPerformValue kRunning = reinterpret_cast<v3d_EngPerformValue>(&running);
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    v3d_CUtilPtr<v3d_CEngShaderInst> inst;
};

// Motion, spread, disturbance, flicker and a phase per particle are on together, so that a value
// kept from an earlier frame would show in the comparison. The fade stays at its neutral defaults.
constexpr std::string_view kBusy =
    " move_enable 1 move_normal 0.5 move_delta 1. 0. 0. move_curve 0. -1. 0. move_vari 0.3 0.2 0.1"
    " move_disturb 0.1 0.1 0.1 disturb_vel 3. flicker_amp 0.2 flicker_vel 2. asynch 2";

TEST_F(ParticShaderTest, EqualPhasesDrawEqualParticlesAllInOnePaint) {
    Triangles(50);
    // At depth 10 a scale of 0.1 moves the right side from x = 10 out to x = 100, so the last
    // centre, at x = 49, is still in view. Without it the count of 200 positions could not be
    // reached.
    view.proj.At(0, 0) = 0.1f;  // wide enough for all of them
    v3d_CEngShaderJob* shaderJob = Make(kBusy);
    ASSERT_TRUE(msgs.errors.empty()) << ErrorLines(msgs)[0];
    EXPECT_EQ(Draw(shaderJob), nullptr) << "the state is none of a paint pass's";
    ASSERT_EQ(paints.size(), 1u) << "one paint carries every square";
    // A copy, not a reference, because the next Draw clears paints.
    const Painted first = paints[0];
    EXPECT_EQ(first.positions.size(), 200u);
    EXPECT_EQ(first.name, "test.sdr|1,1");
    Draw(shaderJob);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].positions, first.positions) << "nothing is carried from frame to frame";
    EXPECT_EQ(paints[0].colours, first.colours);

    // A driver that takes 8 squares per draw still gets one paint, in 7 segments.
    gfx->maxIndex = 32;
    Draw(shaderJob);
    ASSERT_EQ(paints.size(), 1u);
    // 32 vertices hold 8 squares of four corners, so 50 squares take six full segments and a
    // seventh with the last 2.
    EXPECT_EQ(paints[0].subDraws, 7);
    EXPECT_EQ(paints[0].positions, first.positions);

    // Two runs at the same phase are compared exactly, without a tolerance: equal input has to
    // give the same bits.
    const ShaderZantorParticles a = At(0.3f), b = At(0.3f), c = At(0.31f);
    ASSERT_EQ(a.centres.size(), 50u);
    for (std::size_t i = 0; i < a.centres.size(); ++i) {
        EXPECT_EQ(a.centres[i], b.centres[i]) << i;
        EXPECT_EQ(a.sizes[i], b.sizes[i]) << i;
    }
    EXPECT_NE(a.centres[0], c.centres[0]) << "another phase moves them";
}

TEST_F(ParticShaderTest, PhaseFadeAndSizeOverTheCycle) {
    Triangles(3);
    struct Case {
        const char* keys;
        float t, alpha, size;
    };
    // alpha 0.8, size 0.5, end_scale 10: a fade of g gives alpha 0.8 g and size (9 (1 - g) + 1) 0.5.
    for (const Case& c : {Case{"fade_in_end 0.2 fade_out_start 0.8", 0.1f, 0.4f, 2.75f},
                          Case{"fade_in_end 0.2 fade_out_start 0.8", 0.9f, 0.4f, 2.75f},
                          Case{"fade_in_end 0.2 fade_out_start 0.8", 0.5f, 0.8f, 0.5f}, Case{"", 0.99f, 0.8f, 0.5f},
                          Case{"end_scale 1. fade_in_end 0.5", 0.25f, 0.4f, 0.5f},
                          Case{"flicker_amp 0.5 flicker_vel 0.", 0.5f, 0.8f, -1}}) {
        Make(c.keys);
        const ShaderZantorParticles p = At(c.t);
        ASSERT_EQ(p.centres.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p.colours[i].w, c.alpha, 1e-6f) << c.keys << " at " << c.t;
            EXPECT_EQ(p.colours[i].x, 1.0f);
            EXPECT_EQ(p.centres[i], (Vec3{static_cast<float>(i), 0, 0})) << "no motion: the triangle's centre";
            // A negative size marks the flicker case, where the sizes come from random draws; only
            // the first particle's is checked, further down.
            if (c.size >= 0) {
                EXPECT_NEAR(p.sizes[i], c.size, 1e-6f) << c.keys << " at " << c.t;
            }
        }
        if (c.size < 0) {
            // Flicker: z = wave(u), u from state 0, the first particle's only draw.
            std::uint32_t k = 0;
            // With flicker_vel 0 the phase adds nothing to u, so the drawn number alone decides
            // the size. The factor 0.25 is half of flicker_amp 0.5.
            const float u = shader::ShaderUtil_NextRandom(k);
            EXPECT_NEAR(p.sizes[0], (1 - (EngUtil_Wave(u) + 1) * 0.25f) * 0.5f, 1e-6f);
        }
    }
    Make("fade_in_end 0.2 fade_out_start 0.8");
    // At phase 0.5 the cycle's own fade is 1, so the result shows the second factor alone: 0.8 *
    // 0.5 = 0.4.
    EXPECT_NEAR(At(0.5f, 0.5f).colours[0].w, 0.4f, 1e-6f) << "the fade mode's phase scales the opacity";
}

TEST_F(ParticShaderTest, EachParticleDrawsItsRandomNumbersInOrder) {
    Triangles(3);
    // asynch 0: one phase for all; the motion is the constant speed times it.
    Make("move_enable 1 move_delta 1. 0. 0.");
    ShaderZantorParticles p = At(0.25f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.centres[i].x - static_cast<float>(i), 0.25f, 1e-6f);

    // asynch 2: phase (r + 2 t) wrapped; r is each particle's first draw, six draws per particle
    // (phase, disturbance vector and wave, flicker) without "move_vari", nine with its vector.
    for (const bool vari : {false, true}) {
        // The spread is given on z only, so x still measures the phase by itself. Make adds a zero
        // "move_vari" to the other text, so the six-draw case is that of a zero vector.
        Make(vari ? "asynch 2 move_enable 1 move_delta 1. 0. 0. move_vari 0. 0. 0.5"
                  : "asynch 2 move_enable 1 move_delta 1. 0. 0.");
        p = At(0.4f);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Particle i starts at state i times the draws per particle, so its numbers do not
            // depend on the other particles being computed. Adding or dropping a draw in the
            // shader changes this stride.
            std::uint32_t k = i * (vari ? 9u : 6u);
            // The 0.8 is 2 * 0.4. A first draw of 0.5 would give 1.3, wrapped to 0.3.
            const float phase = shader::ShaderUtil_WrapPositive(shader::ShaderUtil_NextRandom(k) + 0.8f, 1.0f);
            EXPECT_NEAR(p.centres[i].x - static_cast<float>(i), phase, 1e-5f) << i << (vari ? " vari" : "");
            if (vari) {
                // The phase draw has already advanced k, so the spread vector continues from the
                // particle's second draw.
                std::int32_t seed = static_cast<std::int32_t>(k);
                const float rz = EngUtil_RandomVec3(seed).z;
                EXPECT_NEAR(p.centres[i].z, 0.5f * rz * phase, 1e-5f) << i;
            }
        }
    }

    // Speed along the mean normal, and a curve with the phase squared.
    Make("move_enable 1 move_normal 2. move_curve 0. 4. 0.");
    p = At(0.5f);
    // From the centre (1, 0, 0), the speed along the normal gives z = 2 * 0.5 = 1 and the curve
    // gives y = 4 * 0.5 * 0.5 = 1.
    EXPECT_NEAR(p.centres[1].z, 1.0f, 1e-6f);
    EXPECT_NEAR(p.centres[1].y, 1.0f, 1e-6f);
}

TEST_F(ParticShaderTest, SevenIndicesGiveTwoParticlesAndABrokenTriangleGivesNone) {
    Triangles(3);
    // Nine indices less two leave seven, which is two triangles and one index over that is
    // ignored.
    indices.pop_back();
    indices.pop_back();
    indices[4] = 200;  // the second triangle names a vertex the mesh does not have
    Mesh();
    v3d_CEngShaderJob* shaderJob = Make("");
    const ShaderZantorParticles p = At(0);
    ASSERT_EQ(p.centres.size(), 2u);
    // The broken triangle keeps its place with size 0 instead of being removed, so a particle's
    // index still equals its triangle's index. The draw then skips it.
    EXPECT_EQ(p.sizes[1], 0.0f);
    Draw(shaderJob);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].positions.size(), 4u) << "only the whole triangle's square";

    indices.resize(2);
    Mesh();
    EXPECT_EQ(Draw(shaderJob), kRunning);
    EXPECT_TRUE(gfx->calls.empty()) << "fewer than three indices draw nothing";
    job.plainGeom = nullptr;
    EXPECT_EQ(Draw(shaderJob), kRunning);
    EXPECT_TRUE(gfx->calls.empty()) << "no posed mesh draws nothing";
}

TEST_F(ParticShaderTest, SquaresBehindTheEyeOrBeyondASideAreLeftOut) {
    Triangles(1);
    v3d_CEngShaderJob* shaderJob = Make("vertical 1");
    struct Case {
        Vec3 at;
        bool drawn;
    };
    // Size 0.5: at depth 2 the right side is x = 2, so a centre at 2.4 still reaches inside.
    for (const Case& c :
         {Case{{0, 0, 0}, true}, Case{{0, 0, -0.01f}, false}, Case{{2.4f, 0, 2}, true}, Case{{2.6f, 0, 2}, false},
          Case{{-2.6f, 0, 2}, false}, Case{{0, 2.6f, 2}, false}, Case{{0, -2.6f, 2}, false}}) {
        // The same shader job serves all cases, as the draw reads the position from the render job
        // each time.
        job.transf = {c.at, {0, 0, 0, 1}};
        Draw(shaderJob);
        EXPECT_EQ(paints.size(), c.drawn ? 1u : 0u) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
    // "vertical": the turn 0.375 for every square, a = 0.75 size, b = -0.75 size.
    job.transf = {{0, 0, 5}, {0, 0, 0, 1}};
    Draw(shaderJob);
    ASSERT_EQ(paints.size(), 1u);
    // With size 0.5, a = 0.375 and b = -0.375. The corners are not projected yet: z is still 5 and
    // x and y are not divided by it.
    EXPECT_EQ(paints[0].positions[0], (Vec3{0.375f, -0.375f, 5}));
    EXPECT_EQ(paints[0].positions[1], (Vec3{-0.375f, -0.375f, 5}));
    EXPECT_EQ(paints[0].colours[0], (Vec4{1, 0.5f, 0.25f, 0.8f}));
}

TEST_F(ParticShaderTest, StatesTextureAndProgram) {
    Triangles(2);
    int texIds[1] = {33};
    job.texIds = texIds;
    job.texCount = 1;
    job.texturesFetched = true;
    jobCtx.defaultTexId = 7;
    v3d_CEngShaderJob* shaderJob = Make("shaderprog \"prog9\" depth_test \"always\" depth_write 0");
    Draw(shaderJob);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].progId, 9);
    EXPECT_EQ(gfx->CallsStartingWith("SetTex(0, 33)").size(), 1u) << "the instance's first texture";
    EXPECT_EQ(gfx->CallsStartingWith("SetProgParam(").size(), 2u) << "none, then the phase";
    EXPECT_EQ(gfx->CallsStartingWith("SetCullMode(").size(), 1u);
    // Kept before the next Draw, which clears the recorded calls.
    const std::vector<std::string> cull = gfx->CallsStartingWith("SetCullMode(");
    view.mirrored = true;
    Draw(shaderJob);
    EXPECT_NE(gfx->CallsStartingWith("SetCullMode("), cull) << "a mirrored view culls the other side";

    job.texCount = 0;
    Draw(Make("shaderprog \"bad\""));
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].progId, 0) << "an invalid program draws with the fixed states";
    EXPECT_EQ(gfx->CallsStartingWith("SetTex(0, 7)").size(), 1u) << "the default texture";
}

TEST_F(ParticShaderTest, OneEntryForThePaintMethodAndTheFullScreenHandOverAtTheTopLevel) {
    Triangles(1);
    v3d_CEngShaderJob* shaderJob = Make("method_mask 6");
    // The mask 6 holds the bits 2 and 4. Asking with 2 matches and yields a single entry, while
    // asking with 1 shares no bit and yields none.
    v3d_CEngRenderList list = Enlist(shaderJob, 0x100000, 2);
    ASSERT_EQ(list.GetCount(), 1);
    // The key's top 16 bits carry the key group, 5 from the defaults, and its low 16 bits the
    // pass, 0 here.
    EXPECT_EQ(list[0].key >> 48, 5u);
    EXPECT_EQ(list[0].key & 0xFFFF, 0u);
    EXPECT_TRUE(Enlist(shaderJob, 0x100000, 1).IsEmpty());
    EXPECT_TRUE(Enlist(shaderJob, 0x40000, 2).IsEmpty());
    EXPECT_FALSE(inst->NeedsModelData());
    EXPECT_EQ(def->GetMethodMask({}, nullptr, true), 0x100000u);

    shader::FullscreenFx_SetMethods(3, 0);
    // The special method equals the first one set above, so the job is handed over although its
    // key group keeps it out of the list.
    shaderJob = Make("special_method 3 key_group -1");
    EXPECT_TRUE(Enlist(shaderJob).IsEmpty()) << "key group -1 is never drawn";
    ASSERT_EQ(shader::FullscreenFx_GlowJobs().size(), 1u);
    EXPECT_EQ(shader::FullscreenFx_GlowJobs()[0].job, shaderJob);
    EXPECT_EQ(shader::FullscreenFx_GlowJobs()[0].passCount, 1);
    // The handed-over jobs stay from one Enlist to the next, so the count would grow if either of
    // these two calls added the job again.
    Enlist(shaderJob, 0x40000);
    view.recursionLevel = 1;
    Enlist(shaderJob);
    EXPECT_EQ(shader::FullscreenFx_GlowJobs().size(), 1u) << "not for another method, nor inside a mirror's view";
}

TEST_F(ParticShaderTest, TheBoundAddsTheMotionsBox) {
    Make(
        "size 0.5 move_enable 1 move_normal 1. move_delta 2. -1. 0. move_curve 0. 0. -3. move_vari -0.5 0. 0."
        " move_disturb 0.25 0.25 0.25");
    Vec3 centre, half;
    // The normal can point anywhere, so move_normal widens both ends of each axis by 1, and
    // spread, disturbance and size widen both ends too. Speed and curve count only towards their
    // own sign. For z this gives -4.75 to 1.75, so centre -1.5 and half 3.25.
    def->GetBound(centre, half, {}, nullptr, true);
    // x: low -0 - 1 - 0.5 + 0 - 0.25 - 0.5 = -2.25, high 2 + 1 + 0.5 + 0.25 + 0.5 = 4.25.
    // y: low -1 - 1 - 0.25 - 0.5 = -2.75, high 1 + 0.25 + 0.5 = 1.75; z: low -1 - 3 - 0.25 - 0.5, high 1.75.
    EXPECT_EQ(centre, (Vec3{1, -0.5f, -1.5f}));
    EXPECT_EQ(half, (Vec3{3.25f, 2.25f, 3.25f}));
    Make("size 0.5");
    def->GetBound(centre, half, {}, nullptr, true);
    EXPECT_EQ(centre, Vec3{});
    EXPECT_EQ(half, (Vec3{0.5f, 0.5f, 0.5f}));
}

TEST_F(ParticShaderTest, AnEnabledMaterialLightsTheParticles) {
    Triangles(1);
    AddLight({0, 0, 10}, {0.5f, 0.5f, 1}, 10);
    v3d_CEngShaderJob* shaderJob = Make("material { diffuse 1. 1. 1. }");
    Draw(shaderJob);
    ASSERT_EQ(paints.size(), 1u);
    // The key colour times the light's, channel by channel: 1 * 0.5, 0.5 * 0.5 and 0.25 * 1. Alpha
    // stays at 0.8.
    EXPECT_EQ(paints[0].colours[0], (Vec4{0.5f, 0.25f, 0.25f, 0.8f}));
    Draw(Make("material { enable 0 diffuse 1. 1. 1. }"));
    EXPECT_EQ(paints[0].colours[0], (Vec4{1, 0.5f, 0.25f, 0.8f})) << "a disabled material leaves them unlit";
}

// The extractor reports at the chunk's own position ("pass.sdr" for the fixture's text).
TEST_F(ParticShaderTest, BadDataIsReportedAtItsPositionAndSurvived) {
    Triangles(2);
    struct Case {
        const char* params;
        const char* field;
    };
    // The texts go to Def directly, without Make's defaults, so required keys are missing in each
    // case and one text can cause several reports. That is why the loop searches the lines instead
    // of expecting a single one.
    for (const Case& c : {Case{"", "key_group"}, Case{"size \"big\"", "size"}, Case{"color 1", "color"},
                          Case{"depth_test \"sometimes\"", "sometimes"}, Case{"sparkle 1", "sparkle"}}) {
        // Otherwise a report left from an earlier case could satisfy the search for this one.
        msgs.errors.clear();
        def = Def("partic", c.params);
        // A report does not stop the load: the definition still exists, and an instance and a job
        // can be made from it.
        ASSERT_NE(def, nullptr) << c.params;
        bool found = false;
        for (const std::string& line : ErrorLines(msgs))
            found = found || (line.find("pass.sdr") != std::string::npos && line.find(c.field) != std::string::npos);
        EXPECT_TRUE(found) << c.params << ": " << (msgs.errors.empty() ? "" : ErrorLines(msgs)[0]);
        inst = Inst(def.Get());
        ASSERT_NE(inst, nullptr);
        v3d_CEngShaderJob* shaderJob = inst->CreateJob(&job);
        Enlist(shaderJob);
        Draw(shaderJob);
        EXPECT_TRUE(paints.empty()) << c.params << ": size 0 draws nothing";
    }
}

}  // namespace
