/*
 * Parses a bundle file into local content, then installs that content as the current location's
 * names, textures, vertex buffers and model block. Parsing is kept apart from installing:
 * `LocationBundle_Read` touches only its outputs, and `LocationBundle_Load` replaces the shared
 * state once the whole file has been accepted. On a missing or refused file the load drops the
 * model block instead. The buffers go to the block reader before they go to the shared state,
 * because sub-meshes claim them by position.
 */
#include "game/world/location_bundle.h"

#include <cstring>

#include "comp/core/res_mgr.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/env.h"
#include "game/base/singletons.h"
#include "util/base/msg.h"
#include "util/stream/byte_order.h"
#include "util/stream/stream.h"

namespace world {

namespace {

constexpr v3d_UtilMsgDef kNotFound{"vorak_ext/mod/engobj/locationinit.bundle_not_found",
                                   "[0:]Location model bundle \"[1]\" not found."};
constexpr v3d_UtilMsgDef kDamaged{"vorak_ext/mod/engobj/locationinit.bundle_damaged",
                                  "[0:]Location model bundle \"[1]\" refused: [2]."};

// `names` and `resources` run in parallel, entry i of one belonging to entry i of the other, so
// they are replaced or cleared together.
struct BundleState {
    std::vector<v3d_CUtilStr> names;
    std::vector<v3d_CUtilPtr<v3d_CEngTex>> resources;
    std::vector<v3d_CUtilPtr<LocationVertexBuffer>> buffers;
};

BundleState& Bundle() {
    return base::GameValue<BundleState>();
}

/// The file's bytes with a running position; every read checks what is left.
class FileReader {
public:
    explicit FileReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Left() const noexcept { return m_bytes.size() - m_pos; }
    std::size_t Pos() const noexcept { return m_pos; }
    // On too few bytes it returns false and leaves both the value and the position as they were.
    bool Int(std::int32_t& v) {
        if (Left() < 4) return false;
        v = static_cast<std::int32_t>(v3d_UtilDecodeU32LE(m_bytes.data() + m_pos));
        m_pos += 4;
        return true;
    }
    // Does no check of its own: callers compare n with `Left()` first, since a subspan past the
    // end is undefined.
    std::span<const std::uint8_t> Take(std::size_t n) {
        const std::span<const std::uint8_t> part = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return part;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

bool ReadNames(std::span<const std::uint8_t> block, std::vector<v3d_CUtilStr>& names, std::string& error) {
    FileReader r(block);
    std::int32_t n = 0;
    // A name takes at least a length byte and a terminator, so 20 bytes left can hold at most 10
    // names; a larger count is refused before the loop.
    if (!r.Int(n) || n < 0 || static_cast<std::size_t>(n) > r.Left() / 2) {
        error = "name count";
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        if (r.Left() < 1) {
            error = "name block length";
            return false;
        }
        const std::size_t len = r.Take(1)[0];
        if (r.Left() < len + 1) {
            error = "name block length";
            return false;
        }
        const std::span<const std::uint8_t> text = r.Take(len);
        // The length byte and the terminator must agree: "ab" is stored as 2, 'a', 'b', 0, and a
        // zero inside the text is refused as well.
        if (r.Take(1)[0] != 0 || std::memchr(text.data(), 0, text.size()) != nullptr) {
            error = "name terminator";
            return false;
        }
        names.emplace_back(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    }
    return true;
}

}  // namespace

bool LocationBundle_Read(std::span<const std::uint8_t> bytes, LocationBundleContent& out, std::string& error) {
    out = {};
    FileReader r(bytes);
    std::int32_t nameLen = 0;
    if (!r.Int(nameLen) || nameLen < 0 || static_cast<std::size_t>(nameLen) > r.Left()) {
        error = "name block length";
        return false;
    }
    if (!ReadNames(r.Take(std::size_t(nameLen)), out.names, error)) return false;
    std::int32_t count = 0;
    // Each buffer takes at least its two ints.
    if (!r.Int(count) || count < 0 || static_cast<std::size_t>(count) > r.Left() / 8) {
        error = "vertex buffer count";
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t unused = 0, size = 0;
        if (!r.Int(unused) || !r.Int(size) || size < 0 || static_cast<std::size_t>(size) > r.Left()) {
            error = "vertex buffer length";
            return false;
        }
        v3d_CUtilPtr<LocationVertexBuffer> buffer = new LocationVertexBuffer;
        const std::span<const std::uint8_t> data = r.Take(std::size_t(size));
        buffer->bytes.assign(data.begin(), data.end());
        out.buffers.push_back(std::move(buffer));
    }
    if (r.Left() == 0) return true;
    // Everything after the last buffer is the block, whose offsets count from its own first byte,
    // not from the start of the file.
    out.block = LocationModelBlock::Read(r.Take(r.Left()), out.buffers, out.names, error);
    return bool(out.block);
}

bool LocationBundle_Load(v3d_CFrmEnv* env, v3d_CEngState* state, v3d_CFrmActor* reporter, const v3d_CUtilStr& name) {
    BundleState& bundle = Bundle();
    v3d_CUtilMsgHandler* handler = reporter != nullptr ? reporter->GetMsgHandler() : nullptr;
    const v3d_CUtilStr info = reporter != nullptr ? reporter->GetName() : v3d_CUtilStr();
    v3d_CDrvResMgr* resMgr = env != nullptr ? env->GetResMgr() : nullptr;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    if (resMgr != nullptr)
        resMgr->GetResource(stream, final, nullptr, info, name, true, v3d_DrvResGenerosity::WantFinal);
    if (!stream) {
        bundle.resources.clear();
        bundle.names.clear();
        LocationModel_SetBlock(nullptr);
        v3d_UtilMsgError(handler, kNotFound, info, name);
        return false;
    }
    // Only what lies past the stream's current position counts. An empty stream gives no bytes,
    // and the parser then refuses it for want of a name block length.
    const std::int64_t size = stream->GetSize() - stream->GetPos();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes.empty()) stream->ReadBytes(std::as_writable_bytes(std::span(bytes)));
    stream->Close();

    LocationBundleContent content;
    std::string error;
    // The parse fills a local object, so a refused file leaves the shared names, resources and
    // buffers untouched; only the block is dropped.
    if (!LocationBundle_Read(bytes, content, error)) {
        LocationModel_SetBlock(nullptr);
        v3d_UtilMsgError(handler, kDamaged, info, name, v3d_CUtilStr(error));
        return false;
    }
    // The new names' resources are asked for while the previous ones still hold theirs, so that a name
    // both bundles give keeps its handle.
    std::vector<v3d_CUtilPtr<v3d_CEngTex>> resources;
    resources.reserve(content.names.size());
    // Without a state a null is stored for each name, which keeps the resource indices in step
    // with the names.
    for (const v3d_CUtilStr& entry : content.names)
        resources.push_back(state != nullptr ? state->GetTex({}, entry) : nullptr);
    bundle.resources = std::move(resources);
    bundle.names = std::move(content.names);
    bundle.buffers = std::move(content.buffers);
    if (content.block) LocationModel_SetBlock(std::move(content.block));
    return true;
}

void LocationBundle_ReleaseBuffers() noexcept {
    Bundle().buffers.clear();
}

// The reference is to the live list, which the next successful load or release changes.
const std::vector<v3d_CUtilPtr<LocationVertexBuffer>>& LocationBundle_GetBuffers() noexcept {
    return Bundle().buffers;
}

const std::vector<v3d_CUtilStr>& LocationBundle_GetNames() noexcept {
    return Bundle().names;
}

int LocationBundle_GetResourceCount() noexcept {
    return static_cast<int>(Bundle().resources.size());
}

}  // namespace world
