/*
 * Builds the GLSL source of vertex and pixel shaders as plain strings; compiling them is left to
 * the caller. A text comes about in one of two ways: the caller's own program is wrapped in a
 * generated main, or a whole shader is written out from the states in a key. Either way it starts
 * with kBlocks, goes on with the declarations of its stage, and ends in v3d_FinishVertex or
 * v3d_FinishPixel, which apply the device's conventions for position, fog and alpha test. Only
 * choices that change the code come from the key; matrices, colours and light values arrive
 * through uniform blocks.
 */
#include "platform/gpu/glsl.h"

#include <initializer_list>

namespace platform::gpu {

namespace {

std::string ToText(int value) {
    return std::to_string(value);
}
std::string ToText(std::string_view text) {
    return std::string(text);
}

/// Replaces "{}" (the next argument) and "{N}" (argument N) in the pattern; "{{" and "}}" stand for
/// braces.
std::string Subst(std::string_view pattern, std::initializer_list<std::string> args) {
    // The index is not compared with args.size(), so a pattern must name only arguments that are
    // passed.
    const std::string* arg = args.begin();
    std::size_t next = 0;
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested first, otherwise "{{" would be read as the start of an
        // argument. A single "}" outside an argument is copied as it is.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
        } else if (c == '{') {
            // Needs a closing brace after every single "{". For "{12}" starting at 5, close is 8
            // and inside is the 2 characters "12".
            const std::size_t close = pattern.find('}', i);
            const std::string_view inside = pattern.substr(i + 1, close - i - 1);
            // A numbered argument leaves next alone, so "{0}" can be repeated to use one argument
            // several times.
            const std::size_t index =
                inside.empty() ? next++ : static_cast<std::size_t>(std::stoi(std::string(inside)));
            out += arg[index];
            // The loop's own increment then steps past the closing brace. Inserted text is not
            // scanned again, so braces in an argument stay as they are.
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

// Each argument becomes a string through a ToText overload: integers through the first, C strings,
// views and strings through the second.
template <class... Args>
std::string Fmt(std::string_view pattern, const Args&... args) {
    return Subst(pattern, {ToText(args)...});
}

// The literal begins directly with "#version", because GLSL lets only blanks and comments stand
// before that line. The block must keep the order and types of CommonBlockData, whose bytes it
// reads.
constexpr std::string_view kBlocks = R"(#version 330 core
layout(std140) uniform v3d_CommonBlock {
    vec4 v3d_PixelOffset;
    vec4 v3d_ClipPlane;
    vec4 v3d_FogColor;
    vec4 v3d_FogParams;
    ivec4 v3d_PixelInts;
};
)";

// Both blocks mirror TransformBlockData and LightingBlockData member for member, and the input
// locations must agree with what AttribLocationFor returns. A mat4 is read column by column, so a
// D3DMATRIX stored by rows arrives transposed, and matrix * vector here equals the device's vector
// * matrix. The offset is scaled by w to survive the perspective divide: at a width of 800 it
// moves x by 1/800, half of a pixel's 2/800. Depth 0 becomes -w and depth w stays w.
constexpr std::string_view kVertexDeclarations = R"(layout(std140) uniform v3d_TransformBlock {
    mat4 v3d_World;
    mat4 v3d_WorldView;
    mat4 v3d_Projection;
    mat4 v3d_NormalMatrix;
    mat4 v3d_WorldViewProjRows;
    mat4 v3d_TexMatrix[8];
};
layout(std140) uniform v3d_LightingBlock {
    vec4 v3d_MatDiffuse;
    vec4 v3d_MatAmbient;
    vec4 v3d_MatSpecular;
    vec4 v3d_MatEmissive;
    vec4 v3d_MatPower;
    vec4 v3d_GlobalAmbient;
    vec4 v3d_LightDiffuse[8];
    vec4 v3d_LightSpecular[8];
    vec4 v3d_LightAmbient[8];
    vec4 v3d_LightPosition[8];
    vec4 v3d_LightDirection[8];
    vec4 v3d_LightAttenuation[8];
    vec4 v3d_LightSpot[8];
};
layout(std140) uniform v3d_VsConstBlock {
    vec4 v3d_VsConst[256];
};
layout(location = 0) in vec4 v3d_Position;
layout(location = 1) in vec4 v3d_BlendWeight;
layout(location = 2) in vec4 v3d_BlendIndices;
layout(location = 3) in vec4 v3d_Normal;
layout(location = 4) in vec4 v3d_Color0;
layout(location = 5) in vec4 v3d_Color1;
layout(location = 6) in vec4 v3d_TexCoord0;
layout(location = 7) in vec4 v3d_TexCoord1;
layout(location = 8) in vec4 v3d_TexCoord2;
layout(location = 9) in vec4 v3d_TexCoord3;
layout(location = 10) in vec4 v3d_TexCoord4;
layout(location = 11) in vec4 v3d_TexCoord5;
layout(location = 12) in vec4 v3d_TexCoord6;
layout(location = 13) in vec4 v3d_TexCoord7;
layout(location = 14) in vec4 v3d_Tangent;
layout(location = 15) in vec4 v3d_Binormal;
out vec4 v3d_Diffuse;
out vec4 v3d_Specular;
out vec4 v3d_Tex[8];
out float v3d_FogDepth;
invariant gl_Position;

// Clip space of the device (y up, depth 0..1, pixel centres on whole window coordinates) into
// OpenGL's (row 0 of the frame buffer at the top, depth -1..1, pixel centres between them).
void v3d_FinishVertex(vec4 clip, vec4 planeSpace) {
    // Written as 1 when the plane is off: some implementations clip by it whether enabled or not.
    gl_ClipDistance[0] = v3d_PixelInts.w != 0 ? dot(v3d_ClipPlane, planeSpace) : 1.0;
    v3d_FogDepth = v3d_FogParams.w > 0.5 ? clip.w : clip.z / clip.w;
    gl_Position = vec4(clip.x + clip.w * v3d_PixelOffset.x, -clip.y + clip.w * v3d_PixelOffset.y,
                       2.0 * clip.z - clip.w, clip.w);
}
)";

constexpr std::string_view kPixelDeclarations = R"(layout(std140) uniform v3d_PsConstBlock {
    vec4 v3d_PsConst[224];
};
in vec4 v3d_Diffuse;
in vec4 v3d_Specular;
in vec4 v3d_Tex[8];
in float v3d_FogDepth;
layout(location = 0) out vec4 v3d_FragColor;

void v3d_FinishPixel(vec4 c) {
    int fogMode = v3d_PixelInts.x;
    if (fogMode != 0) {
        float d = v3d_FogDepth;
        float f;
        if (fogMode == 1) {
            f = exp(-v3d_FogParams.x * d);
        } else if (fogMode == 2) {
            float e = v3d_FogParams.x * d;
            f = exp(-e * e);
        } else {
            f = (v3d_FogParams.z - d) / (v3d_FogParams.z - v3d_FogParams.y);
        }
        c.rgb = mix(v3d_FogColor.rgb, c.rgb, clamp(f, 0.0, 1.0));
    }
    int func = v3d_PixelInts.y;
    if (func != 8) {
        float a = floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);
        float r = float(v3d_PixelInts.z);
        bool pass = func == 2 ? a < r
                  : func == 3 ? a == r
                  : func == 4 ? a <= r
                  : func == 5 ? a > r
                  : func == 6 ? a != r
                  : func == 7 ? a >= r
                  : false;
        if (!pass) discard;
    }
    v3d_FragColor = c;
}
)";

/// The caller's text with its own "#version" lines made comments, numbered from line 1 of source 1.
void AppendUserText(std::string& out, std::string_view text) {
    // The macro renames the caller's main, so that the generated main can set defaults before it
    // and finish the result after it.
    out += "#define main v3d_UserMain\n#line 1 1\n";
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a newline ends with the text; it still gets one below, so that
        // "#undef" starts on its own line.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        const std::size_t first = line.find_first_not_of(" \t");
        // The shared header already holds the version line, and a second one further down is an
        // error. Turning it into a comment instead of dropping it keeps the line numbers in
        // compiler messages right. A blank line has no first character, and substr would throw on
        // npos.
        if (first != std::string_view::npos && line.substr(first).starts_with("#version")) out += "//";
        out += line;
        out += '\n';
        pos = end + 1;
    }
    // Without this the generated main that follows would be renamed too.
    out += "#undef main\n";
}

// The default also covers TextureKind::None, but FixedPixelSource declares no sampler for such a
// stage.
const char* SamplerType(TextureKind kind) {
    switch (kind) {
        case TextureKind::Cube: return "samplerCube";
        case TextureKind::Volume: return "sampler3D";
        default: return "sampler2D";
    }
}

// Gives the name of a local variable in the main that FixedPixelSource writes. Only the selector
// bits decide; the modifier bits are masked off.
std::string Arg(std::uint8_t arg) {
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: return "diffuse";
        case D3DTA_TEXTURE: return "tex";
        default: return "current";
    }
}

// The operands arrive with their ".rgb" or ".a" already attached, so one function serves both
// halves of a stage. An operation without a case here yields keep, which passes the previous
// stage's value on.
std::string Op(std::uint8_t op, const std::string& a1, const std::string& a2, const std::string& keep) {
    switch (op) {
        case D3DTOP_SELECTARG1: return a1;
        case D3DTOP_SELECTARG2: return a2;
        case D3DTOP_MODULATE: return a1 + " * " + a2;
        default: return keep;
    }
}

std::string SampleExpression(int stage, const PixelStageKey& s) {
    const std::string coord = Fmt("v3d_Tex[{}]", stage);
    std::string c = coord;
    // Projection divides by the last of the counted components: for stage 0 and a count of 3 this
    // gives "(v3d_Tex[0] / v3d_Tex[0][2])". Counts 0 and 1 leave the coordinate undivided.
    if (s.projectCount >= 2) c = Fmt("({} / {}[{}])", coord, coord, s.projectCount - 1);
    switch (s.texture) {
        case TextureKind::Flat: return Fmt("texture(v3d_Sampler{}, {}.xy)", stage, c);
        // A cube map is looked up by direction, so it takes the coordinate undivided.
        case TextureKind::Cube: return Fmt("texture(v3d_Sampler{}, {}.xyz)", stage, coord);
        case TextureKind::Volume: return Fmt("texture(v3d_Sampler{}, {}.xyz)", stage, c);
        // White is neutral for a modulate: a stage without a texture that computes tex * diffuse
        // gives diffuse.
        default: return "vec4(1.0)";
    }
}

std::string MaterialColour(std::uint8_t source, const VertexKey& key, const char* material) {
    // A vertex colour is used only if the state allows it and the vertex has that colour; in all
    // other cases the material's uniform stands in.
    if (key.colorVertex) {
        if (source == D3DMCS_COLOR1 && key.hasColor0) return "v3d_Color0";
        if (source == D3DMCS_COLOR2 && key.hasColor1) return "v3d_Color1";
    }
    return material;
}

// Writes one light's share as a block of its own, so that names such as L and att can recur for
// the next light. The code reads P, N and V and adds to ambient, diffuse and specular, all of
// which FixedVertexSource must have declared before.
void AppendLight(std::string& out, int i, std::uint8_t type) {
    out += "    {\n";
    if (type == D3DLIGHT_DIRECTIONAL) {
        out += Fmt("        vec3 L = -normalize(v3d_LightDirection[{}].xyz);\n        float att = 1.0;\n", i);
    } else {
        // A vertex exactly at the light gets a zero direction instead of a division by 0. Beyond
        // the range in a.w the light gives nothing. With factors 1, 0.5, 0 and a distance of 2,
        // den is 2 and att is 0.5.
        out +=
            Fmt("        vec3 D = v3d_LightPosition[{0}].xyz - P;\n"
                "        float dist = length(D);\n"
                "        vec3 L = dist > 0.0 ? D / dist : vec3(0.0);\n"
                "        vec4 a = v3d_LightAttenuation[{0}];\n"
                "        float den = a.x + a.y * dist + a.z * dist * dist;\n"
                "        float att = dist > a.w ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n",
                i);
        if (type == D3DLIGHT_SPOT) {
            // Uses L from the text above, so it must follow it. rho is the cosine between the
            // spot's axis and the ray to the vertex: with an inner cosine of 0.9, an outer one of
            // 0.7, a falloff of 1 and rho 0.8, the light is halved.
            out +=
                Fmt("        float rho = dot(-L, normalize(v3d_LightDirection[{0}].xyz));\n"
                    "        vec4 s = v3d_LightSpot[{0}];\n"
                    "        att *= rho > s.x ? 1.0 : (rho <= s.y ? 0.0 : pow((rho - s.y) / (s.x - s.y), s.z));\n",
                    i);
        }
    }
    // Braces are doubled because this text passes through Fmt; the block's opening brace was
    // appended directly and is single. Ambient light is added even where the surface faces away,
    // while specular needs NdotL above 0 as well.
    out += Fmt(
        "        ambient += v3d_LightAmbient[{0}].rgb * att;\n"
        "        float NdotL = dot(N, L);\n"
        "        if (NdotL > 0.0) {{\n"
        "            diffuse += v3d_LightDiffuse[{0}].rgb * (NdotL * att);\n"
        "            float NdotH = dot(N, normalize(L + V));\n"
        "            if (NdotH > 0.0) specular += v3d_LightSpecular[{0}].rgb * (pow(NdotH, v3d_MatPower.x) * att);\n"
        "        }}\n"
        "    }}\n",
        i);
}

}  // namespace

std::string UserVertexSource(std::string_view text) {
    std::string out{kBlocks};
    out += kVertexDeclarations;
    AppendUserText(out, text);
    // Outputs the caller's program does not write keep these defaults. The program leaves its
    // position in gl_Position in the device's clip space; it is read back, converted and written
    // again. The clip plane is tested against that clip position, not a world position.
    out += R"(void main() {
    v3d_Diffuse = vec4(1.0);
    v3d_Specular = vec4(0.0);
    for (int i = 0; i < 8; ++i) v3d_Tex[i] = vec4(0.0, 0.0, 0.0, 1.0);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    v3d_UserMain();
    v3d_FinishVertex(gl_Position, gl_Position);
}
)";
    return out;
}

std::string UserPixelSource(std::string_view text) {
    std::string out{kBlocks};
    out += kPixelDeclarations;
    // Declared before the caller's text, which has to see the name to store its colour in it. Fog
    // and alpha test then work on the stored value.
    out += "vec4 v3d_Output;\n";
    AppendUserText(out, text);
    out += R"(void main() {
    v3d_Output = vec4(0.0, 0.0, 0.0, 1.0);
    v3d_UserMain();
    v3d_FinishPixel(v3d_Output);
}
)";
    return out;
}

// Writes the vertex shader for one combination of fixed-function states. The key's lightCount must
// not exceed 8, the size of the light arrays in the block.
std::string FixedVertexSource(const VertexKey& key) {
    std::string out{kBlocks};
    out += kVertexDeclarations;
    // The clip position is computed as a vertex program computes it from its "worldviewproj"
    // registers: the product formed once on the processor, then four dot products. Two passes over
    // one surface, one through a program and one fixed (a shadow volume's cap over a lit face), then
    // meet at the same depth, bit for bit; projecting the eye position instead rounds differently.
    out += R"(void main() {
    vec4 eye = v3d_WorldView * v3d_Position;
    vec4 clip = vec4(dot(v3d_WorldViewProjRows[0], v3d_Position), dot(v3d_WorldViewProjRows[1], v3d_Position),
                     dot(v3d_WorldViewProjRows[2], v3d_Position), dot(v3d_WorldViewProjRows[3], v3d_Position));
    vec4 world = v3d_World * v3d_Position;
)";
    // Lighting is worked out in camera space, with the eye at the origin.
    if (key.lighting) {
        out += "    vec3 P = eye.xyz;\n";
        // With a zero normal NdotL is 0 for every light, so only ambient and emissive light
        // remain.
        out += key.hasNormal ? "    vec3 N = mat3(v3d_NormalMatrix) * v3d_Normal.xyz;\n" : "    vec3 N = vec3(0.0);\n";
        // The length is tested because normalize of a zero vector is undefined.
        if (key.normalize && key.hasNormal) out += "    if (dot(N, N) > 0.0) N = normalize(N);\n";
        out += key.localViewer ? "    vec3 V = length(P) > 0.0 ? normalize(-P) : vec3(0.0, 0.0, -1.0);\n"
                               : "    vec3 V = vec3(0.0, 0.0, -1.0);\n";
        out += "    vec3 ambient = vec3(0.0);\n    vec3 diffuse = vec3(0.0);\n    vec3 specular = vec3(0.0);\n";
        for (int i = 0; i < key.lightCount; ++i) AppendLight(out, i, key.lightType[i]);
        out += Fmt("    vec4 md = {};\n", MaterialColour(key.diffuseSource, key, "v3d_MatDiffuse"));
        out += Fmt("    vec4 ma = {};\n", MaterialColour(key.ambientSource, key, "v3d_MatAmbient"));
        out += Fmt("    vec4 ms = {};\n", MaterialColour(key.specularSource, key, "v3d_MatSpecular"));
        out += Fmt("    vec4 me = {};\n", MaterialColour(key.emissiveSource, key, "v3d_MatEmissive"));
        // Alpha comes from the diffuse source alone; the lights do not change it.
        out +=
            R"(    v3d_Diffuse = vec4(clamp(me.rgb + ma.rgb * (v3d_GlobalAmbient.rgb + ambient) + md.rgb * diffuse, 0.0, 1.0), md.a);
    v3d_Specular = vec4(clamp(ms.rgb * specular, 0.0, 1.0), 0.0);
)";
    } else {
        out += key.hasColor0 ? "    v3d_Diffuse = v3d_Color0;\n" : "    v3d_Diffuse = vec4(1.0);\n";
        out += key.hasColor1 ? "    v3d_Specular = v3d_Color1;\n" : "    v3d_Specular = vec4(0.0);\n";
    }
    // All eight outputs are written, whichever of them the pixel shader reads. A set number of 8
    // or more counts as no coordinates.
    for (int i = 0; i < 8; ++i) {
        const int set = key.outputSet[i];
        const int size = set < 8 ? key.texCoordSize[set] : 0;
        if (size == 0) {
            out += Fmt("    v3d_Tex[{}] = vec4(0.0, 0.0, 0.0, 1.0);\n", i);
            continue;
        }
        const std::string input = Fmt("v3d_TexCoord{}", set);
        if (key.outputTransform[i] == 0) {
            out += Fmt("    v3d_Tex[{}] = {};\n", i, input);
            continue;
        }
        // The device feeds a texture matrix short coordinates with a 1 after the last one, so that
        // row `size` of the matrix is the translation.
        static constexpr const char* kPadded[] = {"", "vec4({0}.x, 1.0, 0.0, 0.0)", "vec4({0}.xy, 1.0, 0.0)",
                                                  "vec4({0}.xyz, 1.0)", "{0}"};
        // For output 1 fed by set 0 with two components, the line becomes "v3d_Tex[1] =
        // v3d_TexMatrix[1] * vec4(v3d_TexCoord0.xy, 1.0, 0.0);". Size 0 has left the loop by now,
        // so the first entry of kPadded is just a placeholder.
        out += Fmt("    v3d_Tex[{}] = v3d_TexMatrix[{}] * ", i, i);
        out += Fmt(kPadded[size], input);
        out += ";\n";
    }
    // The clip plane is tested against the world position here.
    out += "    v3d_FinishVertex(clip, world);\n}\n";
    return out;
}

std::string FixedPixelSource(const PixelKey& key) {
    std::string out{kBlocks};
    out += kPixelDeclarations;
    for (int s = 0; s < key.stageCount; ++s) {
        if (key.stages[s].texture != TextureKind::None) {
            // The name matters: ProgramCache::Get looks up "v3d_Sampler" plus the stage number and
            // points it at the texture unit of that number.
            out += Fmt("uniform {} v3d_Sampler{};\n", SamplerType(key.stages[s].texture), s);
        }
    }
    // current starts as the vertex colour, so stage 0 can read it as the previous result, and with
    // no stages it is the final colour.
    out += "void main() {\n    vec4 diffuse = v3d_Diffuse;\n    vec4 current = diffuse;\n    vec4 tex;\n";
    for (int s = 0; s < key.stageCount; ++s) {
        const PixelStageKey& st = key.stages[s];
        out += Fmt("    tex = {};\n", SampleExpression(s, st));
        const std::string rgb = Op(st.colorOp, Arg(st.colorArg1) + ".rgb", Arg(st.colorArg2) + ".rgb", "current.rgb");
        const std::string alpha = Op(st.alphaOp, Arg(st.alphaArg1) + ".a", Arg(st.alphaArg2) + ".a", "current.a");
        // Colour and alpha are set in one assignment, so both read current as the previous stage
        // left it. Each stage's result is clamped before the next one uses it.
        out += Fmt("    current = clamp(vec4({}, {}), 0.0, 1.0);\n", rgb, alpha);
    }
    // Specular is added after the last stage and before fog, and leaves alpha alone.
    if (key.specular) out += "    current.rgb = clamp(current.rgb + v3d_Specular.rgb, 0.0, 1.0);\n";
    out += "    v3d_FinishPixel(current);\n}\n";
    return out;
}

}  // namespace platform::gpu
