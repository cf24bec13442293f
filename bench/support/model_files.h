/// What the benchmarks over built model geometry share: a resource manager that serves one file, and a
/// grid of quads over a square of ground whose height a function gives. Programs that include it link
/// the model builder (vorak_model_builder) and the component core.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "comp/core/res_mgr.h"
#include "model_builder.h"
#include "util/stream/mem_stream.h"

namespace bench {

/// Serves one file.
class OneFileResMgr final : public v3d_CDrvResMgr {
public:
    explicit OneFileResMgr(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CCompObj*, v3d_CUtilQlmChunk*) override {}
    void Done() override {}
    void Step() override {}
    void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify*, const v3d_CUtilStr&,
                     const v3d_CUtilStr& name, bool, v3d_DrvResGenerosity) override {
        v3d_CUtilPtr<v3d_CUtilMemStream> mem = new v3d_CUtilMemStream(nullptr, name, name);
        mem->Write(static_cast<int>(m_bytes.size()), m_bytes.data());
        mem->SetPos(0);
        stream = mem;
        final = true;
    }
    void RefreshAll() override {}
    void Refresh(const v3d_CUtilStr&, const v3d_CUtilStr&) override {}

private:
    std::vector<std::uint8_t> m_bytes;
};

/// Adds to the model's first frame a grid of n by n quads over the square from -half to half in x and
/// y, row by row from the lowest y, each vertex at the height height(x, y) with the normal given, and
/// its two triangles a quad, counter-clockwise seen from above.
template <typename Height>
void AddGrid(ModelSource& m, int n, float half, Height height, const v3d_CUtilVec3<float>& normal = {}) {
    auto& v = m.frames[0].vertices;
    const int first = static_cast<int>(v.size());
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = -half + 2 * half * float(i) / float(n);
            const float y = -half + 2 * half * float(j) / float(n);
            v.push_back({{x, y, height(x, y)}, normal, {}, {}});
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int a = first + j * (n + 1) + i;
            m.triangles.push_back({{a, a + 1, a + n + 2}, 0});
            m.triangles.push_back({{a, a + n + 2, a + n + 1}, 0});
        }
    }
}

}  // namespace bench
