/// The shader programs of the Direct3D driver as the engine sees them: the program object that the
/// program table holds under an id, and the compiled program behind it.
///
/// A program object exists from `CreateProg` to `DestroyProg` whether or not its program compiled;
/// `IsValid` tells which, and `GetProg` is null for one that did not. The engine's table and its
/// current-program slot hold counted references.
///
/// A draw with a program: `SetDrawInputs` hands it what it tracks of the draw (matrices, parameters,
/// lights, material, fog; docs/shader_programs.md), `Begin` makes it current, each group of a skinned
/// draw gives it its palette with `SetBonePalette`, and `End` stops it being current.
#pragma once

#include <span>

#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/mat4x4.h"

class v3d_CDrvD3dProgEnv;
class v3d_CUtilNotifyStore;
class v3d_CUtilQlmChunk;
struct v3d_CDrvD3dProgDraw;

/// A compiled program: an optional vertex part and an optional pixel part.
class v3d_CDrvD3dProg : public v3d_CUtilPtrBase {
public:
    ~v3d_CDrvD3dProg() override;

    virtual bool HasVertexProg() const = 0;
    /// The vertex part's flag for the renderer (bit 0 clear: skin on the processor); 1 without one.
    virtual int GetVertexFlag() const = 0;
    /// Loads the matrices (device row-vector form: the 16 floats of a `D3DMATRIX`) as the vertex
    /// part's bone palette, as many as it holds; nothing without a vertex part.
    virtual void SetBonePalette(std::span<const v3d_CUtilMat4x4<float>> matrices) = 0;
    /// What the draw about to be made gives the program (drv/d3d/prog_draw.h); called before `Begin`
    /// at every draw. Nothing by default.
    virtual void SetDrawInputs(const v3d_CDrvD3dProgDraw&) {}
    /// Makes the program current on the device, and stops it being current.
    virtual void Begin() = 0;
    virtual void End() = 0;
};

class v3d_CDrvD3dProgObj : public v3d_CUtilPtrBase {
public:
    explicit v3d_CDrvD3dProgObj(v3d_CDrvD3dProg* prog = nullptr) : m_prog(prog) {}
    /// The program the description chunk describes, built on the environment (drv/d3d/prog_glsl.h);
    /// one that does not build is reported and leaves the object invalid. Files the program reads
    /// are added to the change store when one is given.
    v3d_CDrvD3dProgObj(v3d_CDrvD3dProgEnv* env, const v3d_CUtilStr& info, const v3d_CUtilStr& name,
                       v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes = nullptr);
    ~v3d_CDrvD3dProgObj() override;

    bool IsValid() const { return m_prog != nullptr; }
    /// Null for a program that did not compile; null-safe on a null object.
    static v3d_CDrvD3dProg* GetProg(const v3d_CDrvD3dProgObj* obj) {
        return obj != nullptr ? obj->m_prog.Get() : nullptr;
    }

private:
    v3d_CUtilPtr<v3d_CDrvD3dProg> m_prog;
};
