// Occlusion queries count the samples that pass and never make the caller wait.
#include <chrono>

#include "platform/gpu/gpu_fixture.h"

namespace platform::gpu {
namespace {

using QueryTest = GpuTest;

/// Asks until the answer is there, as a caller would over several frames.
HRESULT Poll(IDirect3DQuery9* query, DWORD& samples) {
    // The time limit turns an answer that never comes into a failed check: after ten seconds
    // S_FALSE is returned, which is not the D3D_OK callers expect. The flush flag asks for pending
    // commands to be sent, so that waiting can end.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HRESULT result;
    while ((result = query->GetData(&samples, sizeof samples, D3DGETDATA_FLUSH)) == S_FALSE &&
           std::chrono::steady_clock::now() < give_up) {
    }
    return result;
}

TEST_F(QueryTest, AHiddenObjectPassesNoSamplesAndAVisibleOneItsArea) {
    // With no place for a query, the call only asks whether the type is supported.
    EXPECT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3D_OK) << "support probe";
    EXPECT_EQ(m_device->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3DERR_NOTAVAILABLE);
    IDirect3DQuery9* hidden = nullptr;
    IDirect3DQuery9* visible = nullptr;
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &hidden), D3D_OK);
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &visible), D3D_OK);
    // Starts at a value no check expects, so the 0 below must have been written by GetData.
    DWORD samples = 99;
    EXPECT_EQ(hidden->GetData(&samples, sizeof samples, 0), D3D_OK) << "never issued";
    EXPECT_EQ(samples, 0u);

    PlainStates();
    UseColourVertices();
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
    // The wall covers columns and rows 0 to 15 at depth 0.25, and it is drawn before either query
    // begins, so its own samples are not counted.
    DrawColourRect(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF, 0.25f);
    // Behind the wall.
    hidden->Issue(D3DISSUE_BEGIN);
    // These 4 by 4 pixels at depth 0.5 would count 16 if the depth test did not reject them behind
    // the wall.
    DrawColourRect(3.5f, 3.5f, 7.5f, 7.5f, 0xFF00FF00, 0.5f);
    hidden->Issue(D3DISSUE_END);
    // Beside it: 5 by 3 pixels.
    visible->Issue(D3DISSUE_BEGIN);
    DrawColourRect(19.5f, 3.5f, 24.5f, 6.5f, 0xFF00FF00, 0.5f);
    visible->Issue(D3DISSUE_END);

    EXPECT_EQ(Poll(hidden, samples), D3D_OK);
    EXPECT_EQ(samples, 0u);
    EXPECT_EQ(Poll(visible, samples), D3D_OK);
    EXPECT_EQ(samples, 15u);
    // A query asked again keeps its answer.
    EXPECT_EQ(visible->GetData(&samples, sizeof samples, 0), D3D_OK);
    EXPECT_EQ(samples, 15u);
    hidden->Release();
    visible->Release();
}

TEST_F(QueryTest, AQueryBegunWhileAnotherRunsEndsTheOther) {
    IDirect3DQuery9* first = nullptr;
    IDirect3DQuery9* second = nullptr;
    m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &first);
    m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &second);
    PlainStates();
    UseColourVertices();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    first->Issue(D3DISSUE_BEGIN);
    DrawColourRect(-0.5f, -0.5f, 1.5f, 1.5f, 0xFFFFFFFF);
    // Beginning the second query closes the first, which keeps its 2 by 2 = 4 samples. If both
    // went on counting, the first would reach 4 + 9 = 13.
    second->Issue(D3DISSUE_BEGIN);
    DrawColourRect(-0.5f, -0.5f, 2.5f, 2.5f, 0xFFFFFFFF);
    second->Issue(D3DISSUE_END);
    // Ending a query that has already been closed must leave its count alone, as the 4 below
    // shows.
    first->Issue(D3DISSUE_END);
    DWORD samples = 0;
    EXPECT_EQ(Poll(first, samples), D3D_OK);
    EXPECT_EQ(samples, 4u);
    EXPECT_EQ(Poll(second, samples), D3D_OK);
    EXPECT_EQ(samples, 9u);
    second->Release();
    first->Release();
}

}  // namespace
}  // namespace platform::gpu
