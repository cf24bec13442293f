/*
 * Carries blocks between the two ends of a channel. `Send` looks for a joined partner link and
 * calls `Deliver` on its binary of the same id; without a joined link it appends a message to its
 * own link's end. `Deliver` passes blocks to the watched target.
 */
#include "eng/link/binary_imp.h"

#include "eng/link/client_link_imp.h"
#include "eng/link/serv_link_imp.h"

namespace {

/// A block handed over directly starts where a received one does.
v3d_CUtilStream& FromStart(v3d_CUtilStream& block) {
    block.SetPos(0);
    return block;
}

}  // namespace

void v3d_CEngImpServBinary::Send(v3d_CUtilStream& block) {
    v3d_CEngImpServLink* link = m_link.Get();
    if (link == nullptr) return;
    if (v3d_CEngImpClientLink* client = link->GetJoinedClient()) {
        // The block is dropped when the joined link has no binary of this id.
        if (v3d_CEngImpClientBinary* partner = client->GetBinary(m_id)) partner->Deliver(FromStart(block));
        return;
    }
    link->GetEnd().AppendTyped(v3d_EngLinkCode::BinaryData, m_id, &block);
}

void v3d_CEngImpServBinary::Deliver(v3d_CUtilStream& block) {
    if (v3d_CEngPacketEval* target = m_target.Get()) target->Receive(block);
}

void v3d_CEngImpServBinary::Close() {
    if (v3d_CEngImpServLink* link = m_link.Get()) link->GetEnd().AppendTyped(v3d_EngLinkCode::DestroyBinary, m_id);
    // A second `Close` then sends nothing, and `Send` returns early.
    m_link = nullptr;
    m_id = 0;
}

v3d_CEngImpClientBinary::v3d_CEngImpClientBinary(v3d_CEngImpClientLink* link) : m_link(link) {
    m_id = m_link->OpenBinary(this);
}

v3d_CEngImpClientBinary::~v3d_CEngImpClientBinary() {
    // The counted `m_link` is still held here, since members die after this body.
    m_link->CloseBinary(m_id);
}

void v3d_CEngImpClientBinary::Send(v3d_CUtilStream& block) {
    if (v3d_CEngImpServLink* server = m_link->GetJoinedServer()) {
        if (v3d_CEngImpServBinary* partner = server->GetBinary(m_id)) partner->Deliver(FromStart(block));
        return;
    }
    m_link->GetEnd().AppendTyped(v3d_EngLinkCode::BinaryData, m_id, &block);
}

void v3d_CEngImpClientBinary::Deliver(v3d_CUtilStream& block) {
    if (v3d_CEngPacketEval* target = m_target.Get()) target->Receive(block);
}
