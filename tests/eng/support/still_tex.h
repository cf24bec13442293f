// Texture doubles for the tests that draw or query scenes: a still texture that shows one driver
// texture the test made, and a definition whose every graphics object shows that texture. Both
// answer an extent of 1 by 1 by 1, a length of 0 and one frame.
#pragma once

#include "comp/core/comp_obj.h"
#include "eng/interf/tex.h"
#include "util/base/ptr.h"

// Private to each test file, like every test helper.
namespace {

class StillTexGfx final : public v3d_CEngTexGfx {
public:
    explicit StillTexGfx(int driverTexId) : m_id(driverTexId) {}
    bool IsUnique() override { return false; }
    void GetExtent(int& w, int& h, int& d) override { w = h = d = 1; }
    float GetLength() override { return 0; }
    int GetFrameCount() override { return 1; }
    int GetTexId(float) override { return m_id; }
    void Goto(float) override {}
    void PlayFrom(float) override {}

private:
    int m_id;
};

class StillTexDef final : public v3d_CEngTexDef {
public:
    explicit StillTexDef(int driverTexId) : m_id(driverTexId) {}
    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv*) override { out = new StillTexGfx(m_id); }
    void GetExtent(int& w, int& h, int& d) override { w = h = d = 1; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }

private:
    int m_id;
};

}  // namespace
