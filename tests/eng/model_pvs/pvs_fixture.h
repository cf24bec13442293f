// What the visibility-cell model tests share: PVS files from Quilm text or from the builder, a factory
// over a resource manager in memory with its reports recorded, and a temporary allocator frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "eng/model/model_fixture.h"
#include "eng/model_pvs/pvs_model.h"
#include "pvs_builder.h"

namespace {

using Quat = v3d_CUtilQuat<float>;
using TranslQuat = v3d_CUtilTranslQuat<float>;

/// A turn about z, its quaternion scaled to the squared length given.
inline Quat AboutZ(float degrees, float squaredLength = 1) {
    return Quat::FromAxisAngle({0, 0, 1}, degrees * 3.14159265f / 180) * std::sqrt(squaredLength);
}

/// The Quilm text or binary bytes of a chunk tree.
inline std::vector<std::uint8_t> StoredPvs(v3d_CUtilQlmChunk* chunk, bool text = false) {
    return ModelBuilder_Store(chunk, text);
}

/// A file in Quilm text of the format tag and a data chunk of the body given.
inline std::string PvsFileText(std::string_view dataBody) {
    return "format \"vorak3d_runtime_model_pvs_3x0\"\ndata {\n" + std::string(dataBody) + "\n}\n";
}

/// Whether the segment from p to q passes through the triangle (edges and corners included): the
/// tests' own line of sight, against which the built cells are judged.
inline bool SegmentCrossesTriangle(const v3d_CUtilVec3<double>& p, const v3d_CUtilVec3<double>& q,
                                   const std::array<v3d_CUtilVec3<double>, 3>& tri) {
    using Vec3d = v3d_CUtilVec3<double>;
    const Vec3d dir = q - p;
    const Vec3d e1 = tri[1] - tri[0];
    const Vec3d e2 = tri[2] - tri[0];
    const Vec3d h = dir.Cross(e2);
    const double det = e1.Dot(h);
    if (std::fabs(det) < 1e-12) return false;
    const Vec3d s = p - tri[0];
    const double u = s.Dot(h) / det;
    const Vec3d k = s.Cross(e1);
    const double v = dir.Dot(k) / det;
    const double t = e2.Dot(k) / det;
    return u >= -1e-9 && v >= -1e-9 && u + v <= 1 + 1e-9 && t >= -1e-9 && t <= 1 + 1e-9;
}

/// Leaf codes as the file writes them.
inline std::string LeafCode(int leaf) {
    return std::to_string(std::int64_t(-2147483648LL) + leaf);
}

class PvsTest : public ::testing::Test {
protected:
    PvsTest() : resMgr(new MemResMgr), factory(new v3d_CEngModelPvsModelFactory) {
        v3d_CEngObjFactoryEnv env;
        env.msgHandler = rec.Handler();
        env.resMgr = resMgr.Get();
        factory->SetEnv(env, "test");
        mem.BeginFrame();
    }
    ~PvsTest() override { mem.EndFrame(); }

    v3d_CUtilPtr<v3d_CEngModelPvsModelDef> Create(const char* name, const char* resBase = "") {
        v3d_CUtilPtr<v3d_CEngObj> made;
        factory->CreateObj(made, "here", resBase, name, nullptr, nullptr);
        return dynamic_cast<v3d_CEngModelPvsModelDef*>(made.Get());
    }
    /// An instance of a model made from the bytes.
    v3d_CUtilPtr<v3d_CEngModelInst> Instance(std::vector<std::uint8_t> bytes) {
        resMgr->Put("p.pvs", std::move(bytes));
        return Create("p.pvs")->CreateInst();
    }
    std::vector<std::string> ErrorCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : rec.errors) codes.emplace_back(e.msg.m_Code.View());
        return codes;
    }

    MsgRecorder rec;
    v3d_CUtilPtr<MemResMgr> resMgr;
    v3d_CUtilPtr<v3d_CEngModelPvsModelFactory> factory;
    v3d_CUtilMemStackStd mem;
};

}  // namespace
