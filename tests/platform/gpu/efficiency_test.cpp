// What the device costs once warm: a repeated state makes no OpenGL call, setters and draws take no
// heap memory, and a query answer is never waited for.
#include <epoxy/gl.h>

#include <bit>

#include "platform/gpu/allocation_count.h"
#include "platform/gpu/gl_mirror.h"
#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

// Checks cost by difference: a counter of OpenGL calls or heap allocations is read, some work
// runs, and the counter is read again. SetUp builds the buffers, textures, declaration and query
// that the tests share, and Pass sends a full set of states and one draw using them. The tests run
// Pass before they start counting, so that first-use work stays out of the figures. TearDown lets
// go of the shared objects before the base fixture releases the device and expects no references
// left.
class EfficiencyTest : public GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it must be
        // checked before m_device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(TexVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &m_vb),
                  D3D_OK);
        ASSERT_EQ(m_device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_ib),
                  D3D_OK);
        void* data = nullptr;
        m_vb->Lock(0, 0, &data, 0);
        // The corners are already in clip space, so under identity transforms the quad covers the
        // whole target, whatever its size. The sample count in the query test rests on this.
        const TexVertex v[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
        std::memcpy(data, v, sizeof v);
        m_vb->Unlock();
        m_ib->Lock(0, 0, &data, 0);
        const WORD indices[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(data, indices, sizeof indices);
        m_ib->Unlock();
        // The reference lets CreateTexture store into the array itself. The texels are never
        // filled, since only the change of binding matters here.
        for (auto*& t : m_textures)
            ASSERT_EQ(m_device->CreateTexture(4, 4, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t), D3D_OK);
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                              D3DDECL_END()};
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &m_decl), D3D_OK);
        ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &m_query), D3D_OK);
    }

    void TearDown() override {
        // TearDown runs even after a skipped or failed SetUp, so the device and each object below
        // may still be null.
        if (m_device) {
            m_device->SetStreamSource(0, nullptr, 0, 0);
            m_device->SetIndices(nullptr);
            m_device->SetVertexDeclaration(nullptr);
            m_device->SetTexture(0, nullptr);
        }
        for (auto* t : m_textures) {
            if (t) t->Release();
        }
        if (m_query) m_query->Release();
        if (m_decl) m_decl->Release();
        if (m_vb) m_vb->Release();
        if (m_ib) m_ib->Release();
        GpuTest::TearDown();
    }

    /// A whole pass as a renderer sets it, every time: the transform and the texture vary with i.
    void Pass(int i) {
        D3DMATRIX world;
        for (int k = 0; k < 4; ++k) world.m[k][k] = 1;
        // Even i gives no shift and odd i moves the quad by 0.01, so Pass(0) and Pass(2) send
        // identical state while Pass(1) differs in transform and texture.
        world.m[3][0] = 0.01f * float(i % 2);
        m_device->SetTransform(D3DTS_WORLD, &world);
        m_device->SetRenderState(D3DRS_LIGHTING, 0);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        // Less-or-equal lets quads drawn again at the same depth of 0.5 pass the depth test.
        m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
        m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
        m_device->SetRenderState(D3DRS_FOGENABLE, 1);
        m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetTexture(0, m_textures[i % 2]);
        m_device->SetVertexDeclaration(m_decl);
        m_device->SetStreamSource(0, m_vb, 0, sizeof(TexVertex));
        m_device->SetIndices(m_ib);
        // A failed assertion returns from Pass only; the calling test carries on.
        ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    }

    IDirect3DVertexBuffer9* m_vb = nullptr;
    IDirect3DIndexBuffer9* m_ib = nullptr;
    IDirect3DTexture9* m_textures[2] = {};
    IDirect3DVertexDeclaration9* m_decl = nullptr;
    IDirect3DQuery9* m_query = nullptr;
};

TEST_F(EfficiencyTest, ARepeatedPassMakesNoOpenGlCallButItsDraw) {
    Pass(0);
    Pass(0);
    const std::uint64_t before = m_device->GetGlCallCount();
    Pass(0);
    // The one call is the draw, so the twenty setters before it added none.
    EXPECT_EQ(m_device->GetGlCallCount() - before, 1u);
    // Another texture and transform: the texture's binding, the transforms' upload and the draw.
    const std::uint64_t changed = m_device->GetGlCallCount();
    Pass(1);
    const std::uint64_t calls = m_device->GetGlCallCount() - changed;
    // The lower bound catches real changes being dropped as if they were repeats; the upper one
    // leaves three calls of slack.
    EXPECT_GE(calls, 3u);
    EXPECT_LE(calls, 6u);
}

/// The efficiency tests of feeding vertices, with separate vertex bindings where OpenGL has them and
/// with one call per attribute as on contexts without them.
class VertexFeedEfficiencyTest : public EfficiencyTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The choice must be made before the base SetUp, which creates the device.
        AllowSeparateVertexBindings(GetParam());
        EfficiencyTest::SetUp();
    }
    void TearDown() override {
        EfficiencyTest::TearDown();
        // Put back so that later tests in the same process do not inherit the parameter.
        AllowSeparateVertexBindings(true);
    }
};

INSTANTIATE_TEST_SUITE_P(Feeds, VertexFeedEfficiencyTest, ::testing::Bool(),
                         [](const auto& feed) { return feed.param ? "SeparateBindings" : "PerAttribute"; });

// Batches of one layout in buffers of their own: with separate vertex bindings (OpenGL 4.3) the
// switch rebinds the stream's buffer and nothing else; without them each attribute names it anew.
TEST_P(VertexFeedEfficiencyTest, AnotherVertexBufferOfTheSameLayoutCostsOneCall) {
    IDirect3DVertexBuffer9* other = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(TexVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &other),
              D3D_OK);
    void* data = nullptr;
    other->Lock(0, 0, &data, 0);
    const TexVertex v[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
    std::memcpy(data, v, sizeof v);
    other->Unlock();
    Pass(0);
    Pass(0);
    const std::uint64_t before = m_device->GetGlCallCount();
    m_device->SetStreamSource(0, other, 0, sizeof(TexVertex));
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // The parameter only permits separate bindings; the context must offer them too. Epoxy reports
    // OpenGL 4.3 as 43, so on a 3.3 context without the extension both runs expect four calls.
    const bool separate =
        GetParam() && (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_vertex_attrib_binding"));
    // The stream's buffer, or the buffer and position and coordinates; and the draw.
    EXPECT_EQ(m_device->GetGlCallCount() - before, separate ? 2u : 4u);
    // The stream goes back to m_vb before the other buffer is released, so the device no longer
    // has it bound.
    m_device->SetStreamSource(0, m_vb, 0, sizeof(TexVertex));
    other->Release();
}

// States set to a new value and back before the next draw fill their uniform blocks to what they
// held: nothing is sent.
TEST_F(EfficiencyTest, AStateSetAndRestoredBeforeADrawSendsNothing) {
    D3DMATRIX view{};
    for (int k = 0; k < 4; ++k) view.m[k][k] = 1;
    D3DMATRIX moved = view;
    moved.m[3][1] = 0.25f;
    // Render states are DWORDs, so a float travels as its bit pattern: 0.5f is passed as
    // 0x3F000000.
    const auto fogStart = [this](float start) {
        m_device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start));
    };
    // Setting both values before the warm passes makes them the ones last sent, which the restored
    // state must then match.
    m_device->SetTransform(D3DTS_VIEW, &view);
    fogStart(0);
    Pass(0);
    Pass(0);
    const std::uint64_t before = m_device->GetGlCallCount();
    // Merely marking state as changed would cause an upload at the next draw; a count of one needs
    // the final contents to be compared.
    m_device->SetTransform(D3DTS_VIEW, &moved);
    fogStart(0.5f);
    m_device->SetTransform(D3DTS_VIEW, &view);
    fogStart(0);
    Pass(0);
    EXPECT_EQ(m_device->GetGlCallCount() - before, 1u);
}

TEST_F(EfficiencyTest, SettersDrawsAndClearsTakeNoHeapMemoryOnceWarm) {
    static const WORD indices[] = {0, 1, 2, 0, 2, 3};
    const TexVertex v[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0}, {1, -1, 0.5f, 1, 1}, {-1, -1, 0.5f, 0, 1}};
    auto frame = [&](int i) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1, 0);
        // Four consecutive values of i use each texture and transform twice, so real state changes
        // are covered as well as repeats.
        for (int k = 0; k < 4; ++k) Pass(i + k);
        m_query->Issue(D3DISSUE_BEGIN);
        m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v, sizeof v[0]);
        m_query->Issue(D3DISSUE_END);
        DWORD samples;
        // The result is ignored because the answer may not be ready; only the cost of asking
        // counts.
        m_query->GetData(&samples, sizeof samples, 0);
    };
    for (int i = 0; i < 3; ++i) frame(i);
    const long before = CountedAllocations();
    // Twenty frames make 80 buffered draws and 20 from user memory, so even one allocation in a
    // single frame shows up.
    for (int i = 0; i < 20; ++i) frame(i);
    EXPECT_EQ(CountedAllocations() - before, 0);
}

TEST_F(EfficiencyTest, AQueryAnswersAtOnceWhileTheDrawsItCountsAreStillQueued) {
    IDirect3DTexture9* big = nullptr;
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(1024, 1024, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big),
              D3D_OK);
    big->GetSurfaceLevel(0, &target);
    IDirect3DSurface9* back = nullptr;
    m_device->GetRenderTarget(0, &back);
    m_device->SetRenderTarget(0, target);
    // The automatic depth surface is only 64 by 32, too small for this target. Without one, no
    // sample is lost to the depth or stencil test.
    m_device->SetDepthStencilSurface(nullptr);
    m_query->Issue(D3DISSUE_BEGIN);
    // The index stays 0 because the shift of an odd pass would uncover a strip about five pixels
    // wide and lower the count.
    for (int i = 0; i < 16; ++i) Pass(0);
    m_query->Issue(D3DISSUE_END);
    DWORD samples = 0;
    // Nothing has made the device finish those draws: asking must not wait for them.
    EXPECT_EQ(m_query->GetData(&samples, sizeof samples, 0), S_FALSE);
    HRESULT result;
    // The flush flag sends the queued commands on, so that the answer can arrive; without it this
    // loop might never end. An error code also ends it and fails the check below.
    while ((result = m_query->GetData(&samples, sizeof samples, D3DGETDATA_FLUSH)) == S_FALSE) {
    }
    EXPECT_EQ(result, D3D_OK);
    // That is 16,777,216 samples; pixels along the diagonal shared by the two triangles count
    // once.
    EXPECT_EQ(samples, 16u * 1024 * 1024) << "each quad covers the whole target";
    // The old target is bound again before the references to it and to the large one are released.
    m_device->SetRenderTarget(0, back);
    back->Release();
    target->Release();
    big->Release();
}

}  // namespace
}  // namespace platform::gpu
