/// A graphics driver for tests, shared by every layer that draws: it implements every operation of `v3d_CDrvGfxEng`,
/// draws nothing and writes each call with its arguments as one line of text ("SetBlend(2, 3)"), in call order, so that
/// a test states the expected call sequence as plain text.
///
/// Creating operations hand out ids 1, 2, ... in one sequence for all kinds; the answers of the queries
/// are the public settings below, which a test may change. Numbers are written in the "C" locale, floats
/// in the shortest form that reads back exactly; a draw record is written as the fields a driver reads.
/// Header only, in an anonymous namespace, so that every test program that includes it has its own.
#pragma once

#include <array>
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "drv/interf/gfx_eng.h"
#include "util/base/str.h"
#include "util/base/str_buf.h"
#include "util/cont/bitmap.h"

namespace {

// Each operation turns its arguments into text with the Text overloads, joins them in Record and
// appends the line to calls; operations without arguments mostly append a fixed text. Repeated
// calls are not merged, so setting the same state twice gives two lines. Apart from that list, the
// calls change only the last id handed out and the current target size.
class GfxRecorder final : public v3d_CDrvGfxEng {
public:
    /// Every call so far, oldest first.
    std::vector<std::string> calls;

    // These answers stand by themselves: SetMode records the size it is given but does not change
    // screenWidth or screenHeight.
    int samplerCount = 4;
    int stencilBits = 8;
    int screenWidth = 640;
    int screenHeight = 480;
    v3d_DrvGfxCap capFlags = v3d_DrvGfxCap::Always;
    // GetInfo hands out the address of this member, so what the tested code writes there stays
    // until someone resets it.
    v3d_CDrvGfxStats stats;
    /// What `GetPrimLimits` answers.
    int maxIndex = 2147483647;
    // The largest 32-bit int, so a draw is not split for its size unless a test lowers the limit.
    int maxPrimitives = 2147483647;
    /// What `GetProgVertFlag` answers for every program.
    int progVertFlag = 1;
    /// The capability names `TestCap` answers true for.
    std::vector<std::string> caps;
    /// Called with every draw after it is written, so that a test can read the record's arrays.
    std::function<void(const v3d_CDrvGfxDrawRec* rec, int batchId)> onPaint;
    /// What `GetScreenshot` answers: false, with out unchanged, unless a test fills out here.
    std::function<bool(v3d_CUtilBitmap& out)> onScreenshot;
    /// What `NeedsChipWorkaround` answers.
    bool chipWorkaround = false;
    /// Called by `AdjustTexSize` after it is written, so that a test can play a device's rounding.
    std::function<void(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg)> onAdjustTexSize;
    /// What `GetTexExtent` answers by id (width, height, depth); all 0 for ids not listed.
    std::map<int, std::array<int, 3>> texExtents;

    /// The calls whose text begins with prefix ("Paint(" selects every draw).
    std::vector<std::string> CallsStartingWith(std::string_view prefix) const;
    /// The text `Paint` writes for a record.
    static std::string DescribeDrawRec(const v3d_CDrvGfxDrawRec& rec);

    void Shutdown() override;
    void GetDesc(v3d_CUtilStrBuf& out) override;
    void GetDescFlags(v3d_CUtilStrBuf& out) override;
    void Command(std::string_view text) override;
    v3d_DrvGfxCap GetCapFlags() override;
    bool TestCap(std::string_view name) override;
    bool SetMode(int display, v3d_DrvGfxFlag flags, int width, int height, int depth, int frequency,
                 int multisample) override;
    v3d_CDrvGfxStats* GetInfo() override;
    int GetSamplerCount() override;
    int GetStencilBits() override;
    int CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp props, int width, int height, int depth) override;
    int CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) override;
    int CreateVideoTex(const v3d_CUtilStr& name, v3d_CDrvVideo* video) override;
    int CreateTexRaw(const v3d_CUtilStr& identifier) override;
    v3d_CUtilPtr<v3d_CUtilBitmap> GetTexBitmap(int id, int part) override;
    bool GetScreenshot(v3d_CUtilBitmap& out, int x, int y, int width, int height) override;
    void DestroyTex(int id) override;
    void SetTex(int stage, int id) override;
    void ResetTex(int firstStage) override;
    void AdjustTexSize(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg) override;
    void UpdateTex(int id, int face, int level, int width, int height, int depth,
                   std::span<const std::uint32_t> pixels) override;
    void GetTexExtent(int id, int& width, int& height, int& depth) override;
    int CreateProg(const v3d_CUtilStr& name, v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes) override;
    void DestroyProg(int id) override;
    bool IsProgValid(int id) override;
    int GetProgVertFlag(int id) override;
    void SetProgParam(std::span<const v3d_CUtilVec4<float>> values) override;
    void GetScreenSize(int& width, int& height) override;
    int GetColorBits() override;
    void EndRender() override;
    bool IsDeviceLost() override;
    bool IsMultisampled() override;
    bool NeedsChipWorkaround() override;
    void GetTargetSize(int& width, int& height) override;
    void UpdateClientSize(int target) override;
    void EndTarget() override;
    void BeginTarget(int width, int height, std::span<const v3d_CDrvGfxTexTarget> targets) override;
    void EndTargetAlt() override;
    void CopyTargetToTex(const v3d_CDrvGfxTexTarget& target) override;
    void StoreNextScreenshot() override;
    void SaveState() override;
    void RestoreState() override;
    void SetViewport(float left, float top, float right, float bottom) override;
    void SetDepthRange(float minZ, float maxZ) override;
    void Clear(const v3d_CUtilVec4<float>& colour, float depth, int stencil) override;
    void SetCullMode(v3d_DrvGfxCull mode) override;
    void SetTexAddress(int stage, v3d_DrvGfxAddress u, v3d_DrvGfxAddress v, v3d_DrvGfxAddress w) override;
    void SetTexFilter(int stage, v3d_DrvGfxFilter minFilter, v3d_DrvGfxFilter magFilter) override;
    void SetDepthFunc(v3d_DrvGfxCompare compare) override;
    void SetDepthWrite(bool on) override;
    void SetAlphaWrite(bool on) override;
    void SetDepthTest(bool on) override;
    void SetStencil(int readMask, int ref, v3d_DrvGfxCompare frontFunc, v3d_DrvGfxCompare backFunc, int writeMask,
                    v3d_DrvGfxStencilOp frontFail, v3d_DrvGfxStencilOp frontDepthFail, v3d_DrvGfxStencilOp frontPass,
                    v3d_DrvGfxStencilOp backFail, v3d_DrvGfxStencilOp backDepthFail,
                    v3d_DrvGfxStencilOp backPass) override;
    void SetAlphaTest(v3d_DrvGfxCompare compare, float ref) override;
    void SetBlend(v3d_DrvGfxBlend src, v3d_DrvGfxBlend dst) override;
    void SetFillMode(v3d_DrvGfxFill mode) override;
    void SetPaintExt(float ext) override;
    void SetEyeValues(const v3d_CUtilVec3<float>& values) override;
    void SetDepthBias(int bias) override;
    void BeginVisibTest() override;
    int EndVisibTest() override;
    bool PollVisibTest(int id) override;
    bool GetVisibTestResult(int id, bool flush) override;
    void ClearFog() override;
    void EnableFog(bool on) override;
    void SetFog(float density, const v3d_CUtilVec3<float>& colour) override;
    void SetTransf(v3d_DrvGfxTransf kind, int index, const v3d_CUtilMat4x4<float>& m) override;
    void ResetTransf(v3d_DrvGfxTransf kind, int index) override;
    void SetClipPlane(const v3d_CUtilVec4<float>& plane) override;
    void ClearLights() override;
    void SetLights(std::span<const v3d_CDrvGfxLight> lights) override;
    void SetMaterial(const v3d_CUtilVec3<float>& ambient, const v3d_CUtilVec3<float>& diffuse,
                     const v3d_CUtilVec3<float>& specular, const v3d_CUtilVec3<float>& emission, float specularPower,
                     float alpha) override;
    void SetMaterialColor(const v3d_CUtilVec4<float>& colour) override;
    void GetPrimLimits(int& maxIndex, int& maxPrimitives) override;
    int CreateBatch(const v3d_CDrvGfxDrawRec& rec) override;
    void DestroyBatch(int id) override;
    bool IsBatchValid(int id) override;
    void Paint(const v3d_CDrvGfxDrawRec* rec, int batchId) override;

    // Overloads for one argument each, chosen by its static type. An argument of a new type needs
    // its own overload here, or a conversion at the call.
    static std::string Text(int v) { return std::to_string(v); }
    // Separate from int so that a flag reads as true or false and not as 1 or 0.
    static std::string Text(bool v) { return v ? "true" : "false"; }
    static std::string Text(float v) {
        // The shortest form of a float needs well under 32 characters, even with sign and
        // exponent, so the result of the conversion is not checked.
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        // The conversion writes no terminating zero, so the string is built from the range up to
        // end.
        return std::string(buf, end);
    }
    // Enumerations are written as their number, so a value without a name is recorded too, and
    // expected lines use numbers as well.
    template <class E>
    requires std::is_enum_v<E>
    static std::string Text(E v) { return Text(int(v)); }
    // Taken as it is, without quotes, for text that is already put together, such as a described
    // draw record or a bracketed list. Names and commands arrive as other string types and are
    // quoted.
    static std::string Text(const std::string& v) { return v; }
    // Without this overload a character pointer would choose the bool version, because that
    // built-in conversion is preferred to making a std::string.
    static std::string Text(const char* v) { return v; }
    // Quotes show where a name begins and ends, so an empty one appears as "". A quote character
    // inside the text is not escaped.
    static std::string Text(const v3d_CUtilStr& v) { return "\"" + std::string(v.GetChars()) + "\""; }
    static std::string Text(std::string_view v) { return "\"" + std::string(v) + "\""; }
    // The parts are separated by spaces, which leaves the comma to separate the arguments of a
    // call: (1 0 0.5).
    static std::string Text(const v3d_CUtilVec3<float>& v) {
        return "(" + Text(v.x) + " " + Text(v.y) + " " + Text(v.z) + ")";
    }
    static std::string Text(const v3d_CUtilVec4<float>& v) {
        return "(" + Text(v.x) + " " + Text(v.y) + " " + Text(v.z) + " " + Text(v.w) + ")";
    }
    // Writes the 16 values in the order they are stored, without arranging them by rows or
    // columns.
    static std::string Text(const v3d_CUtilMat4x4<float>& m) {
        std::string s = "[";
        for (int i = 0; i < 16; ++i) s += (i == 0 ? "" : " ") + Text(m.m[i]);
        return s + "]";
    }

private:
    // Counts up before returning, so the first id is 1 and 0 is not handed out.
    int NextId() { return ++m_lastId; }
    // Builds "op(a, b)" from the arguments in the order given; with none it gives "op()". The
    // arguments are turned into text at once, so changing an output parameter afterwards does not
    // alter the line.
    template <class... A>
    void Record(const char* op, const A&... args) {
        std::string line = op;
        line += "(";
        // The fold below runs from left to right, so this is true for the first argument alone and
        // each later one gets a comma in front: 3 and 7 give "3, 7".
        bool first = true;
        ((line += (first ? "" : ", ") + Text(args), first = false), ...);
        calls.push_back(line + ")");
    }

    // Shared by textures, programs, batches and visibility tests. Destroying something does not
    // give its id back.
    int m_lastId = 0;
    // Starts with the same numbers as the default screen size but is kept apart from it, so a test
    // that changes screenWidth does not change this.
    int m_targetWidth = 640;
    int m_targetHeight = 480;
};

// Returns copies in call order, which stay as they are when more calls follow. Include the bracket
// in the prefix: "SetTex(" leaves out SetTexAddress and SetTexFilter, which "SetTex" would also
// select.
inline std::vector<std::string> GfxRecorder::CallsStartingWith(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (std::string_view(call).starts_with(prefix)) found.push_back(call);
    }
    return found;
}

// A nameless record with program 3, primitive 4, 24 vertices, 36 indices of type 1 and one stream
// gives {prog=3 prim=4 vtx=0+24 idx=0+36 indices=36/1 streams=[0:0/2/12]}. Ranges are written as
// first+count, and a stream as semantic:set/type/stride.
inline std::string GfxRecorder::DescribeDrawRec(const v3d_CDrvGfxDrawRec& rec) {
    std::string s = "{";
    // Left out when null, so a nameless record starts with prog.
    if (rec.name != nullptr) s += std::string("name=") + rec.name + " ";
    s += "prog=" + Text(rec.progId) + " prim=" + Text(rec.prim) + " vtx=" + Text(rec.vertexRange.first) + "+" +
         Text(rec.vertexRange.count) + " idx=" + Text(rec.indexRange.first) + "+" + Text(rec.indexRange.count) +
         " indices=" + Text(rec.indices.count) + "/" + Text(rec.indices.elems.type);
    // The palette and the sub-draws appear only when present, so the lines of simple draws stay
    // short. For sub-draws the length of the table decides, not the range printed.
    if (rec.palette.count > 0) s += " palette=" + Text(rec.palette.count);
    if (rec.subDrawTableLength > 0) s += " subdraws=" + Text(rec.subDraws.first) + "+" + Text(rec.subDraws.count);
    s += " streams=[";
    bool first = true;
    for (const v3d_CDrvGfxStream& st : rec.streams) {
        // The source is shown only by whether there is one. Its address would differ between runs
        // and could not be put into an expected line.
        s += (first ? "" : " ") + Text(st.semantic) + ":" + Text(st.setIndex) + "/" + Text(st.type) + "/" +
             Text(st.stride) + (st.source != nullptr ? "/static" : "");
        first = false;
    }
    return s + "]}";
}

inline void GfxRecorder::Shutdown() {
    calls.push_back("Shutdown()");
}

inline void GfxRecorder::GetDesc(v3d_CUtilStrBuf& out) {
    calls.push_back("GetDesc()");
    out.Append("Recorder");
}

inline void GfxRecorder::GetDescFlags(v3d_CUtilStrBuf&) {
    calls.push_back("GetDescFlags()");
}

inline void GfxRecorder::Command(std::string_view text) {
    Record("Command", text);
}

inline v3d_DrvGfxCap GfxRecorder::GetCapFlags() {
    calls.push_back("GetCapFlags()");
    return capFlags;
}

// Compares whole names with their letter case. The question is recorded whatever the answer is.
inline bool GfxRecorder::TestCap(std::string_view name) {
    Record("TestCap", name);
    for (const std::string& cap : caps)
        if (cap == name) return true;
    return false;
}

// Accepts every mode. After a request for 1024 by 768, GetScreenSize still answers 640 by 480
// unless the test changes the settings.
inline bool GfxRecorder::SetMode(int display, v3d_DrvGfxFlag flags, int width, int height, int depth, int frequency,
                                 int multisample) {
    Record("SetMode", display, flags, width, height, depth, frequency, multisample);
    return true;
}

inline v3d_CDrvGfxStats* GfxRecorder::GetInfo() {
    calls.push_back("GetInfo()");
    return &stats;
}

inline int GfxRecorder::GetSamplerCount() {
    calls.push_back("GetSamplerCount()");
    return samplerCount;
}

inline int GfxRecorder::GetStencilBits() {
    calls.push_back("GetStencilBits()");
    return stencilBits;
}

inline int GfxRecorder::CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp props, int width, int height, int depth) {
    // The id is not part of the recorded line; a test takes it from the return value or counts the
    // creating calls. A texture, a program and a batch made in that order get 1, 2 and 3.
    const int id = NextId();
    Record("CreateTex", name, props, width, height, depth);
    return id;
}

inline int GfxRecorder::CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) {
    const int id = NextId();
    // Records only whether a stream was given. It is not read, so its position stays where it was.
    Record("CreateTexStream", name, stream != nullptr);
    return id;
}

inline int GfxRecorder::CreateVideoTex(const v3d_CUtilStr& name, v3d_CDrvVideo* video) {
    const int id = NextId();
    Record("CreateVideoTex", name, video != nullptr);
    return id;
}

inline int GfxRecorder::CreateTexRaw(const v3d_CUtilStr& identifier) {
    const int id = NextId();
    Record("CreateTexRaw", identifier);
    return id;
}

inline v3d_CUtilPtr<v3d_CUtilBitmap> GfxRecorder::GetTexBitmap(int id, int part) {
    Record("GetTexBitmap", id, part);
    // There are no texels behind an id, so callers get a null pointer for every texture and part.
    return nullptr;
}

inline bool GfxRecorder::GetScreenshot(v3d_CUtilBitmap& out, int x, int y, int width, int height) {
    // The bitmap's size is written before the callback can fill it, so the line shows the size the
    // caller passed in.
    Record("GetScreenshot", out.GetWidth(), out.GetHeight(), x, y, width, height);
    // The test for a callback is needed because calling an empty std::function throws.
    return onScreenshot ? onScreenshot(out) : false;
}

inline void GfxRecorder::DestroyTex(int id) {
    Record("DestroyTex", id);
}

inline void GfxRecorder::SetTex(int stage, int id) {
    Record("SetTex", stage, id);
}

inline void GfxRecorder::ResetTex(int firstStage) {
    Record("ResetTex", firstStage);
}

inline void GfxRecorder::AdjustTexSize(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg) {
    // Written before the callback changes the sizes, so the line holds what was asked for. Without
    // a callback the sizes go back unchanged.
    Record("AdjustTexSize", width, height, depth, props, sizeArg);
    if (onAdjustTexSize) onAdjustTexSize(width, height, depth, props, sizeArg);
}

inline void GfxRecorder::UpdateTex(int id, int face, int level, int width, int height, int depth,
                                   std::span<const std::uint32_t> pixels) {
    // Only the number of pixels is recorded. The cast to int is needed because a std::size_t would
    // fit the int, bool and float overloads equally well and not compile.
    Record("UpdateTex", id, face, level, width, height, depth, int(pixels.size()));
}

inline void GfxRecorder::GetTexExtent(int id, int& width, int& height, int& depth) {
    Record("GetTexExtent", id);
    // Cleared first, so an id without an entry answers 0 by 0 by 0. Creating a texture adds no
    // entry; a test has to list the sizes it needs.
    width = height = depth = 0;
    if (const auto it = texExtents.find(id); it != texExtents.end()) {
        width = it->second[0];
        height = it->second[1];
        depth = it->second[2];
    }
}

inline int GfxRecorder::CreateProg(const v3d_CUtilStr& name, v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes) {
    const int id = NextId();
    // The description and the change list appear only as given or not given. Neither is used, so
    // every program gets an id and no watcher is attached.
    Record("CreateProg", name, desc != nullptr, changes != nullptr);
    return id;
}

inline void GfxRecorder::DestroyProg(int id) {
    Record("DestroyProg", id);
}

inline bool GfxRecorder::IsProgValid(int id) {
    Record("IsProgValid", id);
    // Holds for each id handed out so far, whatever kind it was for: after three creations 1 to 3
    // are valid, 0 and 4 are not. DestroyProg does not change the answer.
    return id > 0 && id <= m_lastId;
}

inline int GfxRecorder::GetProgVertFlag(int id) {
    Record("GetProgVertFlag", id);
    return progVertFlag;
}

inline void GfxRecorder::SetProgParam(std::span<const v3d_CUtilVec4<float>> values) {
    std::string list;
    // The list is empty only before the first value, since every value gives some text, so that
    // decides about the space. Two values give "[(1 0 0 1) (0 1 0 1)]" and none gives "[]".
    for (const v3d_CUtilVec4<float>& v : values) list += (list.empty() ? "" : " ") + Text(v);
    Record("SetProgParam", "[" + list + "]");
}

inline void GfxRecorder::GetScreenSize(int& width, int& height) {
    Record("GetScreenSize");
    width = screenWidth;
    height = screenHeight;
}

inline int GfxRecorder::GetColorBits() {
    calls.push_back("GetColorBits()");
    // Fixed, unlike the sizes above, which a test can set.
    return 32;
}

inline void GfxRecorder::EndRender() {
    calls.push_back("EndRender()");
}

inline bool GfxRecorder::IsDeviceLost() {
    calls.push_back("IsDeviceLost()");
    return false;
}

inline bool GfxRecorder::IsMultisampled() {
    calls.push_back("IsMultisampled()");
    return false;
}

inline bool GfxRecorder::NeedsChipWorkaround() {
    calls.push_back("NeedsChipWorkaround()");
    return chipWorkaround;
}

inline void GfxRecorder::GetTargetSize(int& width, int& height) {
    Record("GetTargetSize");
    // The size from the last BeginTarget that named a target, or 0 by 0 once that target has been
    // ended.
    width = m_targetWidth;
    height = m_targetHeight;
}

inline void GfxRecorder::UpdateClientSize(int target) {
    Record("UpdateClientSize", target);
}

inline void GfxRecorder::EndTarget() {
    calls.push_back("EndTarget()");
    // The size goes to 0 and not back to the screen's, so it stays 0 until BeginTarget names a
    // target again.
    m_targetWidth = m_targetHeight = 0;
}

// A target is written as texture/face, with /level added only when the level is not negative:
// textures 5 and 6, the second at level 2, give BeginTarget(256, 256, [5/0 6/0/2]).
inline void GfxRecorder::BeginTarget(int width, int height, std::span<const v3d_CDrvGfxTexTarget> targets) {
    std::string list;
    for (const v3d_CDrvGfxTexTarget& t : targets)
        list +=
            (list.empty() ? "" : " ") + Text(t.texId) + "/" + Text(t.face) + (t.level >= 0 ? "/" + Text(t.level) : "");
    Record("BeginTarget", width, height, "[" + list + "]");
    // With an empty list the call is recorded but the target size remains what it was.
    if (!targets.empty()) {
        m_targetWidth = width;
        m_targetHeight = height;
    }
}

inline void GfxRecorder::EndTargetAlt() {
    calls.push_back("EndTargetAlt()");
    // Has the same effect on the size as EndTarget; only the recorded name tells a test which of
    // the two was called.
    m_targetWidth = m_targetHeight = 0;
}

inline void GfxRecorder::CopyTargetToTex(const v3d_CDrvGfxTexTarget& target) {
    // A negative level is left out here as well, so the line has two arguments or three: (5, 0) or
    // (5, 0, 2).
    if (target.level >= 0)
        Record("CopyTargetToTex", target.texId, target.face, target.level);
    else
        Record("CopyTargetToTex", target.texId, target.face);
}

inline void GfxRecorder::StoreNextScreenshot() {
    calls.push_back("StoreNextScreenshot()");
}

inline void GfxRecorder::SaveState() {
    calls.push_back("SaveState()");
}

// Nothing is restored, not even the target size, because SaveState keeps nothing but its line.
inline void GfxRecorder::RestoreState() {
    calls.push_back("RestoreState()");
}

inline void GfxRecorder::SetViewport(float left, float top, float right, float bottom) {
    Record("SetViewport", left, top, right, bottom);
}

inline void GfxRecorder::SetDepthRange(float minZ, float maxZ) {
    Record("SetDepthRange", minZ, maxZ);
}

inline void GfxRecorder::Clear(const v3d_CUtilVec4<float>& colour, float depth, int stencil) {
    // The colour counts as one argument, so clearing to opaque black at depth 1 with stencil 0
    // reads Clear((0 0 0 1), 1, 0).
    Record("Clear", colour, depth, stencil);
}

inline void GfxRecorder::SetCullMode(v3d_DrvGfxCull mode) {
    Record("SetCullMode", mode);
}

inline void GfxRecorder::SetTexAddress(int stage, v3d_DrvGfxAddress u, v3d_DrvGfxAddress v, v3d_DrvGfxAddress w) {
    Record("SetTexAddress", stage, u, v, w);
}

inline void GfxRecorder::SetTexFilter(int stage, v3d_DrvGfxFilter minFilter, v3d_DrvGfxFilter magFilter) {
    Record("SetTexFilter", stage, minFilter, magFilter);
}

inline void GfxRecorder::SetDepthFunc(v3d_DrvGfxCompare compare) {
    Record("SetDepthFunc", compare);
}

inline void GfxRecorder::SetDepthWrite(bool on) {
    Record("SetDepthWrite", on);
}

inline void GfxRecorder::SetAlphaWrite(bool on) {
    Record("SetAlphaWrite", on);
}

inline void GfxRecorder::SetDepthTest(bool on) {
    Record("SetDepthTest", on);
}

inline void GfxRecorder::SetStencil(int readMask, int ref, v3d_DrvGfxCompare frontFunc, v3d_DrvGfxCompare backFunc,
                                    int writeMask, v3d_DrvGfxStencilOp frontFail, v3d_DrvGfxStencilOp frontDepthFail,
                                    v3d_DrvGfxStencilOp frontPass, v3d_DrvGfxStencilOp backFail,
                                    v3d_DrvGfxStencilOp backDepthFail, v3d_DrvGfxStencilOp backPass) {
    // Eleven numbers in parameter order. The write mask comes fifth, after both compare functions
    // and not next to the read mask, followed by the three front operations and the three back
    // ones.
    Record("SetStencil", readMask, ref, frontFunc, backFunc, writeMask, frontFail, frontDepthFail, frontPass, backFail,
           backDepthFail, backPass);
}

inline void GfxRecorder::SetAlphaTest(v3d_DrvGfxCompare compare, float ref) {
    Record("SetAlphaTest", compare, ref);
}

inline void GfxRecorder::SetBlend(v3d_DrvGfxBlend src, v3d_DrvGfxBlend dst) {
    Record("SetBlend", src, dst);
}

inline void GfxRecorder::SetFillMode(v3d_DrvGfxFill mode) {
    Record("SetFillMode", mode);
}

inline void GfxRecorder::SetPaintExt(float ext) {
    Record("SetPaintExt", ext);
}

inline void GfxRecorder::SetEyeValues(const v3d_CUtilVec3<float>& values) {
    Record("SetEyeValues", values);
}

inline void GfxRecorder::SetDepthBias(int bias) {
    Record("SetDepthBias", bias);
}

inline void GfxRecorder::BeginVisibTest() {
    calls.push_back("BeginVisibTest()");
}

inline int GfxRecorder::EndVisibTest() {
    // Takes its id from the common sequence, so a visibility test between two textures moves the
    // second texture's id up by one. Whether BeginVisibTest came before is not checked.
    const int id = NextId();
    calls.push_back("EndVisibTest()");
    return id;
}

inline bool GfxRecorder::PollVisibTest(int id) {
    Record("PollVisibTest", id);
    // The result is ready at the first question for any id, so code that waits for it does not
    // loop.
    return true;
}

inline bool GfxRecorder::GetVisibTestResult(int id, bool flush) {
    Record("GetVisibTestResult", id, flush);
    // Answers true for any id, with or without flush.
    return true;
}

inline void GfxRecorder::ClearFog() {
    calls.push_back("ClearFog()");
}

inline void GfxRecorder::EnableFog(bool on) {
    Record("EnableFog", on);
}

inline void GfxRecorder::SetFog(float density, const v3d_CUtilVec3<float>& colour) {
    Record("SetFog", density, colour);
}

inline void GfxRecorder::SetTransf(v3d_DrvGfxTransf kind, int index, const v3d_CUtilMat4x4<float>& m) {
    // Writes the whole matrix, so an expected line needs all 16 values; a test interested in the
    // kind alone can select by the start of the line.
    Record("SetTransf", kind, index, m);
}

inline void GfxRecorder::ResetTransf(v3d_DrvGfxTransf kind, int index) {
    Record("ResetTransf", kind, index);
}

inline void GfxRecorder::SetClipPlane(const v3d_CUtilVec4<float>& plane) {
    Record("SetClipPlane", plane);
}

inline void GfxRecorder::ClearLights() {
    calls.push_back("ClearLights()");
}

// The parts of a light follow each other without a space, and spaces separate the lights. With
// three-part positions and colours, one light gives SetLights([(0 1 0)(1 1 1)10]).
inline void GfxRecorder::SetLights(std::span<const v3d_CDrvGfxLight> lights) {
    std::string list;
    for (const v3d_CDrvGfxLight& l : lights)
        list += (list.empty() ? "" : " ") + Text(l.position) + Text(l.colour) + Text(l.range);
    Record("SetLights", "[" + list + "]");
}

inline void GfxRecorder::SetMaterial(const v3d_CUtilVec3<float>& ambient, const v3d_CUtilVec3<float>& diffuse,
                                     const v3d_CUtilVec3<float>& specular, const v3d_CUtilVec3<float>& emission,
                                     float specularPower, float alpha) {
    Record("SetMaterial", ambient, diffuse, specular, emission, specularPower, alpha);
}

inline void GfxRecorder::SetMaterialColor(const v3d_CUtilVec4<float>& colour) {
    Record("SetMaterialColor", colour);
}

inline void GfxRecorder::GetPrimLimits(int& maxIndex, int& maxPrimitives) {
    Record("GetPrimLimits");
    // The parameters hide the members of the same name, so this-> is needed; without it each
    // parameter would be assigned to itself and the caller would get no limits.
    maxIndex = this->maxIndex;
    maxPrimitives = this->maxPrimitives;
}

inline int GfxRecorder::CreateBatch(const v3d_CDrvGfxDrawRec& rec) {
    const int id = NextId();
    // The record is described now and not kept. A later Paint with this id shows only the number,
    // so a test that cares about the contents reads them from this line.
    Record("CreateBatch", DescribeDrawRec(rec));
    return id;
}

inline void GfxRecorder::DestroyBatch(int id) {
    Record("DestroyBatch", id);
}

inline bool GfxRecorder::IsBatchValid(int id) {
    Record("IsBatchValid", id);
    // The same range test as for programs, over the same sequence, so an id that belongs to a
    // texture also answers true.
    return id > 0 && id <= m_lastId;
}

inline void GfxRecorder::Paint(const v3d_CDrvGfxDrawRec* rec, int batchId) {
    // A draw without a record, as for a stored batch, is written as Paint(null, 7). The
    // std::string around "null" gives both branches one type and keeps the word unquoted.
    Record("Paint", rec != nullptr ? DescribeDrawRec(*rec) : std::string("null"), batchId);
    // Runs before Paint returns, while the caller's arrays are still in place. The record may be
    // null, so a callback that reads it has to check first.
    if (onPaint) onPaint(rec, batchId);
}

}  // namespace
