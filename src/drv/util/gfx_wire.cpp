/*
 * Wraps a graphics driver, passes drawing on to it and paints the same geometry again as white
 * lines on top. Paint forwards a record and, while wires are on, copies its positions and indices
 * into a queue together with the viewport, projection and view of that moment. DrawWirePass
 * replays the queue just before the render target ends or changes, then empties it. The queue and
 * the copies it points to live in one frame of a private memory stack, which StartQueue renews.
 * The plain calls go straight to the wrapped driver.
 */
#include "drv/util/gfx_wire.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "frm/actor/cmd_table.h"
#include "util/base/msg.h"
#include "util/base/str_buf.h"
#include "util/cont/bitmap.h"

namespace {

constexpr v3d_UtilMsgDef kNoTarget{"drv/util/drv_util_gfxwire.no_target", "No target defined for wire gfx driver."};

/// The stream a wire copy takes its positions from: the last three-float position stream.
const v3d_CDrvGfxStream* PositionStream(const v3d_CDrvGfxDrawRec& rec) {
    // A later match overrides an earlier one; null when there are no positions in this format, and
    // then the record gets no wires.
    const v3d_CDrvGfxStream* found = nullptr;
    for (const v3d_CDrvGfxStream& stream : rec.streams)
        if (stream.semantic == v3d_DrvGfxSemantic::Position && stream.type == v3d_DrvGfxElem::Float3) found = &stream;
    return found;
}

bool IsRangeWithin(const v3d_CDrvGfxRange& range, std::int64_t length) {
    // The sum is taken in 64 bits, since two large ints could overflow. For a length of 100, a
    // first of 80 with a count of 20 passes, and 90 with 20, which reaches 110, does not.
    return range.first >= 0 && range.count >= 0 && std::int64_t(range.first) + range.count <= length;
}

/// Whether the record's positions and 32-bit indices are there and its ranges stay inside its arrays.
bool CanCopy(const v3d_CDrvGfxDrawRec& rec, const v3d_CDrvGfxStream* positions) {
    if (positions == nullptr || positions->data == nullptr || positions->stride < 0) return false;
    const v3d_CDrvGfxIntElems& indices = rec.indices.elems;
    // Queue reads the indices through a 32-bit pointer, so a record with another index format is
    // left without wires.
    if (indices.type != v3d_DrvGfxElem::UInt32 || indices.elemSize != 4 || indices.data == nullptr) return false;
    if (!IsRangeWithin(rec.indexRange, rec.indices.count)) return false;
    // A vertex array length of zero or less sets no limit here; the range is then checked only for
    // negative values.
    if (!IsRangeWithin(rec.vertexRange, rec.vertexArrayLength > 0 ? rec.vertexArrayLength : INT64_MAX)) return false;
    return true;
}

}  // namespace

v3d_CDrvUtilGfxWire::v3d_CDrvUtilGfxWire(v3d_CDrvGfxEng* target)
    : m_target(target), m_memStack(new v3d_CUtilMemStackStd) {
    if (!m_target) v3d_UtilMsgThrow(kNoTarget);
    // Queue allocates from an open frame, so the first one is opened here; StartQueue later closes
    // and reopens it.
    m_memStack->BeginFrame();
}

v3d_CDrvUtilGfxWire::~v3d_CDrvUtilGfxWire() = default;

// Queueing and drawing the overlay

void v3d_CDrvUtilGfxWire::Queue(const v3d_CDrvGfxDrawRec& rec) {
    const v3d_CDrvGfxStream* positions = PositionStream(rec);
    // A record that cannot be copied is dropped without a report and loses only its wires.
    if (!CanCopy(rec, positions)) return;
    const int firstVertex = rec.vertexRange.first;
    const int vertexCount = rec.vertexRange.count;
    const int indexCount = rec.indexRange.count;
    const auto* sourceIndices = static_cast<const std::uint32_t*>(rec.indices.elems.data) + rec.indexRange.first;

    v3d_CUtilMemStack& stack = *m_memStack;
    auto* indices = stack.AllocItems<std::uint32_t>(indexCount);
    for (int i = 0; i < indexCount; ++i) {
        // The copy holds only the vertices of the range, so indices are shifted to start at zero.
        // With a first vertex of 100 and a count of 4, index 102 becomes 2, while 99 gives -1 and
        // 104 gives 4, both out of range. The 64-bit step keeps a large unsigned index from
        // turning negative.
        const std::int64_t rebased = std::int64_t(sourceIndices[i]) - firstVertex;
        // A copy that named vertices it does not hold would make the target read past it.
        if (rebased < 0 || rebased >= vertexCount) return;
        indices[i] = std::uint32_t(rebased);
    }
    auto* coords = stack.AllocItems<float>(3 * vertexCount);
    const auto* source = static_cast<const std::byte*>(positions->data);
    // Positions may sit among other vertex data; the copy packs them. With a stride of 32 and a
    // first vertex of 100, vertex 2 is read at byte 3264 and written at float 6. The byte copy
    // asks for no alignment of the source.
    for (int v = 0; v < vertexCount; ++v)
        std::memcpy(coords + 3 * v, source + std::ptrdiff_t(firstVertex + v) * positions->stride, 3 * sizeof(float));

    auto* stream = stack.AllocItems<v3d_CDrvGfxStream>(1);
    std::construct_at(stream);
    stream->type = v3d_DrvGfxElem::Float3;
    stream->stride = 3 * sizeof(float);
    stream->data = coords;
    stream->semantic = v3d_DrvGfxSemantic::Position;

    // The new record refers to the copies made above and not to the caller's arrays, which may
    // change or go away before the pass.
    auto* wire = stack.AllocItems<v3d_CDrvGfxDrawRec>(1);
    std::construct_at(wire);
    // The primitive type stays as it was; the lines come from the fill mode set in SetWireState.
    wire->prim = rec.prim;
    wire->streams = {stream, 1};
    wire->vertexArrayLength = vertexCount;
    wire->vertexRange = {0, vertexCount};
    wire->indices.Set(std::span<const std::uint32_t>(indices, std::size_t(indexCount)));
    wire->indexRange = {0, indexCount};

    auto* entry = stack.AllocItems<Entry>(1);
    // The pass runs later, when the viewport and matrices may have moved on, so each entry carries
    // those its record was painted with.
    std::construct_at(entry, Entry{m_viewport, m_projection, m_view, wire});
    m_queue.PushBack(stack, entry);
}

// Replaces the states left by the last normal draw that could hide or tint the lines. The calls go
// to the target directly, so the viewport and matrices remembered for queued entries stay as they
// are.
void v3d_CDrvUtilGfxWire::SetWireState(v3d_CDrvGfxEng& target) {
    using Op = v3d_DrvGfxStencilOp;
    const v3d_CUtilVec3<float> zero{0, 0, 0};
    // Without culling, the edges of faces turned away show too.
    target.SetCullMode(v3d_DrvGfxCull::None);
    // The depth comparison passes everywhere and nothing is written, so lines behind other
    // surfaces appear as well and the depth buffer keeps its contents.
    target.SetDepthFunc(v3d_DrvGfxCompare::Always);
    target.SetDepthWrite(false);
    // Always, with Keep throughout and a write mask of 0, takes the stencil out of play and leaves
    // its contents alone.
    target.SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0, Op::Keep, Op::Keep, Op::Keep,
                      Op::Keep, Op::Keep, Op::Keep);
    target.SetAlphaTest(v3d_DrvGfxCompare::Always, 0);
    target.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    target.SetFillMode(v3d_DrvGfxFill::Line);
    target.SetPaintExt(1.0f);
    target.ClearFog();
    target.SetDepthBias(0);
    target.ClearLights();
    target.SetMaterial(zero, zero, zero, zero, 0, 0);
    target.SetMaterialColor({1, 1, 1, 1});
    target.ClearLights();
    target.ResetTex(0);
}

void v3d_CDrvUtilGfxWire::DrawWirePass() {
    // With nothing queued, the target's state is left untouched.
    if (!m_target || m_queue.IsEmpty()) return;
    const v3d_CUtilPtr<v3d_CDrvGfxEng> target = m_target;
    SetWireState(*target);
    // The last values sent are remembered, so a run of entries with equal values does not send
    // them again. Entries are painted in the order they were queued.
    Viewport lastViewport;
    v3d_CUtilMat4x4<float> lastProjection;
    v3d_CUtilMat4x4<float> lastView;
    for (const Entry* entry : m_queue) {
        if (!(entry->viewport == lastViewport)) {
            lastViewport = entry->viewport;
            target->SetViewport(lastViewport.left, lastViewport.top, lastViewport.right, lastViewport.bottom);
        }
        if (!(entry->projection == lastProjection)) {
            lastProjection = entry->projection;
            target->SetTransf(v3d_DrvGfxTransf::Projection, 0, lastProjection);
        }
        if (!(entry->view == lastView)) {
            lastView = entry->view;
            target->SetTransf(v3d_DrvGfxTransf::View, 0, lastView);
        }
        target->Paint(entry->rec, 0);
    }
    StartQueue();
}

void v3d_CDrvUtilGfxWire::StartQueue() {
    // The queue's nodes and entries lie in the frame, so it must forget them before the frame
    // ends.
    m_queue = {};
    m_memStack->EndFrame();
    m_memStack->BeginFrame();
}

// Operations that differ from forwarding

void v3d_CDrvUtilGfxWire::GetDesc(v3d_CUtilStrBuf& out) {
    if (!m_target) return out.Append("Wire. ");
    out.Append("Wire: ");
    m_target->GetDesc(out);
}

void v3d_CDrvUtilGfxWire::Command(std::string_view text) {
    using Self = v3d_CDrvUtilGfxWire;
    static constexpr v3d_FrmNamedRow<Self, void> kRows[] = {
        {"normal_off", [](Self& self) { self.m_normal = false; }},
        {"normal_on", [](Self& self) { self.m_normal = true; }},
        {"normal_toggle", [](Self& self) { self.m_normal = !self.m_normal; }},
        {"wire_off", [](Self& self) { self.m_wire = false; }},
        {"wire_on", [](Self& self) { self.m_wire = true; }},
        {"wire_toggle", [](Self& self) { self.m_wire = !self.m_wire; }},
    };
    // The wrapped driver hears every command first, the wire's own ones too.
    if (m_target) m_target->Command(text);
    // Names not in the table change nothing here. The two switches are independent: "normal_off"
    // with "wire_on" leaves only the lines.
    if (const auto* row = v3d_FrmFindName(kRows, text)) row->run(*this);
}

// Answers success without asking the target, whose mode is left alone. The queries that follow
// likewise give fixed answers.
bool v3d_CDrvUtilGfxWire::SetMode(int, v3d_DrvGfxFlag, int, int, int, int, int) {
    return true;
}

v3d_CUtilPtr<v3d_CUtilBitmap> v3d_CDrvUtilGfxWire::GetTexBitmap(int, int) {
    return nullptr;
}

bool v3d_CDrvUtilGfxWire::GetScreenshot(v3d_CUtilBitmap&, int, int, int, int) {
    return false;
}

bool v3d_CDrvUtilGfxWire::IsDeviceLost() {
    return false;
}

bool v3d_CDrvUtilGfxWire::IsMultisampled() {
    return false;
}

bool v3d_CDrvUtilGfxWire::NeedsChipWorkaround() {
    return false;
}

void v3d_CDrvUtilGfxWire::EnableFog(bool) {}

void v3d_CDrvUtilGfxWire::EndTarget() {
    // The overlay has to be painted while the render target is still current, so the pass comes
    // before the forwarded call.
    DrawWirePass();
    if (m_target) m_target->EndTarget();
}

void v3d_CDrvUtilGfxWire::BeginTarget(int width, int height, std::span<const v3d_CDrvGfxTexTarget> targets) {
    // Wires queued so far belong to the render target in use until now; painted after the switch,
    // they would land in the new one.
    DrawWirePass();
    if (m_target) m_target->BeginTarget(width, height, targets);
}

void v3d_CDrvUtilGfxWire::EndTargetAlt() {
    DrawWirePass();
    if (m_target) m_target->EndTargetAlt();
}

// The target gets the values at once for normal painting, and the copy kept here goes into each
// entry queued from now on.
void v3d_CDrvUtilGfxWire::SetViewport(float left, float top, float right, float bottom) {
    m_viewport = {left, top, right, bottom};
    if (m_target) m_target->SetViewport(left, top, right, bottom);
}

void v3d_CDrvUtilGfxWire::SetTransf(v3d_DrvGfxTransf kind, int index, const v3d_CUtilMat4x4<float>& m) {
    if (kind == v3d_DrvGfxTransf::Projection) m_projection = m;
    if (kind == v3d_DrvGfxTransf::View) m_view = m;
    if (m_target) m_target->SetTransf(kind, index, m);
}

// The remembered matrix becomes identity, so that later entries do not carry the one just reset.
void v3d_CDrvUtilGfxWire::ResetTransf(v3d_DrvGfxTransf kind, int index) {
    if (kind == v3d_DrvGfxTransf::Projection) m_projection = v3d_CUtilMat4x4<float>::Identity();
    if (kind == v3d_DrvGfxTransf::View) m_view = v3d_CUtilMat4x4<float>::Identity();
    if (m_target) m_target->ResetTransf(kind, index);
}

// No batch is made in the target either: callers get id 0, and IsBatchValid denies every id. A
// caller that heeds this hands Paint whole records, which is what Queue needs for its copy.
int v3d_CDrvUtilGfxWire::CreateBatch(const v3d_CDrvGfxDrawRec&) {
    return 0;
}

void v3d_CDrvUtilGfxWire::DestroyBatch(int) {}

bool v3d_CDrvUtilGfxWire::IsBatchValid(int) {
    return false;
}

// The normal image is painted now, the lines only at the next pass. A null record may still mean
// something to the target together with the batch id, but it has no arrays to copy, so it gets no
// wires. With both switches off the call draws nothing.
void v3d_CDrvUtilGfxWire::Paint(const v3d_CDrvGfxDrawRec* rec, int batchId) {
    if (m_normal && m_target) m_target->Paint(rec, batchId);
    if (m_wire && rec != nullptr) Queue(*rec);
}

// Plain forwarding

void v3d_CDrvUtilGfxWire::Shutdown() {
    if (m_target) m_target->Shutdown();
}

void v3d_CDrvUtilGfxWire::GetDescFlags(v3d_CUtilStrBuf& out) {
    if (m_target) m_target->GetDescFlags(out);
}

v3d_DrvGfxCap v3d_CDrvUtilGfxWire::GetCapFlags() {
    return m_target ? m_target->GetCapFlags() : v3d_DrvGfxCap::None;
}

bool v3d_CDrvUtilGfxWire::TestCap(std::string_view name) {
    return m_target && m_target->TestCap(name);
}

v3d_CDrvGfxStats* v3d_CDrvUtilGfxWire::GetInfo() {
    return m_target ? m_target->GetInfo() : nullptr;
}

int v3d_CDrvUtilGfxWire::GetSamplerCount() {
    return m_target ? m_target->GetSamplerCount() : 0;
}

int v3d_CDrvUtilGfxWire::GetStencilBits() {
    return m_target ? m_target->GetStencilBits() : 0;
}

// The id is the target's own and is passed back unchanged by SetTex, UpdateTex and the other
// texture calls; without a target the answer is 0.
int v3d_CDrvUtilGfxWire::CreateTex(const v3d_CUtilStr& name, v3d_DrvGfxTexProp props, int width, int height,
                                   int depth) {
    return m_target ? m_target->CreateTex(name, props, width, height, depth) : 0;
}

int v3d_CDrvUtilGfxWire::CreateTexStream(const v3d_CUtilStr& name, v3d_CUtilStream* stream) {
    return m_target ? m_target->CreateTexStream(name, stream) : 0;
}

int v3d_CDrvUtilGfxWire::CreateVideoTex(const v3d_CUtilStr& name, v3d_CDrvVideo* video) {
    return m_target ? m_target->CreateVideoTex(name, video) : 0;
}

int v3d_CDrvUtilGfxWire::CreateTexRaw(const v3d_CUtilStr& identifier) {
    return m_target ? m_target->CreateTexRaw(identifier) : 0;
}

void v3d_CDrvUtilGfxWire::DestroyTex(int id) {
    if (m_target) m_target->DestroyTex(id);
}

void v3d_CDrvUtilGfxWire::SetTex(int stage, int id) {
    if (m_target) m_target->SetTex(stage, id);
}

void v3d_CDrvUtilGfxWire::ResetTex(int firstStage) {
    if (m_target) m_target->ResetTex(firstStage);
}

void v3d_CDrvUtilGfxWire::AdjustTexSize(int& width, int& height, int& depth, v3d_DrvGfxTexProp props, int sizeArg) {
    if (m_target) m_target->AdjustTexSize(width, height, depth, props, sizeArg);
}

void v3d_CDrvUtilGfxWire::UpdateTex(int id, int face, int level, int width, int height, int depth,
                                    std::span<const std::uint32_t> pixels) {
    if (m_target) m_target->UpdateTex(id, face, level, width, height, depth, pixels);
}

void v3d_CDrvUtilGfxWire::GetTexExtent(int id, int& width, int& height, int& depth) {
    // The early return keeps the zeros below from overwriting the target's answer.
    if (m_target) return m_target->GetTexExtent(id, width, height, depth);
    width = height = depth = 0;
}

int v3d_CDrvUtilGfxWire::CreateProg(const v3d_CUtilStr& name, v3d_CUtilQlmChunk* desc, v3d_CUtilNotifyStore* changes) {
    return m_target ? m_target->CreateProg(name, desc, changes) : 0;
}

void v3d_CDrvUtilGfxWire::DestroyProg(int id) {
    if (m_target) m_target->DestroyProg(id);
}

bool v3d_CDrvUtilGfxWire::IsProgValid(int id) {
    return m_target && m_target->IsProgValid(id);
}

int v3d_CDrvUtilGfxWire::GetProgVertFlag(int id) {
    return m_target ? m_target->GetProgVertFlag(id) : 0;
}

void v3d_CDrvUtilGfxWire::SetProgParam(std::span<const v3d_CUtilVec4<float>> values) {
    if (m_target) m_target->SetProgParam(values);
}

void v3d_CDrvUtilGfxWire::GetScreenSize(int& width, int& height) {
    if (m_target) return m_target->GetScreenSize(width, height);
    width = height = 0;
}

int v3d_CDrvUtilGfxWire::GetColorBits() {
    return m_target ? m_target->GetColorBits() : 0;
}

void v3d_CDrvUtilGfxWire::EndRender() {
    if (m_target) m_target->EndRender();
}

void v3d_CDrvUtilGfxWire::GetTargetSize(int& width, int& height) {
    if (m_target) return m_target->GetTargetSize(width, height);
    width = height = 0;
}

void v3d_CDrvUtilGfxWire::UpdateClientSize(int target) {
    if (m_target) m_target->UpdateClientSize(target);
}

void v3d_CDrvUtilGfxWire::CopyTargetToTex(const v3d_CDrvGfxTexTarget& target) {
    if (m_target) m_target->CopyTargetToTex(target);
}

void v3d_CDrvUtilGfxWire::StoreNextScreenshot() {
    if (m_target) m_target->StoreNextScreenshot();
}

void v3d_CDrvUtilGfxWire::SaveState() {
    if (m_target) m_target->SaveState();
}

void v3d_CDrvUtilGfxWire::RestoreState() {
    if (m_target) m_target->RestoreState();
}

void v3d_CDrvUtilGfxWire::SetDepthRange(float minZ, float maxZ) {
    if (m_target) m_target->SetDepthRange(minZ, maxZ);
}

// Queued lines outlast a clear in the middle of a render target, as they are painted only when it
// ends or changes.
void v3d_CDrvUtilGfxWire::Clear(const v3d_CUtilVec4<float>& colour, float depth, int stencil) {
    if (m_target) m_target->Clear(colour, depth, stencil);
}

// Like the other states that SetWireState sets, this one matters to normal painting only; the pass
// puts its own value in force.
void v3d_CDrvUtilGfxWire::SetCullMode(v3d_DrvGfxCull mode) {
    if (m_target) m_target->SetCullMode(mode);
}

void v3d_CDrvUtilGfxWire::SetTexAddress(int stage, v3d_DrvGfxAddress u, v3d_DrvGfxAddress v, v3d_DrvGfxAddress w) {
    if (m_target) m_target->SetTexAddress(stage, u, v, w);
}

void v3d_CDrvUtilGfxWire::SetTexFilter(int stage, v3d_DrvGfxFilter minFilter, v3d_DrvGfxFilter magFilter) {
    if (m_target) m_target->SetTexFilter(stage, minFilter, magFilter);
}

void v3d_CDrvUtilGfxWire::SetDepthFunc(v3d_DrvGfxCompare compare) {
    if (m_target) m_target->SetDepthFunc(compare);
}

void v3d_CDrvUtilGfxWire::SetDepthWrite(bool on) {
    if (m_target) m_target->SetDepthWrite(on);
}

void v3d_CDrvUtilGfxWire::SetAlphaWrite(bool on) {
    if (m_target) m_target->SetAlphaWrite(on);
}

void v3d_CDrvUtilGfxWire::SetDepthTest(bool on) {
    if (m_target) m_target->SetDepthTest(on);
}

void v3d_CDrvUtilGfxWire::SetStencil(int readMask, int ref, v3d_DrvGfxCompare frontFunc, v3d_DrvGfxCompare backFunc,
                                     int writeMask, v3d_DrvGfxStencilOp frontFail, v3d_DrvGfxStencilOp frontDepthFail,
                                     v3d_DrvGfxStencilOp frontPass, v3d_DrvGfxStencilOp backFail,
                                     v3d_DrvGfxStencilOp backDepthFail, v3d_DrvGfxStencilOp backPass) {
    if (m_target)
        m_target->SetStencil(readMask, ref, frontFunc, backFunc, writeMask, frontFail, frontDepthFail, frontPass,
                             backFail, backDepthFail, backPass);
}

void v3d_CDrvUtilGfxWire::SetAlphaTest(v3d_DrvGfxCompare compare, float ref) {
    if (m_target) m_target->SetAlphaTest(compare, ref);
}

void v3d_CDrvUtilGfxWire::SetBlend(v3d_DrvGfxBlend src, v3d_DrvGfxBlend dst) {
    if (m_target) m_target->SetBlend(src, dst);
}

void v3d_CDrvUtilGfxWire::SetFillMode(v3d_DrvGfxFill mode) {
    if (m_target) m_target->SetFillMode(mode);
}

void v3d_CDrvUtilGfxWire::SetPaintExt(float ext) {
    if (m_target) m_target->SetPaintExt(ext);
}

void v3d_CDrvUtilGfxWire::SetEyeValues(const v3d_CUtilVec3<float>& values) {
    if (m_target) m_target->SetEyeValues(values);
}

void v3d_CDrvUtilGfxWire::SetDepthBias(int bias) {
    if (m_target) m_target->SetDepthBias(bias);
}

// Lines queued between the two calls are painted at the next pass, so they fall outside the test
// unless a render target change comes in between.
void v3d_CDrvUtilGfxWire::BeginVisibTest() {
    if (m_target) m_target->BeginVisibTest();
}

int v3d_CDrvUtilGfxWire::EndVisibTest() {
    return m_target ? m_target->EndVisibTest() : 0;
}

// True without a target, so a caller that polls until the result is there does not wait for ever.
bool v3d_CDrvUtilGfxWire::PollVisibTest(int id) {
    return m_target ? m_target->PollVisibTest(id) : true;
}

bool v3d_CDrvUtilGfxWire::GetVisibTestResult(int id, bool flush) {
    return m_target ? m_target->GetVisibTestResult(id, flush) : true;
}

void v3d_CDrvUtilGfxWire::ClearFog() {
    if (m_target) m_target->ClearFog();
}

void v3d_CDrvUtilGfxWire::SetFog(float density, const v3d_CUtilVec3<float>& colour) {
    if (m_target) m_target->SetFog(density, colour);
}

void v3d_CDrvUtilGfxWire::SetClipPlane(const v3d_CUtilVec4<float>& plane) {
    if (m_target) m_target->SetClipPlane(plane);
}

void v3d_CDrvUtilGfxWire::ClearLights() {
    if (m_target) m_target->ClearLights();
}

void v3d_CDrvUtilGfxWire::SetLights(std::span<const v3d_CDrvGfxLight> lights) {
    if (m_target) m_target->SetLights(lights);
}

void v3d_CDrvUtilGfxWire::SetMaterial(const v3d_CUtilVec3<float>& ambient, const v3d_CUtilVec3<float>& diffuse,
                                      const v3d_CUtilVec3<float>& specular, const v3d_CUtilVec3<float>& emission,
                                      float specularPower, float alpha) {
    if (m_target) m_target->SetMaterial(ambient, diffuse, specular, emission, specularPower, alpha);
}

void v3d_CDrvUtilGfxWire::SetMaterialColor(const v3d_CUtilVec4<float>& colour) {
    if (m_target) m_target->SetMaterialColor(colour);
}

// Without a target both limits are set to zero, so the caller's variables do not stay unset.
void v3d_CDrvUtilGfxWire::GetPrimLimits(int& maxIndex, int& maxPrimitives) {
    if (m_target) return m_target->GetPrimLimits(maxIndex, maxPrimitives);
    maxIndex = maxPrimitives = 0;
}
