/// The two ends of a binary channel (eng/interf/serv_binary.h, eng/interf/client_binary.h): opaque
/// blocks between a client binary and the server binary of the same id.
///
/// The client binary holds its link and enters itself under a new id when it is made; its last
/// release closes the id, which tells the server. The server link holds the server binary, which
/// watches the link and is linked until `Close`. On a pair joined in one process a block goes to the
/// partner at once, rewound to its start; otherwise it becomes one message of the link's next packet,
/// and arrives as a window of its own positioned at its first byte. Arriving blocks go to the packet
/// evaluator set with `SetTargetEye` (watched); without an evaluator they are dropped. Main thread only.
#pragma once

#include "eng/interf/client_binary.h"
#include "eng/interf/packet_eval.h"
#include "eng/interf/serv_binary.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

class v3d_CEngImpClientLink;
class v3d_CEngImpServLink;

class v3d_CEngImpServBinary final : public v3d_CEngServBinary {
public:
    v3d_CEngImpServBinary(v3d_CEngImpServLink* link, int id) : m_link(link), m_id(id) {}

    bool IsConnected() override { return static_cast<bool>(m_link); }
    void Send(v3d_CUtilStream& block) override;
    void SetTargetEye(v3d_CEngPacketEval* eval) override { m_target = eval; }

    /// Hands a block that arrived to the evaluator.
    void Deliver(v3d_CUtilStream& block);
    /// While linked: tells the client that the channel is closed, then leaves the link.
    void Close();
    int GetId() const noexcept { return m_id; }

private:
    v3d_CUtilEye<v3d_CEngImpServLink> m_link;
    int m_id;
    v3d_CUtilEye<v3d_CEngPacketEval> m_target;
};

class v3d_CEngImpClientBinary final : public v3d_CEngClientBinary {
public:
    /// Takes a new id of the link and enters itself there; on a joined pair the server binary exists
    /// when this returns.
    explicit v3d_CEngImpClientBinary(v3d_CEngImpClientLink* link);
    /// Closes the id.
    ~v3d_CEngImpClientBinary() override;

    void Send(v3d_CUtilStream& block) override;
    void SetTargetEye(v3d_CEngPacketEval* eval) override { m_target = eval; }

    void Deliver(v3d_CUtilStream& block);
    int GetId() const noexcept { return m_id; }

private:
    v3d_CUtilPtr<v3d_CEngImpClientLink> m_link;
    int m_id = 0;
    v3d_CUtilEye<v3d_CEngPacketEval> m_target;
};
