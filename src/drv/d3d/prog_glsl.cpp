/*
 * Turns a program description into compiled vertex and pixel shaders and feeds their constant
 * registers for each draw. `Build` walks the variants, compiles each part from the text `Source`
 * assembles and keeps the first variant that succeeds, with copies of its two layouts. For a draw,
 * `SetDrawInputs` only fills the register sets held by the program; `Begin` then binds the shaders
 * and sends those sets, so it has to come second. Defines and register fills both take their
 * numbers from the same layout, which keeps shader text and uploaded values in agreement.
 */
#include "drv/d3d/prog_glsl.h"

#include <algorithm>
#include <cctype>

#include "drv/d3d/process.h"
#include "util/math/mat4x4.h"

using namespace platform::gpu;

namespace {

using Track = v3d_DrvD3dProgTrack;
using Vec4 = v3d_CUtilVec4<float>;
using Mat = v3d_CUtilMat4x4<float>;

constexpr v3d_UtilMsgDef kNoVariant{"drv_imp/directx/drv_d3d_prog.no_variant",
                                    "[0:]Direct3D: Program \"[1]\" has no variant that builds on this device."};
// Reported at the variant's own position, while `kNoVariant` uses the context's, as it speaks for
// the whole description.
constexpr v3d_UtilMsgDef kCompile{"drv_imp/directx/drv_d3d_prog.compile",
                                  "[0:]Direct3D: Program \"[1]\" does not compile its [2] part: [#3]"};

// Indexed by the value of `Track`, so the order must follow the enum: `Track::Eye` is 13 and entry
// 13 is "V3D_EYE". The assertion below compares only the sizes; two swapped names would still
// compile.
constexpr const char* kTrackDefines[] = {"V3D_PARAMS",     "V3D_WORLDVIEWPROJ", "V3D_WORLDVIEW",  "V3D_WORLDVIEW_IT",
                                         "V3D_PROJ",       "V3D_TEXMATRIX0",    "V3D_TEXMATRIX1", "V3D_TEXMATRIX2",
                                         "V3D_TEXMATRIX3", "V3D_TEXMATRIX4",    "V3D_TEXMATRIX5", "V3D_TEXMATRIX6",
                                         "V3D_TEXMATRIX7", "V3D_EYE",           "V3D_MATERIAL",   "V3D_MATERIAL_COLOR",
                                         "V3D_FOG",        "V3D_LIGHTS",        "V3D_BONES"};
static_assert(std::size(kTrackDefines) == std::size_t(Track::Count));

/// The engine matrix of a device matrix: the device's rows are the engine's columns.
Mat FromDevice(const D3DMATRIX& d) {
    Mat m;
    // The transposition moves the device's translation from row 3 into column 3: `d.m[3][0]` lands
    // in `At(0, 3)`. A row dotted with (x, y, z, 1) then gives one transformed coordinate.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.At(r, c) = d.m[c][r];
    return m;
}

Vec4 Row(const Mat& m, int r) {
    return {m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)};
}

/// The program's versions: its own or "1x1", the lowest there is.
std::string CapName(const char* kind, const v3d_CUtilStr& version) {
    // "vertprog" with version "2x0" asks for "d3d.vertprog.2x0"; with an empty version it asks for
    // "d3d.vertprog.1x1".
    return std::string("d3d.") + kind + "." + (version.IsEmpty() ? std::string("1x1") : std::string(version.View()));
}

// A variant with neither part is refused, which also covers one whose part texts could not be
// read. Only versions of parts that are present are tested.
bool IsUsable(const v3d_CDrvD3dProgVariant& v, const v3d_CDrvD3dProgEnv& env) {
    const bool vertex = !v.vertexText.IsEmpty();
    const bool pixel = !v.pixelText.IsEmpty();
    if (!vertex && !pixel) return false;
    const int effects = v3d_DrvD3dProcess().effectsLevel;
    // The levels are compared only when both are known: a variant for level 2 is refused at level
    // 1, but a negative process level filters nothing.
    if (v.effects >= 0 && effects >= 0 && effects < v.effects) return false;
    if (vertex && !env.TestCap(CapName("vertprog", v.vertVersion))) return false;
    return !pixel || env.TestCap(CapName("pixprog", v.pixVersion));
}

void AppendDefine(std::string& out, std::string_view define) {
    // Only the first equals sign splits, so "A=B=C" becomes "#define A B=C", while a bare "A"
    // becomes "#define A 1".
    const std::size_t equals = define.find('=');
    out += "#define ";
    if (equals == std::string_view::npos) {
        out += define;
        out += " 1\n";
    } else {
        out += define.substr(0, equals);
        out += ' ';
        out += define.substr(equals + 1);
        out += '\n';
    }
}

/// Puts the values into the registers from reg on, as far as the register file reaches.
void Put(v3d_CDrvD3dProgConsts& out, int registers, int reg, std::span<const Vec4> values) {
    // A layout answers -1 for a value it does not track, so callers can pass `Reg` straight in
    // without a test of their own.
    if (reg < 0) return;
    // Values past the end are dropped one by one: a matrix placed at the last register but one
    // keeps just its first two rows.
    for (std::size_t i = 0; i < values.size() && reg + int(i) < registers; ++i) {
        out.values[std::size_t(reg) + i] = values[i];
        out.set.set(std::size_t(reg) + i);
    }
}

void PutMatrix(v3d_CDrvD3dProgConsts& out, int registers, int reg, const Mat& m) {
    const Vec4 rows[4] = {Row(m, 0), Row(m, 1), Row(m, 2), Row(m, 3)};
    Put(out, registers, reg, rows);
}

/// Sends the runs of set registers.
void Send(v3d_CDrvD3dProgCtx& ctx, bool vertex, const v3d_CDrvD3dProgConsts& consts, int registers) {
    // Registers 0 to 3 and 8 set make two calls, one with 4 vectors from 0 and one with 1 vector
    // from 8. Registers without a mark are not sent, whatever `values` holds for them.
    for (int reg = 0; reg < registers;) {
        if (!consts.set[std::size_t(reg)]) {
            ++reg;
            continue;
        }
        int end = reg;
        while (end < registers && consts.set[std::size_t(end)]) ++end;
        const std::span<const Vec4> run(consts.values + reg, std::size_t(end - reg));
        if (vertex) {
            ctx.SetVertexConsts(reg, run);
        } else {
            ctx.SetPixelConsts(reg, run);
        }
        // The register at `end` is either unset or past the file, so the loop always advances.
        reg = end;
    }
}

}  // namespace

// Adds to `out` without clearing it, so the caller resets the marks first. Where blocks overlap,
// the later `Put` wins: with 10 parameters from register 0 and the world-view-projection matrix at
// 4, registers 4 to 7 end up holding the matrix.
void v3d_DrvD3dTrackConsts(const v3d_CDrvD3dProgLayout& layout, bool vertex, const v3d_CDrvD3dProgDraw& draw,
                           v3d_CDrvD3dProgConsts& out) {
    const int registers = vertex ? kDrvD3dVertexConstCount : kDrvD3dPixelConstCount;
    for (const v3d_CDrvD3dProgLayout::Fixed& f : layout.fixed) Put(out, registers, f.reg, std::span(&f.value, 1));
    Put(out, registers, layout.Reg(Track::Params), draw.params);

    const Mat worldView = FromDevice(draw.worldView);
    const Mat proj = FromDevice(draw.projection);
    // Vectors stand on the right in this form, so the projection is the left factor and the
    // world-view transform is applied first.
    PutMatrix(out, registers, layout.Reg(Track::WorldViewProj), proj.Mul(worldView));
    PutMatrix(out, registers, layout.Reg(Track::WorldView), worldView);
    // The inverse is computed only when a register asks for it. Normals need it under uneven
    // scaling: a scale of (2, 1, 1) on positions becomes (0.5, 1, 1) on normals.
    if (layout.Reg(Track::WorldViewIt) >= 0) {
        PutMatrix(out, registers, layout.Reg(Track::WorldViewIt), worldView.GetInverse().GetTransposed());
    }
    PutMatrix(out, registers, layout.Reg(Track::Proj), proj);
    for (int stage = 0; stage < 8; ++stage) {
        const int reg = layout.Reg(Track(int(Track::TexMatrix0) + stage));
        if (reg < 0) continue;
        const bool set = std::size_t(stage) < draw.texMatrices.size();
        // A tracked stage for which the draw brings no matrix gets the identity, so a shader that
        // multiplies by it leaves its coordinates unchanged.
        PutMatrix(out, registers, reg, set ? FromDevice(draw.texMatrices[std::size_t(stage)]) : Mat::Identity());
    }

    const Vec4 eye{draw.eye.x, draw.eye.y, draw.eye.z, 1};
    Put(out, registers, layout.Reg(Track::Eye), std::span(&eye, 1));
    const D3DMATERIAL9& m = draw.material;
    // The fourth component of the specular register carries the power instead of the specular
    // alpha, and that of the emission register is 0.
    const Vec4 material[4] = {{m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a},
                              {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a},
                              {m.Specular.r, m.Specular.g, m.Specular.b, m.Power},
                              {m.Emissive.r, m.Emissive.g, m.Emissive.b, 0}};
    Put(out, registers, layout.Reg(Track::Material), material);
    Put(out, registers, layout.Reg(Track::MaterialColor), std::span(&draw.materialColor, 1));
    const Vec4 fog{draw.fogColor.x, draw.fogColor.y, draw.fogColor.z, draw.fogDensity};
    Put(out, registers, layout.Reg(Track::Fog), std::span(&fog, 1));

    if (const int reg = layout.Reg(Track::Lights); reg >= 0) {
        // Starts as zeros so that slots without a light are sent as zeros instead of keeping an
        // earlier draw's light. With `lightCount` 4 and two lights, register 0 of the block holds
        // the count 2, 1 to 4 the lights, and 5 to 8 zeros.
        Vec4 lights[1 + 2 * 8] = {};
        const int count = std::min(int(draw.lights.size()), layout.lightCount);
        lights[0] = {float(count), 0, 0, 0};
        for (int i = 0; i < count; ++i) {
            const D3DLIGHT9& light = draw.lights[std::size_t(i)];
            // Every light that is not directional is passed by position, spot lights included,
            // without their cone. The shader tells the two forms apart by w: 1 for a position, 0
            // for a direction.
            const bool point = light.Type != D3DLIGHT_DIRECTIONAL;
            lights[1 + 2 * i] = point ? Vec4{light.Position.x, light.Position.y, light.Position.z, 1}
                                      : Vec4{light.Direction.x, light.Direction.y, light.Direction.z, 0};
            // The range takes the place of the diffuse alpha.
            lights[2 + 2 * i] = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Range};
        }
        Put(out, registers, reg, std::span(lights).first(std::size_t(1 + 2 * layout.lightCount)));
    }
}

v3d_CDrvD3dProgObj::v3d_CDrvD3dProgObj(v3d_CDrvD3dProgEnv* env, const v3d_CUtilStr&, const v3d_CUtilStr& name,
                                       v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes) {
    v3d_CDrvD3dProgCtx* ctx = env != nullptr ? env->GetCtx() : nullptr;
    // Without an environment or a context nothing is read or built, and `m_prog` is left as it was
    // initialised.
    if (ctx == nullptr) return;
    const v3d_CDrvD3dProgDesc description =
        v3d_DrvD3dReadProgDesc(ctx->handler.Get(), ctx->resMgr.Get(), desc, changes);
    m_prog = v3d_CDrvD3dGlslProg::Build(env, name, description);
}

v3d_CDrvD3dGlslProg::~v3d_CDrvD3dGlslProg() = default;

std::string v3d_CDrvD3dGlslProg::Source(const v3d_CDrvD3dProgVariant& variant, bool vertex) {
    const v3d_CDrvD3dProgLayout& layout = vertex ? variant.vertexConsts : variant.pixelConsts;
    std::string out = vertex ? "#define V3D_VERTEX 1\n#define V3D_CONST v3d_VsConst\n"
                             : "#define V3D_PIXEL 1\n#define V3D_CONST v3d_PsConst\n";
    for (std::size_t i = 0; i < std::size(kTrackDefines); ++i) {
        // An untracked value gets no define, so shader text can test for one with `#ifdef`. Fog at
        // register 12 gives "#define V3D_FOG 12".
        if (layout.reg[i] < 0) continue;
        out += std::string("#define ") + kTrackDefines[i] + " " + std::to_string(layout.reg[i]) + "\n";
    }
    if (layout.Reg(Track::Lights) >= 0) out += "#define V3D_LIGHT_COUNT " + std::to_string(layout.lightCount) + "\n";
    for (const v3d_CUtilStr& define : variant.defines) AppendDefine(out, define.View());
    // Each dot product takes one register as a matrix row, matching the layout `PutMatrix` writes.
    out +=
        "vec4 v3d_Mul(int reg, vec4 v) {\n"
        "    return vec4(dot(V3D_CONST[reg], v), dot(V3D_CONST[reg + 1], v), dot(V3D_CONST[reg + 2], v),\n"
        "                dot(V3D_CONST[reg + 3], v));\n"
        "}\n";
    // A bone takes three registers, so with `V3D_BONES` at 40 bone 5 starts at 55. The fourth row
    // is taken as (0, 0, 0, 1), which is why v.w is passed through.
    if (vertex && layout.Reg(Track::Bones) >= 0) {
        out += "#define V3D_BONE_COUNT " + std::to_string(layout.boneCount) +
               "\n"
               "vec4 v3d_MulBone(int bone, vec4 v) {\n"
               "    int r = V3D_BONES + 3 * bone;\n"
               "    return vec4(dot(V3D_CONST[r], v), dot(V3D_CONST[r + 1], v), dot(V3D_CONST[r + 2], v), v.w);\n"
               "}\n";
    }
    // Restarts the line count, so that compiler messages refer to lines of the part's own text and
    // not of the prelude before it.
    out += "#line 1\n";
    out += (vertex ? variant.vertexText : variant.pixelText).View();
    return out;
}

// `env` and its context must not be null; the constructor above checks both before calling. A
// context without a device gives null with no report.
v3d_CUtilPtr<v3d_CDrvD3dGlslProg> v3d_CDrvD3dGlslProg::Build(v3d_CDrvD3dProgEnv* env, const v3d_CUtilStr& name,
                                                             const v3d_CDrvD3dProgDesc& desc) {
    v3d_CDrvD3dProgCtx* ctx = env->GetCtx();
    if (!ctx->device) return {};
    for (std::size_t i = 0; i < desc.variants.size(); ++i) {
        const v3d_CDrvD3dProgVariant& v = desc.variants[i];
        if (!IsUsable(v, *env)) continue;
        v3d_CUtilPtr<v3d_CDrvD3dGlslProg> prog = new v3d_CDrvD3dGlslProg;
        bool built = true;
        std::string errors;
        if (!v.vertexText.IsEmpty()) {
            const std::string source = Source(v, true);
            v3d_DrvD3dCall(ctx->trace, "CreateVertexShader",
                           [&] { return ctx->device->CreateVertexShader(source, prog->m_vs.Out(), &errors); });
            // Success is judged by whether a shader came back. A failure is reported even when a
            // later variant goes on to build.
            if (!prog->m_vs) {
                v3d_UtilMsgError(ctx->handler, v3d_CDrvDxError(kCompile, v.info, name, "vertex", errors));
                built = false;
            }
        }
        // Skipped once the vertex part has failed, so a variant reports at most one compile error.
        if (built && !v.pixelText.IsEmpty()) {
            const std::string source = Source(v, false);
            v3d_DrvD3dCall(ctx->trace, "CreatePixelShader",
                           [&] { return ctx->device->CreatePixelShader(source, prog->m_ps.Out(), &errors); });
            if (!prog->m_ps) {
                v3d_UtilMsgError(ctx->handler, v3d_CDrvDxError(kCompile, v.info, name, "pixel", errors));
                built = false;
            }
        }
        if (!built) continue;
        prog->m_ctx = ctx;
        prog->m_vsLayout = v.vertexConsts;
        prog->m_psLayout = v.pixelConsts;
        prog->m_variant = int(i);
        const bool bones = v.vertexConsts.Reg(Track::Bones) >= 0 && v.vertexConsts.boneCount > 0;
        // Without a vertex part the flag is 1, whatever the description says. Otherwise a given
        // "vertex_flag" wins, even 0 on a part with bones, and only then do the bones decide.
        prog->m_vertexFlag = !prog->m_vs ? 1 : (desc.vertexFlag >= 0 ? desc.vertexFlag : (bones ? 1 : 0));
        return prog;
    }
    // Also reached when the description holds no variants.
    v3d_UtilMsgError(ctx->handler, v3d_CDrvDxError(kNoVariant, ctx->info, name));
    return {};
}

void v3d_CDrvD3dGlslProg::SetDrawInputs(const v3d_CDrvD3dProgDraw& draw) {
    // Clearing the marks is enough, since `Send` looks at nothing else. Without it, a draw with
    // fewer parameters than the last would send the old ones again.
    m_vsConsts.set.reset();
    m_psConsts.set.reset();
    if (m_vs) v3d_DrvD3dTrackConsts(m_vsLayout, true, draw, m_vsConsts);
    if (m_ps) v3d_DrvD3dTrackConsts(m_psLayout, false, draw, m_psConsts);
}

void v3d_CDrvD3dGlslProg::Begin() {
    // An absent part is passed as null, so a shader bound earlier does not stay current beside
    // this program's other part.
    m_ctx->SetVertexShader(m_vs.Get());
    m_ctx->SetPixelShader(m_ps.Get());
    if (m_vs) Send(*m_ctx, true, m_vsConsts, kDrvD3dVertexConstCount);
    if (m_ps) Send(*m_ctx, false, m_psConsts, kDrvD3dPixelConstCount);
}

void v3d_CDrvD3dGlslProg::End() {
    m_ctx->SetVertexShader(nullptr);
    m_ctx->SetPixelShader(nullptr);
}

// Sends at once from a local register set, leaving the one `Begin` sends untouched;
// `v3d_DrvD3dTrackConsts` does not fill the bones block. Matrices beyond `boneCount` are ignored.
void v3d_CDrvD3dGlslProg::SetBonePalette(std::span<const Mat> matrices) {
    const int reg = m_vsLayout.Reg(Track::Bones);
    if (!m_vs || reg < 0) return;
    const std::size_t count = std::min(matrices.size(), std::size_t(m_vsLayout.boneCount));
    v3d_CDrvD3dProgConsts consts;
    for (std::size_t j = 0; j < count; ++j) {
        // The 16 floats are the device's rows; the engine's row r is the device's column r.
        const float* d = matrices[j].m;
        for (int r = 0; r < 3; ++r) {
            // Row 0 takes d[0], d[4], d[8] and d[12], the last being the x translation. With the
            // block at 40, bone 2 fills registers 46 to 48.
            const Vec4 row{d[r], d[4 + r], d[8 + r], d[12 + r]};
            Put(consts, kDrvD3dVertexConstCount, reg + 3 * int(j) + r, std::span(&row, 1));
        }
    }
    Send(*m_ctx, true, consts, kDrvD3dVertexConstCount);
}
