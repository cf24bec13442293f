/*
 * Keeps tables of a client's images and binary channels, by id, in step with the server end.
 * Opening takes an id, enters the object and then has the partner made, by a direct call when
 * joined and by a queued message otherwise; closing clears the entry and has the partner removed
 * in the same two ways. Incoming packets go to `m_end`, which checks and splits them and calls
 * `HandleMsg` with each message, where ids are freed or data is passed to the object entered.
 */
#include "eng/link/client_link_imp.h"

#include "eng/link/binary_imp.h"
#include "eng/link/client_image_imp.h"
#include "eng/link/serv_link_imp.h"
#include "util/stream/stream_value.h"
#include "util/stream/sub_stream.h"

namespace {

template <class T, class A>
T* FindEntry(const std::vector<v3d_CUtilEye<T>, A>& entries, int id) {
    // Ids can come from the wire as unsigned values: 0xFFFFFFFF arrives here as -1 and is refused
    // before it is used as an index.
    if (id < 0 || static_cast<std::size_t>(id) >= entries.size()) return nullptr;
    return entries[static_cast<std::size_t>(id)].Get();
}

/// The rest of a body, from behind its id, as a stream of its own at position 0.
v3d_CUtilPtr<v3d_CUtilStream> RestOf(v3d_CUtilStream& body, const v3d_CUtilStr& info) {
    // The position is behind the code and the id, 4 bytes each, so a body of 20 bytes gives a
    // stream of 12.
    const std::int64_t start = body.GetPos();
    return v3d_CUtilPtr<v3d_CUtilStream>(
        new v3d_CUtilSubStream(nullptr, info, body.GetName(), &body, start, body.GetSize() - start));
}

}  // namespace

v3d_CEngImpClientLink::v3d_CEngImpClientLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                             v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                             const v3d_CUtilStr& protocol)
    : m_end(v3d_EngLinkSide::Client, handler, info, storage, protocol), m_memStack(memStack) {}

v3d_CEngImpClientLink::~v3d_CEngImpClientLink() = default;

v3d_CUtilPtr<v3d_CEngClientBinary> v3d_CEngImpClientLink::CreateBinary() {
    return v3d_CUtilPtr<v3d_CEngClientBinary>(new v3d_CEngImpClientBinary(this));
}

v3d_CUtilPtr<v3d_CEngClientImage> v3d_CEngImpClientLink::CreateImage(const v3d_CUtilStr& info, v3d_CDrvResMgr* resMgr,
                                                                     v3d_EngImageFlag flags,
                                                                     const v3d_CEngDefFactories& factories) {
    // The mode is fixed here: an image made before `JoinServer` keeps its own pipeline afterwards.
    return v3d_CUtilPtr<v3d_CEngClientImage>(
        new v3d_CEngImpClientImage(GetHandler(), info, m_memStack.Get(), resMgr, this, flags, factories, IsJoined()));
}

void v3d_CEngImpClientLink::Receive(v3d_CUtilStream* packet) {
    // The handshake is dealt with inside `m_end` and does not reach `HandleMsg`.
    m_end.Receive(packet, [this](std::uint32_t code, v3d_CUtilStream& body) { HandleMsg(code, body); });
}

void v3d_CEngImpClientLink::JoinServer(v3d_CEngImpServLink* server) {
    m_server = server;
    m_end.Join();
}

template <class T>
void v3d_CEngImpClientLink::Enter(Entries<T>& entries, int id, T* object) {
    // Id 3 in an empty table makes 4 entries, the first three empty, which lookups report as null.
    if (entries.size() <= static_cast<std::size_t>(id)) entries.resize(static_cast<std::size_t>(id) + 1);
    entries[static_cast<std::size_t>(id)] = object;
}

int v3d_CEngImpClientLink::OpenBinary(v3d_CEngImpClientBinary* binary) {
    const int id = m_binaryIds.Alloc();
    Enter(m_binaries, id, binary);
    if (m_server) {
        m_server->CreateBinaryDirect(id);
    } else {
        // Waits in the packet until the next `Flush`; without an open packet it is dropped.
        m_end.AppendTyped(v3d_EngLinkCode::CreateBinary, id);
    }
    return id;
}

void v3d_CEngImpClientLink::CloseBinary(int id) {
    // The type is spelled out because it cannot be deduced from `nullptr`. The id stays taken, so
    // data still on its way for it meets an empty entry and is dropped instead of reaching a new
    // object.
    Enter<v3d_CEngImpClientBinary>(m_binaries, id, nullptr);
    if (m_server) {
        m_server->DestroyBinaryDirect(id);
    } else {
        m_end.AppendTyped(v3d_EngLinkCode::DestroyBinary, id);
    }
}

int v3d_CEngImpClientLink::OpenImage(v3d_CEngImpClientImage* image) {
    const int id = m_imageIds.Alloc();
    Enter(m_images, id, image);
    if (m_server) {
        m_server->CreateImageDirect(id);
    } else {
        m_end.AppendTyped(v3d_EngLinkCode::CreateImage, id);
    }
    return id;
}

void v3d_CEngImpClientLink::CloseImage(int id) {
    Enter<v3d_CEngImpClientImage>(m_images, id, nullptr);
    if (m_server) {
        m_server->DestroyImageDirect(id);
    } else {
        m_end.AppendTyped(v3d_EngLinkCode::DestroyImage, id);
    }
}

v3d_CEngImpClientBinary* v3d_CEngImpClientLink::GetBinary(int id) const {
    return FindEntry(m_binaries, id);
}

v3d_CEngImpClientImage* v3d_CEngImpClientLink::GetImage(int id) const {
    return FindEntry(m_images, id);
}

// The destroy codes that this end sends as requests come back as notices, and only then is the id
// free for reuse. Unknown codes are skipped and leave the link connected.
void v3d_CEngImpClientLink::HandleMsg(std::uint32_t code, v3d_CUtilStream& body) {
    switch (static_cast<v3d_EngLinkCode>(code)) {
        case v3d_EngLinkCode::DestroyBinary: m_binaryIds.Free(static_cast<int>(v3d_UtilStreamReadU32BE(body))); break;
        case v3d_EngLinkCode::BinaryData:
            if (v3d_CEngImpClientBinary* binary = GetBinary(static_cast<int>(v3d_UtilStreamReadU32BE(body))))
                binary->Deliver(*RestOf(body, m_end.GetInfo()));
            break;
        case v3d_EngLinkCode::DestroyImage: m_imageIds.Free(static_cast<int>(v3d_UtilStreamReadU32BE(body))); break;
        case v3d_EngLinkCode::ImageData:
            // If the image throws on a bad command, the exception passes through `m_end`, which
            // stays failed and takes no further packets.
            if (v3d_CEngImpClientImage* image = GetImage(static_cast<int>(v3d_UtilStreamReadU32BE(body))))
                image->Receive(*RestOf(body, m_end.GetInfo()));
            break;
        default: break;
    }
}
