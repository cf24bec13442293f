// Groups, bone palettes and prepared batches on the real device layer: one draw call a group, each
// group's palette made from its bones, batches that share their vertices, refill their changing
// streams and go away with their ids.
#include <string>

#include "drv/d3d/paint_fixture.h"
#include "drv/d3d/prog_draw.h"

namespace {

class PaintGroupsTest : public PaintTest {};

// Full or zero channels come back from the frame as exactly 255 or 0, so the tests can compare
// pixels without a tolerance.
constexpr v3d_CUtilVec4<float> kRed{1, 0, 0, 1};
constexpr v3d_CUtilVec4<float> kGreen{0, 1, 0, 1};

/// A vertex program that places each vertex with the draw's projection and moves it by the
/// translation of the palette matrix its first blend index names. It keeps what it was handed.
class MovingProg final : public v3d_CDrvD3dProg {
public:
    explicit MovingProg(IDirect3DDevice9* device) : m_device(device) {
        // Constants 0 to 3 hold the projection, one per input component with the translation in
        // the fourth; from constant 4 on there is one translation per bone. SetDrawInputs and
        // SetBonePalette below must keep to this layout.
        constexpr std::string_view kText = R"(
void main() {
    vec4 p = vec4(v3d_Position.xyz + v3d_VsConst[4 + int(v3d_BlendIndices.x)].xyz, 1.0);
    gl_Position = p.x * v3d_VsConst[0] + p.y * v3d_VsConst[1] + p.z * v3d_VsConst[2] + v3d_VsConst[3];
    v3d_Diffuse = v3d_Color0;
}
)";
        std::string errors;
        EXPECT_EQ(device->CreateVertexShader(kText, m_shader.Out(), &errors), D3D_OK) << errors;
    }

    bool HasVertexProg() const override { return true; }
    int GetVertexFlag() const override { return 1; }
    // Keeps only the translation of each matrix, elements 12 to 14, records the list and uploads
    // entry j to constant 4 + j. Every palette starts at constant 4 again and overwrites the one
    // before, so a group must be drawn before the next palette arrives.
    void SetBonePalette(std::span<const v3d_CUtilMat4x4<float>> matrices) override {
        std::vector<v3d_CUtilVec3<float>> moves;
        for (const v3d_CUtilMat4x4<float>& m : matrices) moves.push_back({m.m[12], m.m[13], m.m[14]});
        palettes.push_back(moves);
        for (std::size_t j = 0; j < moves.size(); ++j) {
            const float row[4] = {moves[j].x, moves[j].y, moves[j].z, 0};
            m_device->SetVertexShaderConstantF(UINT(4 + j), row, 1);
        }
    }
    void SetDrawInputs(const v3d_CDrvD3dProgDraw& draw) override {
        // Four constants of four floats: the whole matrix, ending just below the first bone.
        m_device->SetVertexShaderConstantF(0, &draw.projection.m[0][0], 4);
        skinned = draw.skinned;
    }
    void Begin() override { m_device->SetVertexShader(m_shader.Get()); }
    // Unbinding the shader hands the device back to the fixed-function pipeline for draws without
    // a program.
    void End() override { m_device->SetVertexShader(nullptr); }

    // One entry per SetBonePalette call, in call order, so the outer size tells how often the
    // engine supplied a palette.
    std::vector<std::vector<v3d_CUtilVec3<float>>> palettes;
    bool skinned = false;

private:
    // A plain pointer that holds no reference, so the program must not be used after the device is
    // gone.
    IDirect3DDevice9* m_device;
    v3d_CDrvDxCom<IDirect3DVertexShader9> m_shader;
};

// Row 0 and row 1 of column 3 are elements 12 and 13 of the flat array, where SetBonePalette picks
// them up.
v3d_CUtilMat4x4<float> Move(float x, float y) {
    v3d_CUtilMat4x4<float> m = v3d_CUtilMat4x4<float>::Identity();
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    return m;
}

/// Two rectangles of 8 by 8 pixels, each a sub-draw of its own with one bone, blend index 0.
struct Skinned {
    // Rectangles are given in pixels of this size, so the engine must be made with 32 by 16 too.
    // The record points into the arrays of this struct, which therefore has to outlive the draw.
    Mesh mesh{32, 16};
    std::vector<std::int32_t> blendIndices;
    std::uint32_t vertexCounts[2] = {4, 4};
    std::uint32_t indexCounts[2] = {6, 6};
    std::uint32_t boneCounts[2] = {1, 1};
    // The palette range starts at entry 1, so 99 is skipped; with one bone a group, the first gets
    // bone 3 and the second bone 7. An engine that ignored the start would pick 99 and 3.
    std::uint16_t bones[3] = {99, 3, 7};

    // Rectangles are added at each call, so a second call on the same object would leave four in
    // the mesh while the tables still describe two.
    v3d_CDrvGfxDrawRec& Record(int progId, bool withBones = true) {
        mesh.Rect(0, 0, 8, 8, 0.5f, kRed).Rect(16, 0, 24, 8, 0.5f, kGreen);
        // Four indices per vertex, which matches the stride of 16 bytes. All are 0 in both groups,
        // because an index counts within the palette of its own group.
        blendIndices.assign(4 * mesh.positions.size(), 0);
        v3d_CDrvGfxDrawRec& rec = mesh.Record();
        // Has to come after mesh.Record, which clears the streams. Adding one may move the
        // vector's storage, so the record is pointed at the streams anew below.
        mesh.streams.push_back(
            Mesh::Stream(v3d_DrvGfxSemantic::BlendIndices, v3d_DrvGfxElem::Int4, blendIndices.data(), 16));
        rec.streams = mesh.streams;
        rec.progId = progId;
        rec.subDrawTableLength = 2;
        rec.subDrawVertexCounts.Set(vertexCounts);
        rec.subDrawIndexCounts.Set(indexCounts);
        rec.subDraws = {0, 2};
        if (withBones) {
            rec.paletteFlag = 1;
            rec.palette.Set(bones);
            rec.paletteRange = {1, 0};
            rec.subDrawPaletteCounts.Set(boneCounts);
        }
        return rec;
    }
};

TEST_F(PaintGroupsTest, EachGroupDrawsWithThePaletteOfItsOwnBones) {
    const std::uint32_t wideBones[3] = {99, 3, 7};
    // Two ways of drawing times two widths of bone index make four engines; MAKE_OR_SKIP replaces
    // the engine each time, so program and transforms are set anew in every round.
    for (const char* settings : {"", "use_draw_indexed_primitive_up 1"}) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::string(settings) + (wide ? " 32-bit bones" : " 16-bit bones"));
            MAKE_OR_SKIP(32, 16, settings);
            // The pointer is kept beside the stored object, to read afterwards what the engine
            // handed the program.
            auto* prog = new MovingProg(device);
            const int progId = eng->StoreProg(new v3d_CDrvD3dProgObj(prog));
            // 8 pixels are 0.5 of the clip space across; 4 pixels are 0.5 down.
            eng->SetTransf(v3d_DrvGfxTransf::World, 3, Move(0.5f, 0));
            eng->SetTransf(v3d_DrvGfxTransf::World, 7, Move(0, 0.5f));
            Skinned skinned;
            v3d_CDrvGfxDrawRec& record = skinned.Record(progId);
            // The same three bones in the wider type, so the expected picture does not change.
            if (wide) record.palette.Set(wideBones);
            eng->Clear({0, 0, 0, 1}, 1, 0);
            eng->Paint(&record, 0);
            // Presented reads the last presented frame, so the frame must be ended before pixels
            // are looked at.
            Frame();
            EXPECT_TRUE(prog->skinned);
            ASSERT_EQ(prog->palettes.size(), 2u);
            EXPECT_EQ(prog->palettes[0].size(), 1u);
            EXPECT_EQ(prog->palettes[0][0].x, 0.5f);
            EXPECT_EQ(prog->palettes[1][0].y, 0.5f);
            // Red went from columns 0..8 to 8..16, so column 12 is covered and column 4, its old
            // place, is empty.
            EXPECT_EQ(Presented(12, 4), (Rgba{255, 0, 0, 255})) << "moved right";
            EXPECT_EQ(Presented(4, 4), (Rgba{0, 0, 0, 255}));
            // Green went from rows 0..8 to 4..12: row 10 is now inside and row 2 is free.
            EXPECT_EQ(Presented(20, 10), (Rgba{0, 255, 0, 255})) << "moved down";
            EXPECT_EQ(Presented(20, 2), (Rgba{0, 0, 0, 255}));
            EXPECT_EQ(rec.ErrorCount(), 0) << rec.LastCode().View();
        }
    }
}

TEST_F(PaintGroupsTest, BonesNeverSetAndAbsentBoneListsAreTheIdentity) {
    MAKE_OR_SKIP(32, 16);
    auto* prog = new MovingProg(device);
    const int progId = eng->StoreProg(new v3d_CDrvD3dProgObj(prog));
    Skinned skinned;
    // The two entries the groups use now name bones for which no transform was set; entry 0 is
    // outside the range and does not matter.
    skinned.bones[1] = 100;
    skinned.bones[2] = 300;
    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->Paint(&skinned.Record(progId), 0);
    ASSERT_EQ(prog->palettes.size(), 2u);
    for (const auto& palette : prog->palettes) {
        ASSERT_EQ(palette.size(), 1u);
        // The program keeps translations only, so an identity matrix shows up here as a zero move.
        EXPECT_EQ(palette[0].x, 0);
        EXPECT_EQ(palette[0].y, 0);
    }
    // Without a bone list a skinned draw gets four identities, once.
    prog->palettes.clear();
    Skinned plain;
    eng->Paint(&plain.Record(progId, false), 0);
    // There are two groups but one palette: with no bone lists nothing differs between the groups,
    // so it is not supplied again.
    ASSERT_EQ(prog->palettes.size(), 1u);
    EXPECT_EQ(prog->palettes[0].size(), 4u);
    Frame();
    EXPECT_EQ(Presented(4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(20, 4), (Rgba{0, 255, 0, 255}));
}

TEST_F(PaintGroupsTest, AVertexProgramIsClippedByThePlaneInCameraSpaceToo) {
    MAKE_OR_SKIP(32, 16);
    auto* prog = new MovingProg(device);
    const int progId = eng->StoreProg(new v3d_CDrvD3dProgObj(prog));
    // The projection moves everything 8 pixels to the right, so that camera and clip space differ:
    // the plane x >= 0 of camera space cuts at pixel 24 of the screen.
    v3d_CUtilMat4x4<float> shifted = v3d_CUtilMat4x4<float>::Identity();
    shifted.At(0, 3) = 0.5f;
    eng->SetTransf(v3d_DrvGfxTransf::Projection, 0, shifted);
    // The plane is meant in camera space, where x = 0 is pixel 16; the projection then shifts that
    // edge to 16 + 8 = 24.
    eng->SetClipPlane({1, 0, 0, 0});
    // The first rectangle moved by 12 pixels to 20..28 on the screen, the second out of it.
    eng->SetTransf(v3d_DrvGfxTransf::World, 3, Move(0.75f, 0));
    // A move of 1 is 16 pixels, and the projection adds 8: columns 16..24 land on 40..48, beyond
    // the 32 of the target.
    eng->SetTransf(v3d_DrvGfxTransf::World, 7, Move(1, 0));
    eng->Clear({0, 0, 0, 1}, 1, 0);
    Skinned skinned;
    eng->Paint(&skinned.Record(progId), 0);
    // A fixed-function draw right after takes the plane as it was given.
    Mesh plain(32, 16);
    // Lands on columns 20..28 after the projection, in rows the red rectangle does not reach.
    eng->Paint(&plain.Rect(12, 12, 20, 16, 0.5f, kGreen).Record(), 0);
    Frame();
    // Were the plane applied to clip space unchanged, the cut would be at pixel 16 and this pixel
    // would be red.
    EXPECT_EQ(Presented(21, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Presented(23, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Presented(24, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(27, 4), (Rgba{255, 0, 0, 255}));
    // Black because the rectangle ends at 28, not because of the plane.
    EXPECT_EQ(Presented(28, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Presented(23, 14), (Rgba{0, 0, 0, 255}));
    // In clip space the plane becomes x >= 0.5. Left in place for the fixed-function draw, which
    // works before the projection, it would cut at pixel 32 and nothing green would show.
    EXPECT_EQ(Presented(24, 14), (Rgba{0, 255, 0, 255}));
}

TEST_F(PaintGroupsTest, AGroupWithoutPrimitivesMakesNoCallButMovesThePositionsOn) {
    MAKE_OR_SKIP(32, 16);
    Mesh mesh(32, 16);
    mesh.Rect(0, 0, 8, 8, 0.5f, kRed).Rect(8, 0, 16, 8, 0.5f, kGreen);
    v3d_CDrvGfxDrawRec& rec = mesh.Record();
    rec.prim = v3d_DrvGfxPrim::TriangleStrip;
    // As strips: 1 index (no primitive), 4 indices of the first rectangle... then 4 of the second.
    const std::uint32_t strip[9] = {0, 0, 1, 3, 2, 4, 5, 7, 6};
    // Corners run clockwise round a rectangle, so a strip takes them as 0, 1, 3, 2 to cover it
    // with two triangles.
    rec.indices.Set(strip);
    rec.indexRange = {0, 9};
    // The first group has no vertices but one index, so only the index position moves on past it.
    const std::uint32_t vertexCounts[3] = {0, 4, 4};
    const std::uint32_t indexCounts[3] = {1, 4, 4};
    rec.subDrawTableLength = 3;
    rec.subDrawVertexCounts.Set(vertexCounts);
    rec.subDrawIndexCounts.Set(indexCounts);
    rec.subDraws = {0, 3};
    eng->Clear({0, 0, 0, 1}, 1, 0);
    const std::size_t mark = log.Mark();
    eng->Paint(&rec, 0);
    // A strip of n indices has n - 2 triangles: none for 1 index, two for 4. The starts are 1 and
    // 5, since the skipped group still uses up index 0; the lowest vertices are 0 and 4.
    EXPECT_EQ(log.Since(mark, "DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive 5 0 0 4 1 2", "DrawIndexedPrimitive 5 0 4 4 5 2"}));
    Frame();
    EXPECT_EQ(Presented(4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Presented(12, 4), (Rgba{0, 255, 0, 255}));
}

TEST_F(PaintGroupsTest, BatchesOfTheSameStaticDataShareOneVertexBuffer) {
    MAKE_OR_SKIP(32, 16, "", v3d_DrvGfxFlag::ReportInfo);
    // Naming a source marks the data as unchanging, and it is the same source in both records that
    // lets the batches share. It is static so that it outlives the engine.
    static const v3d_CUtilPtrBase owner;
    Mesh mesh(32, 16);
    mesh.Rect(0, 0, 8, 8, 0.5f, kRed).Rect(8, 0, 16, 8, 0.5f, kGreen);
    v3d_CDrvGfxDrawRec& whole = mesh.Record();
    whole.source = &owner;
    // The record's streams refer to this vector, so changing the elements in place is enough.
    for (v3d_CDrvGfxStream& s : mesh.streams) s.source = &owner;
    whole.label = "first";
    std::size_t mark = log.Mark();
    const int first = eng->CreateBatch(whole);
    // The second draws only the second rectangle of the same arrays.
    v3d_CDrvGfxDrawRec second = whole;
    second.label = "second";
    // Start and count: vertices 4 to 7 and indices 6 to 11, the second rectangle.
    second.vertexRange = {4, 4};
    second.indexRange = {6, 6};
    const int other = eng->CreateBatch(second);
    ASSERT_NE(first, 0);
    ASSERT_NE(other, 0);
    EXPECT_NE(first, other);
    EXPECT_TRUE(eng->IsBatchValid(first));
    // Both batches read one vertex buffer made for all 8 vertices, although the second uses four
    // of them; each has its own index buffer.
    EXPECT_EQ(log.Since(mark, "CreateVertexBuffer").size(), 1u);
    EXPECT_EQ(log.Since(mark, "CreateIndexBuffer").size(), 2u);
    // Counts messages by their beginning, because the addresses that follow differ from run to
    // run.
    auto logged = [&](std::string_view prefix) {
        return std::count_if(rec.infos.begin(), rec.infos.end(),
                             [&](const auto& entry) { return entry.msg.FormatText().View().starts_with(prefix); });
    };
    EXPECT_EQ(logged("Direct3D: Creating new vertex buffer object addr="), 1);
    EXPECT_EQ(logged("Direct3D: Creating new index buffer object addr="), 2);
    EXPECT_EQ(logged("Direct3D: Created batch ID=1 'mesh'/'first' IdxSubCt=12 VertSubCt=8"), 1);
    EXPECT_EQ(logged("Direct3D: Created batch ID=2 'mesh'/'second' IdxSubCt=6 VertSubCt=4"), 1);

    eng->Clear({0, 0, 0, 1}, 1, 0);
    // Without a record everything comes from the batch, whose ranges leave out the red rectangle.
    eng->Paint(nullptr, other);
    Frame();
    EXPECT_EQ(Presented(4, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Presented(12, 4), (Rgba{0, 255, 0, 255}));

    // The vertices go with the last batch that holds them; ids and their destruction are logged once.
    rec.infos.clear();
    eng->DestroyBatch(first);
    // An id already destroyed and the id 0 are both ignored without a message.
    eng->DestroyBatch(first);
    eng->DestroyBatch(0);
    EXPECT_FALSE(eng->IsBatchValid(first));
    // Two messages, batch and index buffer: the vertices are still held by the other batch.
    EXPECT_EQ(rec.infos.size(), 2u);
    EXPECT_EQ(logged("Direct3D: Destroying batch ID=1. "), 1);
    EXPECT_EQ(logged("Direct3D: Destroying index buffer object addr="), 1);
    eng->DestroyBatch(other);
    // Three more than the 2 before: batch, index buffer, and now the vertex buffer too.
    EXPECT_EQ(rec.infos.size(), 5u);
    EXPECT_EQ(logged("Direct3D: Destroying vertex buffer object addr="), 1);
    mark = log.Mark();
    EXPECT_EQ(eng->CreateBatch(whole), other) << "the id freed last is handed out first";
    // A buffer is created again, which shows that the shared one really went and was not kept for
    // reuse.
    EXPECT_EQ(log.Since(mark, "CreateVertexBuffer").size(), 1u);
}

TEST_F(PaintGroupsTest, ABatchOfChangingStreamsTakesThemFromItsRecordAtEveryDraw) {
    MAKE_OR_SKIP(32, 16);
    static const v3d_CUtilPtrBase owner;
    Mesh mesh(32, 16);
    mesh.Rect(0, 0, 16, 16, 0.5f, kRed);
    v3d_CDrvGfxDrawRec& record = mesh.Record();
    record.source = &owner;
    mesh.streams[0].source = &owner;  // positions stay; colours change
    const int batch = eng->CreateBatch(record);
    ASSERT_NE(batch, 0);
    // The batch exists, but a stream without a source makes it count as not valid, so the caller
    // keeps passing the record.
    EXPECT_FALSE(eng->IsBatchValid(batch));

    // Changes the colours in place, so the record's stream still points at them.
    for (auto& c : mesh.colours) c = kGreen;
    eng->Clear({0, 0, 0, 1}, 1, 0);
    // Record and id together: the batch takes the colours anew from the record before it draws.
    eng->Paint(&record, batch);
    Frame();
    EXPECT_EQ(Presented(8, 8), (Rgba{0, 255, 0, 255}));
    // Without its record the batch draws what it was last given.
    for (auto& c : mesh.colours) c = kRed;
    eng->Clear({0, 0, 0, 1}, 1, 0);
    eng->Paint(nullptr, batch);
    Frame();
    EXPECT_EQ(Presented(8, 8), (Rgba{0, 255, 0, 255}));
}

TEST_F(PaintGroupsTest, BatchesAreRefusedWhereTheSettingsOrTheRecordForbidThem) {
    Mesh mesh(32, 16);
    mesh.Rect(0, 0, 16, 16, 0.5f, kRed);
    v3d_CDrvGfxDrawRec& record = mesh.Record();
    MAKE_OR_SKIP(32, 16, "", v3d_DrvGfxFlag::NoBatchObj);
    EXPECT_EQ(eng->CreateBatch(record), 0);
    // The rectangle has 4 vertices, one below the minimum of 5.
    MAKE_OR_SKIP(32, 16, "min_batchobj_vertex_count 5");
    EXPECT_EQ(eng->CreateBatch(record), 0);
    // Streams without a source could change and would need a dynamic buffer, which this setting
    // rules out; allowBatch below lets the record through all the same.
    MAKE_OR_SKIP(32, 16, "no_dynamic_vertexbuf 1");
    EXPECT_EQ(eng->CreateBatch(record), 0) << "streams without a source";
    record.allowBatch = true;
    EXPECT_NE(eng->CreateBatch(record), 0);
    // allowBatch is still set, so the missing indices alone decide.
    record.indices = {};
    EXPECT_EQ(eng->CreateBatch(record), 0) << "no indices";
    // A refusal is an ordinary answer of 0, not an error.
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(PaintGroupsTest, DrawsThatCannotBeMadeAreReportedAndLeaveTheNextOneWhole) {
    MAKE_OR_SKIP(32, 16);
    eng->Clear({0, 0, 0, 1}, 1, 0);
    // Colours without positions: nothing the fixed-function pipeline can draw.
    Mesh noPositions(32, 16);
    v3d_CDrvGfxDrawRec& colourOnly = noPositions.Rect(0, 0, 8, 8, 0.5f, kRed).Record();
    // Record puts the positions first, so skipping one stream leaves the colours alone.
    colourOnly.streams = std::span(noPositions.streams).subspan(1);
    eng->Paint(&colourOnly, 0);
    ASSERT_EQ(rec.ErrorCount(), 1);
    EXPECT_EQ(rec.LastCode().View(), "drv/imp/directx/drv_d3d.invalid_fvf");
    // A normal of two floats: the conversion throws, the draw is reported and not made, the buffer
    // it was writing into is unlocked.
    Mesh bad(32, 16);
    v3d_CDrvGfxDrawRec& badRec = bad.Rect(0, 0, 8, 8, 0.5f, kRed).Record();
    bad.streams.push_back(Mesh::Stream(v3d_DrvGfxSemantic::Normal, v3d_DrvGfxElem::Float2, bad.coords.data(), 8));
    badRec.streams = bad.streams;
    eng->Paint(&badRec, 0);
    EXPECT_EQ(eng->CreateBatch(badRec), 0);
    // One error from the draw without positions, one from the bad draw and one from the bad batch.
    ASSERT_EQ(rec.ErrorCount(), 3);
    EXPECT_EQ(rec.LastCode().View(), "drv_imp/directx/drv_d3d.illegal_vertex_format");
    // Twice, so that neither the first draw after the failures nor the one following it is
    // disturbed by what they left behind.
    for (int i = 0; i < 2; ++i) {
        Mesh good(32, 16);
        eng->Paint(&good.Rect(8, 0, 16, 8, 0.5f, kGreen).Record(), 0);
    }
    Frame();
    // All the failed draws aimed at this corner, so black means that none of them reached the
    // target.
    EXPECT_EQ(Presented(4, 4), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Presented(12, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(rec.ErrorCount(), 3);
}

TEST_F(PaintGroupsTest, ARepeatedBatchMakesOnlyItsDrawCallAndIsCountedAsCheap) {
    MAKE_OR_SKIP(32, 16);
    Mesh mesh(32, 16);
    const int batch = eng->CreateBatch(mesh.Rect(0, 0, 16, 16, 0.5f, kRed).Record());
    // The first draw binds the buffers and sets the states, so that the measured one finds
    // everything in place.
    eng->Paint(nullptr, batch);
    eng->GetInfo()->Clear();
    const std::size_t mark = log.Mark();
    eng->Paint(nullptr, batch);
    // Taken without a prefix, the log holds all calls since the mark: no state, stream or buffer
    // is set again.
    EXPECT_EQ(log.Since(mark), std::vector<std::string>{"DrawIndexedPrimitive 4 0 0 4 0 2"});
    // The same mesh without a batch has to bring its data along, which makes it the costly one of
    // the two draws.
    eng->Paint(&mesh.Record(), 0);
    const v3d_CDrvGfxStats& stats = *eng->GetInfo();
    EXPECT_EQ(stats.batches.total, 2);
    EXPECT_EQ(stats.batches.costly, 1);
    // Both draws count in the totals: 4 + 4 vertices and 2 + 2 triangles. Only the 2 triangles of
    // the second are costly.
    EXPECT_EQ(stats.vertices.total, 8);
    EXPECT_EQ(stats.primitives.total, 4);
    EXPECT_EQ(stats.primitives.costly, 2);
    EXPECT_EQ(stats.packets.total, 2);
    EXPECT_EQ(stats.buffers.costly, 2);
}

TEST_F(PaintGroupsTest, ABufferThatDoesNotLockIsNotWrittenAndAThrowingConversionLeavesItUnlocked) {
    MAKE_OR_SKIP(32, 16);
    v3d_CDrvDxCom<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(device->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, buffer.Out()), D3D_OK);
    Mesh good(32, 16);
    v3d_CDrvGfxDrawRec& goodRec = good.Rect(0, 0, 8, 8, 0.5f, kRed).Record();
    v3d_CDrvD3dVertLayout layout;
    // Built once from the good streams and used for the bad record as well, so the mismatch comes
    // to light only during conversion.
    ASSERT_TRUE(v3d_DrvD3dBuildLayout(goodRec.streams, false, eng->GetStageCount(), layout));
    // Held locked by someone else: the fill reports the failed lock and writes nothing.
    void* held = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &held, 0), D3D_OK);
    EXPECT_FALSE(eng->FillVertexBuffer(layout, buffer.Get(), 0, 0, 4, goodRec, false, false));
    EXPECT_EQ(rec.ErrorCount(), 1);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);

    Mesh bad(32, 16);
    v3d_CDrvGfxDrawRec& badRec = bad.Rect(0, 0, 8, 8, 0.5f, kRed).Record();
    // Stream 1 is the colour, and the record refers to this vector, so it sees the changed type.
    bad.streams[1].type = v3d_DrvGfxElem::Int4;
    // Called directly, the fill lets the exception out; Paint and CreateBatch turn the same kind
    // of failure into a reported error.
    EXPECT_THROW(eng->FillVertexBuffer(layout, buffer.Get(), 0, 0, 4, badRec, false, false), v3d_CUtilMsg);
    // A lock on a locked buffer fails, as the first fill showed, so success here proves that the
    // throwing fill released its own.
    EXPECT_EQ(buffer->Lock(0, 0, &held, 0), D3D_OK) << "left locked";
    buffer->Unlock();
    // After both failures the same buffer still takes a fill.
    EXPECT_TRUE(eng->FillVertexBuffer(layout, buffer.Get(), 0, 0, 4, goodRec, false, true));
}

}  // namespace
