/*
 * Turns the requests of a client into server images and binary channels. Received packets go to
 * the link end, which checks them and calls `HandleMsg` for each typed body, and that dispatches
 * on the type code. A joined client calls the same create and destroy methods without packets, so
 * both ways share the tables and the notices to the evaluator.
 */
#include "eng/link/serv_link_imp.h"

#include "eng/link/binary_imp.h"
#include "eng/link/client_link_imp.h"
#include "eng/link/serv_image_imp.h"
#include "util/stream/stream_value.h"
#include "util/stream/sub_stream.h"

v3d_CEngImpServLink::v3d_CEngImpServLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                         v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage,
                                         const v3d_CUtilStr& protocol, const v3d_CUtilStr& resBase)
    : m_end(v3d_EngLinkSide::Server, handler, info, storage, protocol), m_memStack(memStack), m_resBase(resBase) {}

v3d_CEngImpServLink::~v3d_CEngImpServLink() = default;

void v3d_CEngImpServLink::Receive(v3d_CUtilStream* packet) {
    m_end.Receive(packet, [this](std::uint32_t code, v3d_CUtilStream& body) { HandleMsg(code, body); });
}

void v3d_CEngImpServLink::JoinClient(v3d_CEngImpClientLink* client) {
    m_client = client;
    m_end.Join();
}

void v3d_CEngImpServLink::HandleMsg(std::uint32_t code, v3d_CUtilStream& body) {
    // Codes outside 1 to 5 are dropped before an id is read, without failing the link. That
    // includes 6, `ImageData`, which only travels towards the client.
    if (code < static_cast<std::uint32_t>(v3d_EngLinkCode::CreateBinary) ||
        code > static_cast<std::uint32_t>(v3d_EngLinkCode::DestroyImage))
        return;
    // An id above the signed range turns negative here: 0xFFFFFFFF becomes -1, which `CheckNewId`
    // refuses.
    const int id = static_cast<int>(v3d_UtilStreamReadU32BE(body));
    switch (static_cast<v3d_EngLinkCode>(code)) {
        case v3d_EngLinkCode::CreateBinary:
            if (CheckNewId(id)) CreateBinary(id);
            break;
        case v3d_EngLinkCode::DestroyBinary: DestroyBinary(id); break;
        case v3d_EngLinkCode::BinaryData: DeliverBinary(id, body); break;
        case v3d_EngLinkCode::CreateImage:
            if (CheckNewId(id)) CreateImage(id, false);
            break;
        case v3d_EngLinkCode::DestroyImage: DestroyImage(id); break;
        default: break;
    }
}

bool v3d_CEngImpServLink::CheckNewId(int id) {
    // 1 and 65536 pass; 0 and 65537 fail the link.
    if (id >= 1 && id <= kMaxId) return true;
    m_end.Fail(v3d_CUtilMsg(kIllegalId, GetInfo(), id));
    return false;
}

void v3d_CEngImpServLink::CreateBinary(int id) {
    const v3d_CUtilPtr<v3d_CEngImpServBinary> binary(new v3d_CEngImpServBinary(this, id));
    m_binaries.SetAtGrow(id, binary.Get());
    // The binary is already in its slot, so the evaluator can look it up by id. The local
    // reference keeps it alive even if the slot is emptied during the call.
    if (v3d_CEngServLinkEval* eval = m_eval.Get()) eval->OnBinaryCreated(*binary);
}

void v3d_CEngImpServLink::DestroyBinary(int id) {
    const v3d_CUtilPtr<v3d_CEngImpServBinary> binary(m_binaries[id]);
    if (binary) binary->Close();
    m_binaries.SetAt(id, nullptr);
}

void v3d_CEngImpServLink::DeliverBinary(int id, v3d_CUtilStream& body) {
    v3d_CEngImpServBinary* binary = m_binaries[id];
    if (binary == nullptr) return;
    const std::int64_t start = body.GetPos();
    // The window covers what is left behind the id: at position 8 of a 20-byte body it starts at 8
    // and is 12 bytes long.
    const v3d_CUtilPtr<v3d_CUtilStream> payload(
        new v3d_CUtilSubStream(nullptr, GetInfo(), body.GetName(), &body, start, body.GetSize() - start));
    binary->Deliver(*payload);
}

void v3d_CEngImpServLink::CreateImage(int id, bool direct) {
    const v3d_CUtilPtr<v3d_CEngImpServImage> image(
        new v3d_CEngImpServImage(GetHandler(), GetInfo(), m_memStack.Get(), this, id, direct));
    m_images.SetAtGrow(id, image.Get());
    if (v3d_CEngServLinkEval* eval = m_eval.Get()) eval->OnImageCreated(*image);
}

void v3d_CEngImpServLink::DestroyImage(int id) {
    const v3d_CUtilPtr<v3d_CEngImpServImage> image(m_images[id]);
    // The evaluator may still hold the image after its slot is emptied; unlinking makes it report
    // that it is not connected.
    if (image) image->Unlink();
    m_images.SetAt(id, nullptr);
}
